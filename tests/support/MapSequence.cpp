/*
 * Drives a map control through a random walk of operations drawn from a choice source, and after
 * each step checks that the map's layers, objects, selection, displayed list and observer list
 * agree with a record the walk keeps itself. Handlers installed on the map, and observers attached
 * to it, react by raising marked errors or by running further operations, up to a nesting depth
 * and a per-step budget, so operations run inside the map's own notifications. Every error
 * reaching a step, a handler or the application is sorted into marked raises, library refusals and
 * failures. Each failure carries a trail of the latest notes.
 */
#include "MapSequence.h"

#include "Application.h"
#include "Bitmap.h"
#include "Errors.h"
#include "MapObjects.h"

#include <QWidget>
#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <sstream>

namespace {

// Errors that handlers raise on purpose carry this at the start of their
// message, so the walk can tell them from the library's own.
constexpr const char* RaisedMark = "[sequence] ";
// React acts only while FDepth is below this, so handler actions nest at most three deep.
constexpr int MaxDepth = 3;       // handlers running inside handlers
// Reset at the start of each step; each handler action spends one, so a step sets off at most 12
// handler actions besides its own operation.
constexpr int BudgetPerStep = 12; // operations handlers may run per step
// Note drops the oldest line once there are more than 48, so a failure report shows the 48 latest
// notes.
constexpr std::size_t TrailLength = 48;
// Fail drops every failure after the fifth; Run already stops stepping after the step that
// recorded the first.
constexpr std::size_t MaxFailures = 5;

// rfind starting at position 0 can only match at the very start, so this is a prefix test that
// does not search the rest of the text.
bool StartsWith(const std::string& Text, const char* Prefix) { return Text.rfind(Prefix, 0) == 0; }

std::string Name(const TMapLayer* Layer) { return "\"" + Layer->Name() + "\""; }

std::string Name(const TCustomMapObject* Object) { return "#" + std::to_string(Object->Tag()); }

// Keeps a counter up for the length of a scope.
class TCount {
public:
  // Used for FRunning, FDepth and FPainting: the counter stays raised while the scope's code runs
  // and goes back down even when that code throws, which Step relies on when it checks that the
  // depth returned to 0.
  explicit TCount(int& Counter) : FCounter(Counter) { ++FCounter; }
  ~TCount() { --FCounter; }
  TCount(const TCount&) = delete;
  TCount& operator=(const TCount&) = delete;

private:
  int& FCounter;
};

} // namespace

// With 0 or 1 choices the answer is 0 and the engine is not advanced; otherwise it is the engine's
// value modulo Count, e.g. a draw of 17 with Count 5 picks 2.
int TSeededChoices::Pick(int Count) {
  if (Count <= 1) return 0;
  return static_cast<int>(FEngine() % static_cast<std::uint64_t>(Count));
}

// Answers 0 without reading once the bytes run out or when there is at most one choice; for more
// than 256 choices a second byte is joined below the first when one is left, e.g. bytes 1 and 44
// make 300, which with Count 1000 picks 300.
int TByteChoices::Pick(int Count) {
  if (Count <= 1 || FPosition >= FSize) return 0;
  unsigned Value = FData[FPosition++];
  if (Count > 256 && FPosition < FSize) Value = Value << 8 | FData[FPosition++];
  return static_cast<int>(Value % static_cast<unsigned>(Count));
}

// An observer of the walk. The bookkeeper only records the objects added; the
// others raise or act like the host's handlers.
class TSequenceLink : public TMapDataLink {
public:
  // With Bookkeeper true the observer only records added objects; Tag only names the observer in
  // notes.
  TSequenceLink(TMapSequence& Sequence, bool Bookkeeper, int Tag)
      : FSequence(Sequence), FBookkeeper(Bookkeeper), FTag(Tag) {}
  ~TSequenceLink() override { FAlive = 0; }
  TSequenceLink(const TSequenceLink&) = delete;
  TSequenceLink& operator=(const TSequenceLink&) = delete;

  void MapEvent(TMapDataLinkEvent Event, TObject* Sender, int Info) override {
    TMapDataLink::MapEvent(Event, Sender, Info);
    // FAlive holds AliveMark from construction until the destructor changes it; any other value
    // fails the walk and the event is not handled further.
    if (FAlive != AliveMark) {
      FSequence.Fail("a destroyed observer was told");
      return;
    }
    // The walk expects every notification it receives to carry Info 0; another value is reported,
    // but the event is still handled.
    if (Info != 0) FSequence.Fail("an observer was told Info " + std::to_string(Info));
    // FRunning stays above 0 for the length of this call; DestroyObserver reads it to leave an
    // observer whose notification is in progress in place.
    const TCount Running(FRunning);
    FSequence.NotDuringDestruction("an observer");
    // The bookkeeper takes no action, so it never raises and never nests operations inside a
    // notification.
    if (FBookkeeper) {
      // dynamic_cast yields null for a sender that is not a layer, and ObjectAdded reports that as
      // a failure.
      if (Event == mdlAddObject) FSequence.ObjectAdded(dynamic_cast<TMapLayer*>(Sender));
      return;
    }
    // Layer and object senders are used as they come: one that is gone
    // shows up under the address sanitizer.
    FSequence.Touch(Sender);
    if (Event == mdlRemoveObject) FSequence.CheckForgotten(Sender, "mdlRemoveObject");
    // Whatever React raises leaves MapEvent and travels back through the map to the operation that
    // caused the notification.
    FSequence.React("an observer", Sender);
  }

  [[nodiscard]] bool Running() const { return FRunning > 0; }
  [[nodiscard]] int Tag() const { return FTag; }

private:
  static constexpr int AliveMark = 0x5EC0;
  TMapSequence& FSequence;
  bool FBookkeeper;
  int FTag;
  int FRunning = 0;
  int FAlive = AliveMark;
};

// The bookkeeper is made before any map and attached in MakeMap. The application's handler is
// saved and replaced for the walk's lifetime: each error it receives is counted and sorted as
// coming from the application.
TMapSequence::TMapSequence(TChoiceSource& Choices)
    : FChoices(Choices), FBookkeeper(std::make_unique<TSequenceLink>(*this, true, 0)),
      FPreviousOnException(Application->OnException()) {
  Application->SetOnException([this](TObject*, const std::exception_ptr& Error) {
    ++FStats.ApplicationErrors;
    Sort(Error, "the application");
  });
}

// The map goes first, so DestroyMap's check that no observer keeps the destroyed map runs while
// the observers still exist; the saved application handler goes back last.
TMapSequence::~TMapSequence() {
  if (FMap) DestroyMap();
  FObservers.clear();
  FBookkeeper.reset();
  FDetached.clear();
  Application->SetOnException(FPreviousOnException);
}

void TMapSequence::Run(int Steps) {
  MakeMap();
  // Stepping stops early when the choice source is exhausted or any failure is recorded, so the
  // report's trail ends near the first fault; the teardown runs in every case.
  for (int Index = 0; Index < Steps && !FChoices.Exhausted() && FFailures.empty(); ++Index) {
    ++FStats.Steps;
    Step();
  }
  TearDown();
}

// ---------------------------------------------------------------------------
// The map's life

void TMapSequence::MakeMap() {
  // The window owns the map as its child and is the only owner; FMap is a plain pointer into it.
  FWindow = std::make_unique<QWidget>();
  FMap = new TLumara(FWindow.get());
  FMap->SetBounds(0, 0, 360, 180);
  ++FStats.Maps;
  Note("make map");
  InstallHandlers();
  // Attaching the bookkeeper to each new map puts it into that map's observer list ahead of the
  // observers the walk attaches later, which CheckObservers requires.
  if (FBookkeeper) FBookkeeper->SetMap(FMap);
}

// Destroying the map tells nobody: every handler and observer fails the walk
// if it is called meanwhile.
void TMapSequence::DestroyMap() {
  Note("destroy map");
  // While this is set, NotDuringDestruction fails the walk for every handler and observer call,
  // and React does not act.
  FDestroying = true;
  // Half the time the map is deleted on its own before its window; otherwise the window deletes it
  // as its child.
  if (Chance(50)) {
    delete FMap; // before its window
    FMap = nullptr;
  }
  FWindow.reset();
  FMap = nullptr;
  FDestroying = false;
  // Nothing reports the layers and objects freed with the map, so their records are emptied here
  // by hand.
  FLiveLayers.clear();
  FLiveObjects.clear();
  // Destroying the map must detach every observer: one still holding a map pointer afterwards
  // fails the walk.
  if (FBookkeeper && FBookkeeper->Map()) Fail("the bookkeeper still has its destroyed map");
  for (const auto& Observer : FObservers)
    if (Observer && Observer->Map()) Fail("an observer still has its destroyed map");
}

void TMapSequence::InstallHandlers() {
  TLumara& Map = *FMap;
  // Each map handler passes its sender through this check, which fails the walk unless the sender
  // is the current map.
  const auto IsMap = [this](const TObject* Sender, const char* Where) {
    if (Sender != static_cast<const TObject*>(FMap))
      Fail(std::string(Where) + " came with another sender than the map");
  };
  Map.SetOnAddLayer([this, IsMap](TLumara* Sender, TMapLayer* Layer) {
    IsMap(Sender, "OnAddLayer");
    LayerAnnounced(Layer);
    // The map must list the layer by the time it announces it.
    if (FMap->Layers()->IndexOf(Layer) < 0) Fail("OnAddLayer for a layer not listed");
    React("OnAddLayer", Layer);
  });
  Map.SetOnBeforeDelLayer(
      [this, IsMap](TLumara* Sender, TMapLayer* Layer, bool ConfirmDelete, bool& AllowDelete) {
        IsMap(Sender, "OnBeforeDelLayer");
        if (!FLiveLayers.contains(Layer)) Fail("OnBeforeDelLayer for a layer not alive");
        // Asked first while the layer is listed; told again once it is out.
        if ((FMap->Layers()->IndexOf(Layer) >= 0) != ConfirmDelete)
          Fail("OnBeforeDelLayer for a layer listed or not against its ConfirmDelete");
        if (!ConfirmDelete) {
          LayerGoing(Layer);
        } else if (!FDestroying && Chance(10)) {
          AllowDelete = false;
          ++FStats.Vetoes;
          ++FInterference;
          Note("veto deleting " + Name(Layer));
        }
        React("OnBeforeDelLayer", Layer);
      });
  Map.SetOnAfterDelLayer([this, IsMap](TObject* Sender) {
    IsMap(Sender, "OnAfterDelLayer");
    React("OnAfterDelLayer");
  });
  Map.SetOnAddSelection([this, IsMap](TLumara* Sender, TCustomMapObject* Object) {
    IsMap(Sender, "OnAddSelection");
    if (!KnownObject(Object)) Fail("OnAddSelection for an object not alive");
    if (!FMap->Selection()->Contains(Object)) Fail("OnAddSelection for an object not selected");
    React("OnAddSelection", Object);
  });
  Map.SetOnDelSelection([this, IsMap](TLumara* Sender, TCustomMapObject* Object) {
    IsMap(Sender, "OnDelSelection");
    if (!KnownObject(Object)) Fail("OnDelSelection for an object not alive");
    if (FMap->Selection()->Contains(Object)) Fail("OnDelSelection for an object still selected");
    React("OnDelSelection", Object);
  });
  Map.SetOnDeleteObject([this](TObject* Sender) {
    // The record drops the object first; the map's selection and displayed list must no longer
    // hold it by the time it is reported gone.
    ObjectGoing(Sender);
    CheckForgotten(Sender, "OnDeleteObject");
    React("OnDeleteObject", Sender);
  });
  Map.SetOnUpdate([this, IsMap](TObject* Sender) {
    IsMap(Sender, "OnUpdate");
    React("OnUpdate");
  });
  Map.SetOnStartProgress(
      [this](TObject*, int, int, const std::string&) { React("OnStartProgress"); });
  Map.SetOnShowProgress([this](TObject*, int) { React("OnShowProgress"); });
  Map.SetOnStopProgress([this](TObject*) { React("OnStopProgress"); });
}

void TMapSequence::TearDown() {
  // The map and every observer in one random order.
  std::vector<int> Order; // -1 is the map, -2 the bookkeeper, others index FObservers
  Order.push_back(-1);
  Order.push_back(-2);
  for (std::size_t Index = 0; Index < FObservers.size(); ++Index)
    Order.push_back(static_cast<int>(Index));
  // A shuffle from the back: each position swaps with one picked at or below it, e.g. with three
  // entries, position 2 swaps with Pick(3), then position 1 with Pick(2).
  for (std::size_t Index = Order.size(); Index > 1; --Index)
    std::swap(Order[Index - 1], Order[static_cast<std::size_t>(Pick(static_cast<int>(Index)))]);
  for (const int Item : Order) {
    if (Item == -1) {
      if (FMap) DestroyMap();
    } else if (Item == -2) {
      FBookkeeper.reset();
    } else {
      FObservers[static_cast<std::size_t>(Item)].reset();
    }
    // After each removal, while the map lives, the observer list must match the observers still
    // alive; CheckObservers returns at once when there is no map.
    if (FMap) CheckObservers();
  }
  // Observers are reset in place during the loop, leaving null entries, so that the indexes held
  // in Order stay valid; the vector is emptied only afterwards.
  FObservers.clear();
}

// ---------------------------------------------------------------------------
// Steps and operations

namespace {

// Each operation has one weight for a top-level step and one for a handler's action; a weight of 0
// keeps it out of that context.
struct TOperation {
  const char* Name;
  int StepWeight;
  int HandlerWeight;
  void (TMapSequence::*Run)();
};

} // namespace

void TMapSequence::Act(TContext Context) {
  static constexpr std::array<TOperation, 27> Operations{{
      {"add layer", 6, 4, &TMapSequence::AddLayer},
      {"insert layer", 3, 2, &TMapSequence::InsertLayer},
      {"delete layer", 4, 4, &TMapSequence::DeleteLayer},
      {"move layer", 3, 3, &TMapSequence::MoveLayer},
      {"exchange layers", 3, 3, &TMapSequence::ExchangeLayer},
      {"clear layers", 1, 1, &TMapSequence::ClearLayers},
      {"add object", 14, 6, &TMapSequence::AddObject},
      {"delete object", 5, 6, &TMapSequence::DeleteObject},
      {"delete objects", 1, 1, &TMapSequence::DeleteObjects},
      {"move object", 3, 3, &TMapSequence::MoveObject},
      {"select at", 8, 3, &TMapSequence::SelectAt},
      {"select all at", 5, 2, &TMapSequence::SelectAllAt},
      {"select in rectangle", 4, 2, &TMapSequence::SelectInRect},
      {"select object", 6, 5, &TMapSequence::SelectObject},
      {"unselect object", 4, 4, &TMapSequence::UnselectObject},
      {"clear selection", 3, 3, &TMapSequence::ClearSelection},
      {"switch layer", 8, 6, &TMapSequence::SwitchLayer},
      {"paint", 6, 2, &TMapSequence::Paint},
      {"change view", 2, 1, &TMapSequence::ChangeView},
      {"attach observer", 3, 2, &TMapSequence::AttachObserver},
      {"destroy observer", 2, 2, &TMapSequence::DestroyObserver},
      {"reattach observer", 1, 1, &TMapSequence::ReattachObserver},
      {"toggle update", 2, 1, &TMapSequence::ToggleUpdate},
      {"hand away layer", 2, 1, &TMapSequence::HandAwayLayer},
      {"change the selection list", 2, 2, &TMapSequence::ChangeSelectionList},
      {"change the observer list", 1, 1, &TMapSequence::ChangeObserverList},
      {"restart map", 1, 0, nullptr},
  }};
  // The context's weights are summed and a roll below the total falls into one operation's share;
  // e.g. for a step the first three weights 6, 3 and 4 cover rolls 0 to 5, 6 to 8 and 9 to 12, so
  // a roll of 7 inserts a layer.
  int Total = 0;
  for (const TOperation& Operation : Operations)
    Total += Context == TContext::Step ? Operation.StepWeight : Operation.HandlerWeight;
  int Roll = Pick(Total);
  for (const TOperation& Operation : Operations) {
    const int Weight = Context == TContext::Step ? Operation.StepWeight : Operation.HandlerWeight;
    if (Roll >= Weight) {
      Roll -= Weight;
      continue;
    }
    // The entry without a method is the map restart: only 35 in 100 of the times it is rolled does
    // the map get remade, and with its handler weight of 0 it is never chosen inside a handler.
    if (Operation.Run) {
      (this->*Operation.Run)();
    } else if (Chance(35)) { // maps live a few hundred steps, to grow
      DestroyMap();
      MakeMap();
    }
    return;
  }
}

void TMapSequence::Step() {
  FBudget = BudgetPerStep;
  // An error an operation raises, or one a handler lets through, ends the step here and is sorted;
  // the checks below still run after it.
  try {
    Act(TContext::Step);
  } catch (...) {
    Sort(std::current_exception(), "a step");
  }
  // TCount lowers FDepth on every exit, thrown ones included, so the depth must be back at 0 once
  // the step ends.
  if (FDepth != 0) Fail("the handler depth did not return to 0");
  if (FMap) Check();
}

// Tells apart what a handler raised on purpose, what the library refused
// and what no operation should ever raise.
void TMapSequence::Sort(const std::exception_ptr& Error, const char* Where) {
  // Clauses are tried top to bottom, so an error matched by an earlier clause never reaches a
  // later one.
  try {
    std::rethrow_exception(Error);
  } catch (const EInvalidOperation& Refusal) {
    // A refusal message starting with RaisedMark was thrown by React; it is counted only when it
    // ended a step, and is not a refusal.
    if (StartsWith(Refusal.Message(), RaisedMark)) {
      if (std::string(Where) == "a step") ++FStats.RaisedAtStep;
      return;
    }
    ++FStats.Refused;
    // Refusals are collected by the text before the first double quote, so messages naming
    // different layers fall into one entry; e.g. a message of the form text "L3" more keeps only
    // the text before the quote.
    FRefusals.insert(Refusal.Message().substr(0, Refusal.Message().find('"')));
  } catch (const EMathError& Refusal) {
    ++FStats.Refused;
    // Math errors count as refusals with their whole message; ChangeView can make conversions
    // raise them until NormalView restores the extent.
    FRefusals.insert(Refusal.Message());
  } catch (const Exception& Other) {
    // Marked errors of the classes React throws that were not caught above land here and are
    // ignored the same way; any other error of this family fails the walk with its class name.
    if (StartsWith(Other.Message(), RaisedMark)) {
      if (std::string(Where) == "a step") ++FStats.RaisedAtStep;
      return;
    }
    Fail(std::string(Where) + " got an unexpected " + ClassNameOf(typeid(Other)) + ": " +
         Other.Message());
  } catch (const std::exception& Other) {
    Fail(std::string(Where) + " got a foreign error: " + Other.what());
  } catch (...) {
    Fail(std::string(Where) + " got an unknown error");
  }
}

std::vector<TMapLayer*> TMapSequence::Layers() const {
  // With no map there are no layers, so PickLayer and PickObject answer null rather than reading
  // through a null map.
  return FMap ? FMap->Layers()->Listed() : std::vector<TMapLayer*>{};
}

TMapLayer* TMapSequence::PickLayer() {
  const std::vector<TMapLayer*> Listed = Layers();
  if (Listed.empty()) return nullptr;
  return Listed[static_cast<std::size_t>(Pick(static_cast<int>(Listed.size())))];
}

TCustomMapObject* TMapSequence::PickObject() {
  TMapLayer* Layer = PickLayer();
  if (!Layer || Layer->GetObjectCount() == 0) return nullptr;
  return Layer->GetObjects(Pick(Layer->GetObjectCount()));
}

// Pick(4 * Range + 1) yields 0 to 4 * Range, shifted by 2 * Range and halved: a value from -Range
// to Range in steps of 0.5; e.g. Range 50 and a pick of 103 give 1.5.
double TMapSequence::Coordinate(int Range) { return (Pick(4 * Range + 1) - 2 * Range) / 2.0; }

// Mostly near a vertex of an object, so that picking hits.
void TMapSequence::PickPoint(double& X, double& Y) {
  // Seven times in ten the point lies within two units of a vertex of some object's first part;
  // otherwise anywhere in 50 by 40 around the origin.
  if (TCustomMapObject* Object = PickObject(); Object && Chance(70)) {
    const TParts& Parts = Object->Parts();
    if (Parts.Count() > 0 && Parts[0].Points().Count() > 0) {
      const TMapPoint& Point = Parts[0].Points()[Pick(Parts[0].Points().Count())];
      X = Point.X() + Pick(5) - 2;
      Y = Point.Y() + Pick(5) - 2;
      return;
    }
  }
  X = Coordinate(50);
  Y = Coordinate(40);
}

void TMapSequence::AddLayer() {
  const std::vector<TMapLayer*> Before = Layers();
  // FInterference rises each time a handler acts, vetoes or raises; when it moved during the call,
  // handlers may have changed the outcome, so the exact check is skipped.
  const int Mark = FInterference;
  const std::string LayerName = "L" + std::to_string(FNextTag++);
  Note("add layer " + LayerName);
  TMapLayer* Layer = FMap->Layers()->Add("", LayerName);
  if (FInterference != Mark) return;
  std::vector<TMapLayer*> Expected = Before;
  Expected.push_back(Layer);
  if (Layers() != Expected) Fail("adding a layer did not append exactly it");
  if (Layer->Name() != LayerName) Fail("the added layer lost its name");
}

void TMapSequence::InsertLayer() {
  std::vector<TMapLayer*> Expected = Layers();
  // The index may equal the count, which inserts after the last layer.
  const int Index = Pick(static_cast<int>(Expected.size()) + 1);
  const int Mark = FInterference;
  Note("insert layer at " + std::to_string(Index));
  TMapLayer* Layer = FMap->Layers()->Insert("", Index);
  Layer->SetName("I" + std::to_string(FNextTag++));
  if (FInterference != Mark) return;
  Expected.insert(Expected.begin() + Index, Layer);
  if (Layers() != Expected) Fail("inserting a layer did not put exactly it at its index");
}

void TMapSequence::DeleteLayer() {
  std::vector<TMapLayer*> Expected = Layers();
  const int Count = static_cast<int>(Expected.size());
  const bool OutOfRange = Chance(3);
  // With no layers, Pick(1) answers index 0, which is missing too; three times in a hundred an
  // index of Count or Count + 1 is chosen on purpose. Either way the list must raise EListError.
  const int Index = OutOfRange ? Count + Pick(2) : Pick(std::max(Count, 1));
  if (OutOfRange || Count == 0) {
    Note("delete layer at " + std::to_string(Index) + " (no such index)");
    try {
      FMap->Layers()->Delete(Index);
      Fail("deleting a layer at a missing index raised nothing");
    } catch (const EListError&) {
      ++FStats.ListErrors;
    }
    return;
  }
  const int Mark = FInterference;
  Note("delete layer " + Name(Expected[static_cast<std::size_t>(Index)]));
  FMap->Layers()->Delete(Index);
  if (FInterference != Mark) return;
  Expected.erase(Expected.begin() + Index);
  if (Layers() != Expected) Fail("deleting a layer did not take exactly it out");
}

void TMapSequence::MoveLayer() {
  std::vector<TMapLayer*> Expected = Layers();
  const int Count = static_cast<int>(Expected.size());
  if (Count == 0) return;
  const int From = Pick(Count);
  // Three times in a hundred the target is one past the last index; the move must raise and leave
  // the list as it was.
  const int To = Chance(3) ? Count : Pick(Count);
  Note("move layer " + std::to_string(From) + " to " + std::to_string(To));
  if (To >= Count) {
    try {
      FMap->Layers()->Move(From, To);
      Fail("moving a layer to a missing index raised nothing");
    } catch (const EListError&) {
      ++FStats.ListErrors;
    }
    if (Layers() != Expected) Fail("a refused move changed the layers");
    return;
  }
  const int Mark = FInterference;
  FMap->Layers()->Move(From, To);
  if (FInterference != Mark) return;
  TMapLayer* Moving = Expected[static_cast<std::size_t>(From)];
  Expected.erase(Expected.begin() + From);
  Expected.insert(Expected.begin() + To, Moving);
  if (Layers() != Expected) Fail("moving a layer did not move exactly it");
}

void TMapSequence::ExchangeLayer() {
  std::vector<TMapLayer*> Expected = Layers();
  const int Count = static_cast<int>(Expected.size());
  if (Count == 0) return;
  const int First = Pick(Count);
  const int Second = Pick(Count);
  Note("exchange layers " + std::to_string(First) + " and " + std::to_string(Second));
  const int Mark = FInterference;
  FMap->Layers()->Exchange(First, Second);
  if (FInterference != Mark) return;
  std::swap(Expected[static_cast<std::size_t>(First)], Expected[static_cast<std::size_t>(Second)]);
  if (Layers() != Expected) Fail("exchanging layers did not swap exactly them");
}

void TMapSequence::ClearLayers() {
  Note("clear layers");
  const int Mark = FInterference;
  FMap->Layers()->Clear();
  // With no interference the list must be empty afterwards; handlers may add layers back during
  // the clearing.
  if (FInterference == Mark && FMap->Layers()->Count() != 0) Fail("clearing the layers left some");
}

void TMapSequence::AddObject() {
  TMapLayer* Layer = PickLayer();
  if (!Layer) return;
  std::unique_ptr<TCustomMapObject> Object = MakeObject();
  Note("add object " + Name(Object.get()) + " to " + Name(Layer));
  const int Before = Layer->GetObjectCount();
  const int Mark = FInterference;
  // The layer takes ownership; the bookkeeper records the object through its mdlAddObject
  // notification.
  TCustomMapObject* Added = Layer->AddObject(std::move(Object));
  if (FInterference != Mark) return;
  // The new object must be the layer's last one and the count must rise by exactly one.
  if (Layer->GetObjectCount() != Before + 1 || Layer->Last() != Added)
    Fail("adding an object did not append exactly it");
}

// A polyline, region or symbol with a little random geometry near the origin;
// now and then one of the shapes set by their own geometry (rectangle,
// circle, geodesic circle, sprite).
std::unique_ptr<TCustomMapObject> TMapSequence::MakeObject() {
  std::unique_ptr<TCustomMapObject> Object;
  // Four times in a hundred one of the shapes (kinds 3 to 6), otherwise a polyline (0), a region
  // (1) or a symbol (2), each equally likely.
  const int Kind = Chance(4) ? 3 + Pick(4) : Pick(3);
  if (Kind == 2) {
    auto Symbol = std::make_unique<TSymbol>();
    Symbol->SetX(Coordinate(50));
    Symbol->SetY(Coordinate(40));
    Object = std::move(Symbol);
  } else if (Kind >= 3) {
    Object = MakeShape(Kind);
  } else {
    if (Kind == 0)
      Object = std::make_unique<TPolyline>();
    else
      Object = std::make_unique<TRegion>();
    // Now and then a degenerate part, or one far outside the view.
    const int Rings = Chance(20) ? 2 : 1;
    for (int Ring = 0; Ring < Rings; ++Ring) {
      TMapPoints& Points = Object->Parts().Add().Points();
      // Three times in a hundred a part's centre and spread are scaled by 1e7, which puts it far
      // outside the view.
      const double Scale = Chance(3) ? 1e7 : 1;
      const double X = Coordinate(45) * Scale;
      const double Y = Coordinate(35) * Scale;
      // Five times in a hundred a part of 0 or 1 points; otherwise 2 to 4 points for a polyline
      // and 3 to 5 for a region.
      const int Count = Chance(5) ? Pick(2) : 2 + Kind + Pick(3);
      for (int Point = 0; Point < Count; ++Point)
        Points.Add(X + Coordinate(10) * Scale, Y + Coordinate(10) * Scale, 0);
    }
  }
  // Tags come from the counter that also numbers layer and observer names, so each object's tag is
  // distinct and names it in notes and failures.
  Object->SetTag(FNextTag++);
  Object->Pen().SetColor(static_cast<TColor>(Pick(0x1000000)));
  Object->Brush().SetColor(static_cast<TColor>(Pick(0x1000000)));
  return Object;
}

std::unique_ptr<TCustomMapObject> TMapSequence::MakeShape(int Kind) {
  switch (Kind) {
  case 3: {
    auto Rectangle = std::make_unique<TRectangle>();
    Rectangle->SetX0(Coordinate(50));
    Rectangle->SetY0(Coordinate(40));
    Rectangle->SetX1(Coordinate(50));
    Rectangle->SetY1(Coordinate(40));
    return Rectangle;
  }
  case 4: {
    auto Circle = std::make_unique<TCircle>();
    Circle->SetX(Coordinate(50));
    Circle->SetY(Coordinate(40));
    // One radius in ten is 1e9, far beyond the view.
    Circle->SetRadius(Chance(10) ? 1e9 : Coordinate(20));
    return Circle;
  }
  case 5: {
    auto Circle = std::make_unique<TGeoCircle>();
    Circle->SetX(Coordinate(50));
    Circle->SetY(Coordinate(40));
    Circle->SetRadius(Pick(300000));
    return Circle;
  }
  default: {
    auto Sprite = std::make_unique<TSprite>();
    TBitmap Glyph;
    // Each side of the glyph is 1 to 9 pixels.
    Glyph.SetSize(1 + Pick(9), 1 + Pick(9));
    Sprite->SetGlyph(Glyph);
    Sprite->Move(Coordinate(50), Coordinate(40));
    return Sprite;
  }
  }
}

void TMapSequence::DeleteObject() {
  TMapLayer* Layer = PickLayer();
  if (!Layer) return;
  const int Count = Layer->GetObjectCount();
  // With no objects, or three times in a hundred, an invalid index: -1 or one at or past the end.
  // Only an index past the end must raise; -1 passes either way.
  if (Count == 0 || Chance(3)) {
    const int Index = Chance(50) ? -1 : Count + Pick(2);
    Note("delete object " + std::to_string(Index) + " of " + Name(Layer));
    try {
      Layer->DeleteObject(Index);
      if (Index != -1) Fail("deleting an object at a missing index raised nothing");
    } catch (const EListError&) {
      ++FStats.ListErrors;
    }
    return;
  }
  const int Index = Pick(Count);
  const TCustomMapObject* Doomed = Layer->GetObjects(Index);
  Note("delete object " + Name(Doomed) + " of " + Name(Layer));
  const int Mark = FInterference;
  Layer->DeleteObject(Index);
  // DeleteObject must report the object gone, which takes it out of the record, before it returns.
  if (KnownObject(Doomed)) Fail("a deleted object was not told gone");
  if (FInterference == Mark && Layer->GetObjectCount() != Count - 1)
    Fail("deleting an object did not take exactly one out");
}

void TMapSequence::DeleteObjects() {
  TMapLayer* Layer = PickLayer();
  if (!Layer) return;
  Note("delete the objects of " + Name(Layer));
  const int Mark = FInterference;
  Layer->DeleteObjects();
  if (FInterference == Mark && Layer->GetObjectCount() != 0)
    Fail("deleting a layer's objects left some");
}

// Takes an object out of its layer and gives it to another one (or the same).
void TMapSequence::MoveObject() {
  TMapLayer* Source = PickLayer();
  TMapLayer* Target = PickLayer();
  if (!Source || !Target || Source->GetObjectCount() == 0) return;
  TCustomMapObject* Object = Source->GetObjects(Pick(Source->GetObjectCount()));
  Note("move object " + Name(Object) + " from " + Name(Source) + " to " + Name(Target));
  // RemoveObject hands the object out without a deletion notification; an answer below 0 means the
  // layer did not hold it.
  if (Source->RemoveObject(Object) < 0) {
    Fail("an object listed by its layer could not be removed from it");
    return;
  }
  std::unique_ptr<TCustomMapObject> Owned(Object);
  // No notification tells of the removal, so the record drops the object by hand; the bookkeeper
  // records it again when the target layer adds it.
  FLiveObjects.erase(Object);
  if (Object->Map() || Object->Layer()) Fail("a removed object kept its map or layer");
  if (FMap->Selection()->Contains(Object)) Fail("a removed object stayed selected");
  if (std::find(FMap->Displayed()->begin(), FMap->Displayed()->end(), Object) !=
      FMap->Displayed()->end())
    Fail("a removed object stayed displayed");
  Target->AddObject(std::move(Owned));
}

void TMapSequence::SelectAt() {
  double X = 0, Y = 0;
  PickPoint(X, Y);
  const bool Clear = Chance(60);
  // Sets how many layers from the top a point pick skips, 0 to 2.
  if (Chance(15)) FMap->SetCtrlClickCount(Pick(3));
  Note("select at (" + std::to_string(X) + ", " + std::to_string(Y) + ")" +
       (Clear ? "" : " adding") + " skipping " + std::to_string(FMap->CtrlClickCount()));
  // Inside a paint, highlights follow the settings the paint started with.
  const std::optional<TObjectSet> Expected =
      FPainting > 0 ? std::nullopt : ExpectedPick(X, Y, Clear);
  const int Mark = FInterference;
  FMap->SelectObjectAt(X, Y, Clear);
  // The outcome is compared only when an expectation was made and no handler interfered during the
  // pick.
  if (Expected && FInterference == Mark && SelectedSet() != *Expected)
    Fail("the point selection picked " + Names(SelectedSet()) + ", expected " + Names(*Expected));
}

std::string TMapSequence::Names(const TObjectSet& Objects) const {
  std::string Text = "{";
  for (const TCustomMapObject* Object : Objects)
    Text += " " + Name(Object) + (Object->Layer() ? " of " + Name(Object->Layer()) : "");
  return Text + " }";
}

// The objects a pick tries: the displayed list, and when the pick first
// clears the selection, the lines and regions whose highlights the clearing
// takes away (they draw their shape again, which lists them as displayed).
std::vector<const TCustomMapObject*> TMapSequence::Candidates(bool Clearing) const {
  std::vector<const TCustomMapObject*> Objects(FMap->Displayed()->begin(),
                                               FMap->Displayed()->end());
  // Only a clearing pick with fast selection and shown selection, outside an update, adds the
  // highlighted objects; symbols are left out.
  if (!Clearing || !FMap->FastSelection() || !FMap->ShowSelection() || FMap->InUpdate())
    return Objects;
  const TSelection& Selection = *FMap->Selection();
  // The selection is walked from its end, so its objects are appended last to first.
  for (auto Object = Selection.end(); Object != Selection.begin();)
    if (!dynamic_cast<const TSymbol*>(*--Object)) Objects.push_back(*Object);
  return Objects;
}

std::set<const TCustomMapObject*> TMapSequence::SelectedSet() const {
  return {FMap->Selection()->begin(), FMap->Selection()->end()};
}

// What picking one object should leave selected: the first displayed object
// under the point, searching from the top layer that is not skipped down;
// none, when the view cannot convert (the pick raises then).
std::optional<TMapSequence::TObjectSet> TMapSequence::ExpectedPick(double X, double Y,
                                                                   bool Clear) const {
  TObjectSet Selected = SelectedSet();
  // With nothing displayed the pick is expected to change nothing.
  if (FMap->Displayed()->Count() == 0) return Selected;
  // When layers are skipped, the expectation starts from an empty selection and takes the
  // highlights the clearing removes as candidates too.
  const std::vector<const TCustomMapObject*> Displayed = Candidates(FMap->CtrlClickCount() > 0);
  if (FMap->CtrlClickCount() > 0) Selected.clear();
  const std::vector<TMapLayer*> Listed = Layers();
  const TCustomMapObject* Hit = nullptr;
  try {
    // The search starts below the skipped layers: e.g. five layers and a skip count of 2 start at
    // index 2.
    for (int Index = static_cast<int>(Listed.size()) - 1 - FMap->CtrlClickCount();
         Index >= 0 && !Hit; --Index) {
      const TMapLayer* Layer = Listed[static_cast<std::size_t>(Index)];
      if (!Layer->Visible() || !Layer->Selectable()) continue;
      for (const TCustomMapObject* Object : Displayed)
        if (Object->Layer() == Layer && Object->ContainsPoint(X, Y)) {
          Hit = Object;
          break;
        }
    }
  } catch (const EMathError&) {
    return std::nullopt;
  }
  // No hit empties the selection. A hit not yet selected joins it, replacing it when clearing. A
  // hit already selected is taken out when adding and leaves the selection as it was when
  // clearing.
  if (!Hit) {
    Selected.clear();
  } else if (!Selected.contains(Hit)) {
    if (Hit->Destroying()) return Selected; // not selectable any more: no change
    if (Clear) Selected.clear();
    Selected.insert(Hit);
  } else if (!Clear) {
    Selected.erase(Hit);
  }
  return Selected;
}

// What picking every object at a point should leave selected.
std::optional<TMapSequence::TObjectSet> TMapSequence::ExpectedPickAll(double X, double Y,
                                                                      bool Clear) const {
  TObjectSet Selected = SelectedSet();
  if (FMap->Displayed()->Count() == 0) return Selected;
  // Unlike a single pick, every selectable layer is searched, hidden ones included, and each hit
  // not being destroyed joins the selection.
  const std::vector<const TCustomMapObject*> Displayed = Candidates(Clear);
  if (Clear) Selected.clear();
  try {
    for (const TMapLayer* Layer : Layers()) {
      if (!Layer->Selectable()) continue;
      for (const TCustomMapObject* Object : Displayed)
        if (Object->Layer() == Layer && Object->ContainsPoint(X, Y) && !Object->Destroying())
          Selected.insert(Object);
    }
  } catch (const EMathError&) {
    return std::nullopt;
  }
  return Selected;
}

void TMapSequence::SelectAllAt() {
  double X = 0, Y = 0;
  PickPoint(X, Y);
  const bool Clear = Chance(50);
  Note("select all at (" + std::to_string(X) + ", " + std::to_string(Y) + ")" +
       (Clear ? "" : " adding"));
  const std::optional<TObjectSet> Expected =
      FPainting > 0 ? std::nullopt : ExpectedPickAll(X, Y, Clear);
  const int Mark = FInterference;
  FMap->SelectObjectsAt(X, Y, Clear);
  if (Expected && FInterference == Mark && SelectedSet() != *Expected)
    Fail("the multiple selection picked " + Names(SelectedSet()) + ", expected " +
         Names(*Expected));
}

// What a host does for a rubber-band selection: every object of a
// selectable layer whose parts meet the rectangle. Handlers may delete
// layers and objects as it goes, so each is looked up again before use.
void TMapSequence::SelectInRect() {
  double X0 = 0, Y0 = 0;
  PickPoint(X0, Y0);
  const double X1 = X0 + Pick(40);
  const double Y1 = Y0 + Pick(30);
  Note("select in (" + std::to_string(X0) + ", " + std::to_string(Y0) + ") .. (" +
       std::to_string(X1) + ", " + std::to_string(Y1) + ")");
  // Half the time the rubber band replaces the selection rather than adding to it.
  if (Chance(50)) FMap->Selection()->Clear();
  for (TMapLayer* Layer : Layers()) {
    // Earlier additions may have run handlers that removed layers, so each layer must still be
    // alive and listed before it is used.
    if (!FLiveLayers.contains(Layer) || FMap->Layers()->IndexOf(Layer) < 0) continue;
    if (!Layer->Selectable()) continue;
    std::vector<TCustomMapObject*> Objects;
    // The layer's objects are copied first, since handlers called by Add may change the layer's
    // list during the walk.
    for (const auto& Object : *Layer) Objects.push_back(Object.get());
    for (TCustomMapObject* Object : Objects) {
      const auto Found = FLiveObjects.find(Object);
      // Each object must still be in the record under this very layer, and the map must still
      // exist.
      if (Found == FLiveObjects.end() || Found->second != Layer || !FMap) continue;
      if (Object->IntersectsRect(X0, Y0, X1, Y1) && !FMap->Selection()->Contains(Object))
        FMap->Selection()->Add(Object, false);
    }
  }
}

void TMapSequence::SelectObject() {
  TCustomMapObject* Object = PickObject();
  if (!Object) return;
  if (Chance(30)) {
    Note("select " + Name(Object) + " through the object");
    Object->Select();
    return;
  }
  const bool ClearFirst = Chance(40);
  Note("select " + Name(Object) + (ClearFirst ? " alone" : ""));
  FMap->Selection()->Add(Object, ClearFirst);
}

void TMapSequence::UnselectObject() {
  TSelection& Selection = *FMap->Selection();
  // Eight times in ten an object from the selection; otherwise any object, which may be unselected
  // already.
  TCustomMapObject* Object = Selection.Count() > 0 && Chance(80)
                                 ? Selection.GetItem(Pick(Selection.Count()))
                                 : PickObject();
  if (!Object) return;
  Note("unselect " + Name(Object));
  Selection.Remove(Object);
}

void TMapSequence::ClearSelection() {
  Note("clear the selection");
  const int Mark = FInterference;
  FMap->Selection()->Clear();
  if (FInterference == Mark && FMap->Selection()->Count() != 0)
    Fail("clearing the selection left some");
}

void TMapSequence::SwitchLayer() {
  TMapLayer* Layer = PickLayer();
  if (!Layer) return;
  const bool Value = Chance(60);
  const int Mark = FInterference;
  const int Switch = Pick(4);
  switch (Switch) {
  case 0:
    Note(std::string(Value ? "show " : "hide ") + Name(Layer));
    Layer->SetVisible(Value);
    break;
  case 1:
    Note(std::string(Value ? "selectable " : "unselectable ") + Name(Layer));
    Layer->SetSelectable(Value);
    break;
  case 2:
    Note(std::string(Value ? "editable " : "not editable ") + Name(Layer));
    Layer->SetEditable(Value);
    break;
  default:
    Note(std::string(Value ? "labels on " : "labels off ") + Name(Layer));
    Layer->SetAutoLabel(Value);
    return;
  }
  // Hiding a layer, or switching its selection off, unselects its objects;
  // nothing else does (the host may select objects of a hidden layer).
  const bool Unselects = !Value && !Layer->Editable() && FInterference == Mark;
  // Only switch 0 (visibility) and switch 1 (selectability) must unselect.
  if (!Unselects || (Switch != 0 && Switch != 1)) return;
  for (const TCustomMapObject* Selected : *FMap->Selection())
    if (Selected->Layer() == Layer)
      Fail("a layer hidden or made unselectable kept selected objects");
}

void TMapSequence::Paint() {
  ++FStats.Paints;
  // Qt refuses to grab a widget from inside its own paint event.
  switch (Pick(4)) {
  case 0: {
    if (FDepth > 0) return;
    Note("grab the window");
    // Invalidate makes the grab repaint the map; while FPainting is raised, picks made by handlers
    // skip their expectations.
    FMap->Invalidate();
    const TCount Painting(FPainting);
    (void)FMap->grab();
    break;
  }
  case 1: {
    Note("copy the picture");
    TBitmap Copy;
    // Copying the picture into a bitmap is allowed at any depth, unlike the grab above.
    FMap->AssignToBitmap(Copy);
    break;
  }
  default: {
    Note("paint");
    const int Mark = FInterference;
    // A paint asked for inside another one only asks for a repaint.
    const bool Drawn = !FMap->InUpdate() && FDepth == 0;
    {
      const TCount Painting(FPainting);
      FMap->Paint();
    }
    // The hidden-layer check needs a paint that drew and no handler interference during it.
    if (FInterference != Mark || !Drawn) return;
    // Highlights list their objects too, whatever their layer.
    for (const TCustomMapObject* Object : *FMap->Displayed())
      if (KnownObject(Object) && !Object->Layer()->Visible() &&
          !FMap->Selection()->Contains(Object))
        Fail("the paint listed an object of a hidden layer");
  }
  }
}

void TMapSequence::ChangeView() {
  switch (Pick(10)) {
  case 0:
    Note("zoom");
    // 1.0 is listed twice, so it is picked two times in five.
    FMap->SetZoom(std::array{0.5, 1.0, 1.0, 2.0, 4.0}[static_cast<std::size_t>(Pick(5))]);
    break;
  case 1:
    Note("centre");
    FMap->SetCenterX(Coordinate(20));
    FMap->SetCenterY(Coordinate(20));
    break;
  case 2:
    Note("fast selection switch");
    FMap->SetFastSelection(!FMap->FastSelection());
    break;
  case 3:
    Note("show selection switch");
    FMap->SetShowSelection(!FMap->ShowSelection());
    break;
  case 4:
    Note("ring drawing switch");
    FMap->SetLumaraDraw(!FMap->LumaraDraw());
    break;
  case 5:
    Note("zoom to the selection");
    FMap->Selection()->Zoom();
    break;
  case 6: {
    // Down to no pixels at all.
    const int Width = std::array{0, 1, 7, 360}[static_cast<std::size_t>(Pick(4))];
    const int Height = std::array{0, 1, 5, 180}[static_cast<std::size_t>(Pick(4))];
    Note("resize to " + std::to_string(Width) + " x " + std::to_string(Height));
    FMap->SetBounds(0, 0, Width, Height);
    return;
  }
  case 7:
    // Conversions then raise the library's math error until it is undone.
    Note("extent without width or height");
    if (Chance(50))
      FMap->SetMaxX(FMap->MinX());
    else
      FMap->SetMaxY(FMap->MinY());
    return;
  case 8:
    if (TMapLayer* Layer = PickLayer()) {
      Note("zoom range of " + Name(Layer));
      // Minimum zoom 0 to 2 and maximum 0, 2 or 4, so the minimum may exceed the maximum.
      Layer->SetMinZoom(Pick(3));
      Layer->SetMaxZoom(Pick(3) * 2);
    }
    break;
  default:
    if (TMapLayer* Layer = PickLayer()) {
      Note("zoom to " + Name(Layer));
      Layer->Zoom();
    }
  }
  // Back to the usual view, mostly, so that the picking that follows hits.
  if (Chance(70)) NormalView();
}

void TMapSequence::NormalView() {
  // Zoom outside 0.25 to 16, or a centre more than 60 away on either axis, goes back to zoom 1 at
  // the origin.
  if (FMap->Zoom() > 16 || FMap->Zoom() < 0.25 || std::abs(FMap->CenterX()) > 60 ||
      std::abs(FMap->CenterY()) > 60) {
    FMap->SetZoom(1);
    FMap->SetCenterX(0);
    FMap->SetCenterY(0);
  }
  // An extent without width or height goes back to 360 by 180 around the origin.
  if (FMap->MaxX() == FMap->MinX() || FMap->MaxY() == FMap->MinY()) {
    FMap->SetMinX(-180);
    FMap->SetMaxX(180);
    FMap->SetMinY(-90);
    FMap->SetMaxY(90);
  }
  if (FMap->Width() != 360 || FMap->Height() != 180) FMap->SetBounds(0, 0, 360, 180);
}

void TMapSequence::AttachObserver() {
  // At most 8 observers exist at a time.
  if (FObservers.size() >= 8) return;
  ++FStats.Observers;
  auto& Observer =
      FObservers.emplace_back(std::make_unique<TSequenceLink>(*this, false, FNextTag++));
  Note("attach observer " + std::to_string(Observer->Tag()));
  Observer->SetMap(FMap);
}

void TMapSequence::DestroyObserver() {
  // Only observers whose notification is not in progress may be destroyed.
  std::vector<std::size_t> Idle;
  for (std::size_t Index = 0; Index < FObservers.size(); ++Index)
    if (!FObservers[Index]->Running()) Idle.push_back(Index);
  if (Idle.empty()) return;
  const std::size_t Index = Idle[static_cast<std::size_t>(Pick(static_cast<int>(Idle.size())))];
  Note("destroy observer " + std::to_string(FObservers[Index]->Tag()));
  FObservers.erase(FObservers.begin() + static_cast<std::ptrdiff_t>(Index));
}

void TMapSequence::ReattachObserver() {
  if (FObservers.empty()) return;
  TSequenceLink& Observer =
      *FObservers[static_cast<std::size_t>(Pick(static_cast<int>(FObservers.size())))];
  // Four times in ten an attached observer is detached; otherwise it is attached to the map, even
  // when it already is.
  const bool Detach = Observer.Map() && Chance(40);
  Note((Detach ? "detach observer " : "reattach observer ") + std::to_string(Observer.Tag()));
  Observer.SetMap(Detach ? nullptr : FMap);
}

void TMapSequence::HandAwayLayer() {
  const int Count = FMap->Layers()->Count();
  if (Count == 0) return;
  HandAway(Pick(Count));
}

// Puts a fresh layer, or one handed away before, in place of the layer at
// Index; the layer it replaces comes back without a map and is kept for
// later or freed, silently either way.
void TMapSequence::HandAway(int Index) {
  std::unique_ptr<TMapLayer> Replacement;
  // Half the time a layer handed away before comes back, as long as any is kept.
  if (!FDetached.empty() && Chance(50)) {
    const auto Kept = FDetached.begin() + Pick(static_cast<int>(FDetached.size()));
    Replacement = std::move(*Kept);
    FDetached.erase(Kept);
    // The list takes it in without a word: keeping one editable layer is
    // the caller's part then.
    Replacement->SetEditable(false);
  } else {
    Replacement = std::make_unique<TMapLayer>();
    Replacement->SetName("S" + std::to_string(FNextTag++));
  }
  TMapLayer* Put = Replacement.get();
  Note("put " + Name(Put) + " in place of layer " + std::to_string(Index));
  // A refused replacement frees the layer offered, which has no map.
  std::unique_ptr<TMapLayer> Previous = FMap->Layers()->SetLayer(Index, std::move(Replacement));
  // The layer put in is recorded by hand, together with its objects below; a notification
  // announcing it as well would fail as announced twice.
  LayerAnnounced(Put);
  for (const auto& Object : *Put) {
    if (Object->Map() != static_cast<TMapHost*>(FMap))
      Fail("a layer put in did not bring its objects");
    FLiveObjects.emplace(Object.get(), Put);
  }
  // The replaced layer and every object recorded under it leave the record by hand.
  LayerGoing(Previous.get());
  for (auto Entry = FLiveObjects.begin(); Entry != FLiveObjects.end();)
    Entry = Entry->second == Previous.get() ? FLiveObjects.erase(Entry) : std::next(Entry);
  if (Previous->Map()) Fail("a layer handed away kept its map");
  for (const auto& Object : *Previous)
    if (Object->Map()) Fail("an object of a layer handed away kept its map");
  // Up to three handed-away layers are kept for reuse; the others are freed here.
  if (FDetached.size() < 3 && Chance(60)) {
    FDetached.push_back(std::move(Previous));
    return;
  }
  FDestroying = true; // a layer without a map tells nobody when it goes
  Previous.reset();
  FDestroying = false;
}

// The selection's own list operations, which raise no events of their own.
void TMapSequence::ChangeSelectionList() {
  TSelection& Selection = *FMap->Selection();
  if (Selection.Count() > 0 && Chance(40)) {
    Note("delete a selection entry");
    Selection.Delete(Pick(Selection.Count()));
    return;
  }
  TCustomMapObject* Object = PickObject();
  if (!Object || Selection.Contains(Object)) return;
  const bool ClearFirst = Chance(40);
  Note("insert " + Name(Object) + " into the selection" + (ClearFirst ? " alone" : ""));
  // Clearing first always inserts at 0; otherwise at any position up to one past the end.
  Selection.Insert(Object, ClearFirst ? 0 : Pick(Selection.Count() + 1), ClearFirst);
}

// The observer list's own operations. The bookkeeper stays first.
void TMapSequence::ChangeObserverList() {
  TMapDataLinks& Links = *FMap->DataLinks();
  TSequenceLink* Observer =
      FObservers.empty()
          ? nullptr
          : FObservers[static_cast<std::size_t>(Pick(static_cast<int>(FObservers.size())))].get();
  switch (Pick(5)) {
  case 0:
    if (!Observer) return;
    Note("add observer " + std::to_string(Observer->Tag()) + " to the list");
    Links.Add(Observer);
    break;
  case 1:
    if (!Observer || Links.Count() == 0) return;
    Note("insert observer " + std::to_string(Observer->Tag()) + " into the list");
    // Positions start at 1 so index 0 stays the bookkeeper's; the position may be one past the
    // last entry.
    Links.Insert(1 + Pick(Links.Count()), Observer);
    break;
  case 2:
    if (!Observer || Links.Count() < 2) return;
    Note("put observer " + std::to_string(Observer->Tag()) + " into the list");
    // Replaces an entry from index 1 to the last, never the bookkeeper's.
    Links.SetMapDataLink(1 + Pick(Links.Count() - 1), Observer);
    break;
  case 3:
    if (Links.Count() < 2) return;
    Note("delete an entry of the observer list");
    // Deletes an entry from index 1 to the last, never the bookkeeper's.
    Links.Delete(1 + Pick(Links.Count() - 1));
    break;
  default:
    Note("clear the observer list");
    Links.Clear();
    // Clearing removes the bookkeeper too; attaching it again puts it back as the first entry.
    if (FBookkeeper) FBookkeeper->SetMap(FMap);
  }
}

void TMapSequence::ToggleUpdate() {
  if (FMap->InUpdate()) {
    Note("end update");
    // Ends the update with true seven times in ten.
    FMap->EndUpdate(Chance(70));
  } else {
    Note("begin update");
    FMap->BeginUpdate();
  }
}

// ---------------------------------------------------------------------------
// Handlers and observers

void TMapSequence::React(const char* Where, TObject* Subject) {
  NotDuringDestruction(Where);
  Touch(Subject);
  // The destruction check and the touch always run; acting needs a live map, nothing being freed,
  // depth below MaxDepth and budget left.
  if (FDestroying || !FMap || FDepth >= MaxDepth || FBudget <= 0) return;
  const int Roll = Pick(100);
  // Rolls 0 to 4 raise (one in twenty), 5 to 24 act (one in five), the rest do nothing.
  if (Roll < 5) {
    ++FStats.Raised;
    ++FInterference;
    Note(std::string("raise in ") + Where);
    const std::string Message = std::string(RaisedMark) + "raised in " + Where;
    switch (Pick(3)) {
    case 0:
      throw EInvalidOperation(Message);
    case 1:
      throw EConvertError(Message);
    default:
      throw EListError(Message);
    }
  }
  if (Roll >= 25) return;
  --FBudget;
  ++FStats.HandlerActions;
  ++FInterference;
  const TCount Depth(FDepth);
  Note(std::string("act in ") + Where);
  // Most handlers work on what they were told of.
  const auto Operation = [this, Subject] {
    // With a subject, six times in ten the action works on it; otherwise any operation with
    // handler weights.
    if (Subject && Chance(60))
      ActOn(Subject);
    else
      Act(TContext::Handler);
  };
  // Half the handlers let what their own operation raises through.
  if (Chance(50)) {
    Operation();
    return;
  }
  try {
    Operation();
  } catch (...) {
    Sort(std::current_exception(), "a handler");
  }
}

void TMapSequence::Touch(const TObject* Subject) {
  if (const auto* Layer = dynamic_cast<const TMapLayer*>(Subject)) {
    // Reading the layer's name and object count, or the object's tag and part count, makes each
    // use of the sender reach its memory.
    FTouched += static_cast<int>(Layer->Name().size()) + Layer->GetObjectCount();
  } else if (const auto* Object = dynamic_cast<const TCustomMapObject*>(Subject)) {
    FTouched += Object->Tag() + Object->Parts().Count();
  }
}

// An object told gone is in neither of the map's lists any more.
void TMapSequence::CheckForgotten(const TObject* Sender, const char* Where) {
  if (!FMap) return;
  for (const TCustomMapObject* Object : *FMap->Selection())
    if (Object == Sender) Fail(std::string(Where) + " for an object still selected");
  for (const TCustomMapObject* Object : *FMap->Displayed())
    if (Object == Sender) Fail(std::string(Where) + " for an object still displayed");
}

void TMapSequence::ActOn(TObject* Subject) {
  if (auto* Layer = dynamic_cast<TMapLayer*>(Subject))
    ActOnLayer(*Layer);
  else if (auto* Object = dynamic_cast<TCustomMapObject*>(Subject))
    ActOnObject(*Object);
  else
    Act(TContext::Handler);
}

// The layer may be listed, or on its way out (then it is no longer listed).
void TMapSequence::ActOnLayer(TMapLayer& Layer) {
  TMapLayers& Layers = *FMap->Layers();
  // A layer on its way out is no longer listed, so the cases that need its index return at once
  // for it.
  const int Index = Layers.IndexOf(&Layer);
  const bool Listed = Index >= 0;
  switch (Pick(9)) {
  case 0:
    if (!Listed) return;
    Note("delete the layer told of " + Name(&Layer));
    Layers.Delete(Index);
    break;
  case 1:
    if (!Listed) return;
    Note("move the layer told of " + Name(&Layer));
    // The target index is picked within the current count, so the move stays in range.
    Layers.Move(Index, Pick(Layers.Count()));
    break;
  case 2:
    if (!Listed) return;
    Note("hand away the layer told of " + Name(&Layer));
    HandAway(Index);
    break;
  case 3:
    Note("hide or show the layer told of " + Name(&Layer));
    Layer.SetVisible(Chance(50));
    break;
  case 4:
    Note("switch the layer told of " + Name(&Layer));
    if (Chance(50))
      Layer.SetEditable(Chance(50));
    else
      Layer.SetSelectable(Chance(50));
    break;
  case 5:
    Note("add an object to the layer told of " + Name(&Layer));
    Layer.AddObject(MakeObject());
    break;
  case 6:
    Note("delete objects of the layer told of " + Name(&Layer));
    if (Layer.GetObjectCount() > 0 && Chance(50))
      Layer.DeleteObject(Pick(Layer.GetObjectCount()));
    else
      Layer.DeleteObjects();
    break;
  case 7:
    Note("label switch of the layer told of " + Name(&Layer));
    Layer.SetAutoLabel(Chance(50));
    break;
  default:
    Note("draw the layer told of " + Name(&Layer));
    Layer.Paint();
    Layer.PaintSelection();
  }
}

// The object may be in its layer, or on its way out (then it may have no
// layer or map any more).
void TMapSequence::ActOnObject(TCustomMapObject& Object) {
  TMapLayer* Layer = Object.Layer();
  // Listed needs a layer, that layer listed by the map, and that layer still holding this object.
  const bool Listed = Layer && FMap->Layers()->IndexOf(Layer) >= 0 &&
                      std::any_of(Layer->begin(), Layer->end(),
                                  [&](const auto& Held) { return Held.get() == &Object; });
  switch (Pick(8)) {
  case 0:
    if (!Listed) return;
    Note("delete the object told of " + Name(&Object));
    for (int Index = 0; Index < Layer->GetObjectCount(); ++Index)
      if (Layer->GetObjects(Index) == &Object) {
        Layer->DeleteObject(Index);
        break;
      }
    break;
  case 1:
    Note("select the object told of " + Name(&Object));
    FMap->Selection()->Add(&Object, Chance(50));
    break;
  case 2:
    Note("unselect the object told of " + Name(&Object));
    FMap->Selection()->Remove(&Object);
    break;
  case 3:
    Note("select the object told of " + Name(&Object) + " through it");
    Object.Select();
    break;
  case 4: {
    if (!Listed) return;
    TMapLayer* Target = PickLayer();
    Note("move the object told of " + Name(&Object) + " to " + Name(Target));
    // When the layer no longer holds the object, nothing is moved.
    if (Layer->RemoveObject(&Object) < 0) return;
    std::unique_ptr<TCustomMapObject> Owned(&Object);
    FLiveObjects.erase(&Object);
    // The record drops the object by hand above, and the bookkeeper records it again once the
    // target adds it.
    Target->AddObject(std::move(Owned));
    break;
  }
  case 5:
    if (!Listed) return;
    Note("delete the layer of the object told of " + Name(&Object));
    FMap->Layers()->Delete(FMap->Layers()->IndexOf(Layer));
    break;
  case 6:
    if (!Listed) return;
    Note("hide the layer of the object told of " + Name(&Object));
    Layer->SetVisible(false);
    break;
  default:
    Note("draw the object told of " + Name(&Object));
    Object.Paint();
    Object.DrawSelection();
    // The point test only feeds FTouched; its answer changes nothing else.
    FTouched += Object.ContainsPoint(0, 0) ? 1 : 0;
  }
}

void TMapSequence::NotDuringDestruction(const char* Where) {
  if (FDestroying) Fail(std::string(Where) + " was called while something was freed silently");
}

void TMapSequence::Fail(const std::string& What) {
  // Once five failures are stored, later ones are dropped without a report.
  if (FFailures.size() >= MaxFailures) return;
  std::ostringstream Report;
  // Each report names the step count and copies the trail as it stands when the failure happens.
  Report << What << "\n  after step " << FStats.Steps << ", the latest operations:";
  for (const std::string& Line : FTrail) Report << "\n    " << Line;
  FFailures.push_back(Report.str());
}

void TMapSequence::Note(std::string What) {
  // Notes are indented two spaces per handler depth, so actions set off inside handlers show
  // beneath what caused them.
  FTrail.push_back(std::string(static_cast<std::size_t>(FDepth) * 2, ' ') + std::move(What));
  if (FTrail.size() > TrailLength) FTrail.pop_front();
}

// ---------------------------------------------------------------------------
// Bookkeeping

void TMapSequence::LayerAnnounced(TMapLayer* Layer) {
  // insert answers false for a layer already in the set.
  if (!FLiveLayers.insert(Layer).second) Fail("a layer was announced twice");
}

void TMapSequence::LayerGoing(TMapLayer* Layer) {
  if (FLiveLayers.erase(Layer) == 0) Fail("a layer went that was not alive");
}

void TMapSequence::ObjectAdded(TMapLayer* Layer) {
  if (!Layer || !FLiveLayers.contains(Layer)) {
    Fail("an object was added to a layer not alive");
    return;
  }
  // The added object is taken to be the layer's last one, as AddObject appends.
  TCustomMapObject* Object = Layer->Last();
  if (Object->Layer() != Layer || Object->Map() != static_cast<TMapHost*>(FMap))
    Fail("an added object has another layer or map than the one it joined");
  if (!FLiveObjects.emplace(Object, Layer).second) Fail("an object was added twice");
}

void TMapSequence::ObjectGoing(TObject* Sender) {
  // Both checks run, so a sender that is not an object is also reported as not alive.
  if (!dynamic_cast<TCustomMapObject*>(Sender)) Fail("OnDeleteObject came without the object");
  if (FLiveObjects.erase(Sender) == 0) Fail("an object went that was not alive");
}

bool TMapSequence::KnownObject(const TObject* Object) const {
  return FLiveObjects.contains(Object);
}

// ---------------------------------------------------------------------------
// Checks

void TMapSequence::Check() {
  CheckLayers();
  CheckObjects();
  CheckLists();
  CheckObservers();
}

void TMapSequence::CheckLayers() {
  const std::vector<TMapLayer*> Listed = Layers();
  // A set smaller than the list means a duplicate; the set must also match the layers the record
  // holds alive.
  const std::set<const TMapLayer*> Distinct(Listed.begin(), Listed.end());
  if (Distinct.size() != Listed.size()) Fail("a layer is listed twice");
  if (Distinct != FLiveLayers) Fail("the layers listed are not the layers alive");
  int Editable = 0;
  for (const TMapLayer* Layer : Listed) {
    if (!FLiveLayers.contains(Layer)) continue;
    if (Layer->Map() != static_cast<TMapHost*>(FMap)) Fail("a layer has another map");
    // No layer may stay pinned once a step has ended.
    if (Layer->Pinned()) Fail("a layer stayed pinned after the step " + Name(Layer));
    if (Layer->Editable()) {
      ++Editable;
      // An editable layer must be visible and selectable, and no more than one may be editable.
      if (!Layer->Visible() || !Layer->Selectable())
        Fail("an editable layer is hidden or unselectable");
    }
  }
  if (Editable > 1) Fail("more than one layer is editable");
}

void TMapSequence::CheckObjects() {
  std::map<const TMapLayer*, int> Expected;
  // Counts the recorded objects per layer; each recorded layer must still be alive.
  for (const auto& [Object, Layer] : FLiveObjects) {
    if (!FLiveLayers.contains(Layer)) Fail("an object outlived its layer");
    ++Expected[Layer];
  }
  for (const TMapLayer* Layer : Layers()) {
    if (!FLiveLayers.contains(Layer)) continue;
    // Looking up a layer without recorded objects adds it with count 0, which is the expected
    // count then.
    if (Layer->GetObjectCount() != Expected[Layer])
      Fail("layer " + Name(Layer) + " holds " + std::to_string(Layer->GetObjectCount()) +
           " objects, the record " + std::to_string(Expected[Layer]));
    for (const auto& Owned : *Layer) {
      const TCustomMapObject* Object = Owned.get();
      const auto Found = FLiveObjects.find(Object);
      if (Found == FLiveObjects.end() || Found->second != Layer)
        Fail("layer " + Name(Layer) + " holds an object the record puts elsewhere");
      if (Object->Layer() != Layer) Fail("an object's layer is not the layer holding it");
      if (Object->Map() != static_cast<TMapHost*>(FMap)) Fail("an object's map is not its layer's");
      if (Object->Pinned()) Fail("an object stayed pinned after the step " + Name(Object));
      if (Object->Destroying()) Fail("a listed object is being destroyed");
    }
  }
}

void TMapSequence::CheckLists() {
  std::set<const TCustomMapObject*> Owned;
  for (const TMapLayer* Layer : Layers())
    for (const auto& Object : *Layer) Owned.insert(Object.get());
  for (const TCustomMapObject* Object : *FMap->Displayed())
    if (!Owned.contains(Object))
      Fail("the displayed list holds an object no layer of the map holds");
  std::set<const TCustomMapObject*> Selected;
  for (const TCustomMapObject* Object : *FMap->Selection()) {
    if (!Owned.contains(Object)) Fail("the selection holds an object no layer of the map holds");
    if (!Selected.insert(Object).second) Fail("the selection holds an object twice");
  }
}

void TMapSequence::CheckObservers() {
  if (!FMap) return;
  std::set<const TMapDataLink*> Alive;
  if (FBookkeeper) Alive.insert(FBookkeeper.get());
  for (const auto& Observer : FObservers)
    if (Observer) Alive.insert(Observer.get());
  std::map<const TMapDataLink*, int> Entries;
  for (const TMapDataLink* Link : *FMap->DataLinks()) {
    // An entry that is neither the bookkeeper nor a walk observer fails and is not counted.
    if (!Alive.contains(Link)) {
      Fail("the observer list holds an observer that is gone");
      continue;
    }
    if (Link->Map() != FMap) Fail("a listed observer has another map");
    ++Entries[Link];
  }
  // Put in directly, an observer may be listed more than once.
  for (const TMapDataLink* Link : Alive) {
    // Each observer pointing at the map needs an entry, and one with entries must point at the
    // map.
    if (Link->Map() == FMap && Entries[Link] == 0) Fail("an observer of the map is not listed");
    if (Link->Map() != FMap && Entries[Link] > 0) Fail("a listed observer has no map");
    if (Link->Map() && Link->Map() != FMap) Fail("an observer has a map that is not the map");
  }
  // The bookkeeper must hold index 0 of the observer list whenever it exists.
  if (FBookkeeper && (FMap->DataLinks()->Count() == 0 ||
                      FMap->DataLinks()->GetMapDataLink(0) != FBookkeeper.get()))
    Fail("the bookkeeper is not the first observer");
}
