#pragma once
// Long random walks through the public operations of one map control: layers
// are added, inserted, deleted, moved, exchanged and cleared, objects added,
// moved between layers and deleted, the selection changed by point, by
// rectangle and directly, layer switches flipped, the map painted, observers
// attached and destroyed, and the map itself destroyed and made again.
// Meanwhile the host's handlers and the observers raise the library's errors
// or change layers, objects and the selection themselves, within a recursion
// budget. After every step the walk checks that the map holds only what is
// alive and agrees with its own record of what should be there.
//
// The decisions come from a choice source: a seeded generator for the unit
// test, the fuzzer's input bytes for the fuzz target.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

class QWidget;
class TLumara;
class TMapLayer;
class TCustomMapObject;
class TObject;
class TSequenceLink;

// Where the walk takes its decisions from.
class TChoiceSource {
public:
  virtual ~TChoiceSource() = default;
  // A number in 0 .. Count - 1 (Count >= 1); 0 once the source has run dry.
  virtual int Pick(int Count) = 0;
  [[nodiscard]] virtual bool Exhausted() const = 0;
  bool Chance(int Percent) { return Pick(100) < Percent; }
};

// The same choices for the same seed, on every platform (no distribution
// objects, whose results the standard leaves to the implementation).
class TSeededChoices final : public TChoiceSource {
public:
  explicit TSeededChoices(std::uint64_t Seed) : FEngine(Seed) {}
  int Pick(int Count) override;
  [[nodiscard]] bool Exhausted() const override { return false; }

private:
  std::mt19937_64 FEngine;
};

// Choices read from a byte string, one byte per choice (two for choices
// among more than 256); dry at the end of the bytes.
class TByteChoices final : public TChoiceSource {
public:
  TByteChoices(const std::uint8_t* Data, std::size_t Size) : FData(Data), FSize(Size) {}
  int Pick(int Count) override;
  [[nodiscard]] bool Exhausted() const override { return FPosition >= FSize; }

private:
  const std::uint8_t* FData; // not owned
  std::size_t FSize;
  std::size_t FPosition = 0;
};

struct TSequenceStats {
  int Steps = 0;
  int Maps = 0;           // maps made
  int Observers = 0;      // observers made
  int HandlerActions = 0; // operations run from inside handlers and observers
  int Raised = 0;         // errors raised by handlers and observers on purpose
  int RaisedAtStep = 0;   // of those, the ones that reached the step
  int Refused = 0;        // operations refused because their target was in use
  int ListErrors = 0;     // index errors for indices passed out of range on purpose
  int Vetoes = 0;         // layer deletions a handler forbade
  int ApplicationErrors = 0;
  int Paints = 0;
};

class TMapSequence {
public:
  // Installs a counting error handler on the application until destruction.
  explicit TMapSequence(TChoiceSource& Choices);
  ~TMapSequence();
  TMapSequence(const TMapSequence&) = delete;
  TMapSequence& operator=(const TMapSequence&) = delete;

  // Runs up to Steps steps (fewer when the choices run dry or a check
  // fails), then destroys the map and the observers in a random order.
  void Run(int Steps);

  // What the checks found; empty when the walk held up. Each entry ends with
  // the operations that led to it.
  [[nodiscard]] const std::vector<std::string>& Failures() const { return FFailures; }
  [[nodiscard]] const TSequenceStats& Stats() const { return FStats; }
  [[nodiscard]] const std::set<std::string>& Refusals() const { return FRefusals; }

private:
  friend class TSequenceLink;
  enum class TContext { Step, Handler };

  // The map's life.
  void MakeMap();
  void DestroyMap();
  void InstallHandlers();
  void TearDown();

  // One operation chosen from those allowed in Context; what the library
  // refuses is caught by the step, not here.
  void Act(TContext Context);
  void Step();

  // Operations.
  void AddLayer();
  void InsertLayer();
  void DeleteLayer();
  void MoveLayer();
  void ExchangeLayer();
  void ClearLayers();
  void AddObject();
  void DeleteObject();
  void DeleteObjects();
  void MoveObject();
  void SelectAt();
  using TObjectSet = std::set<const TCustomMapObject*>;
  [[nodiscard]] TObjectSet SelectedSet() const;
  [[nodiscard]] std::vector<const TCustomMapObject*> Candidates(bool Clearing) const;
  [[nodiscard]] std::string Names(const TObjectSet& Objects) const;
  // The selection a pick should leave, when no handler interferes.
  [[nodiscard]] std::optional<TObjectSet> ExpectedPick(double X, double Y, bool Clear) const;
  [[nodiscard]] std::optional<TObjectSet> ExpectedPickAll(double X, double Y, bool Clear) const;
  void SelectAllAt();
  void SelectInRect();
  void SelectObject();
  void UnselectObject();
  void ClearSelection();
  void SwitchLayer();
  void Paint();
  void ChangeView();
  void NormalView();
  void AttachObserver();
  void DestroyObserver();
  void ReattachObserver();
  void ToggleUpdate();
  void HandAwayLayer();
  void HandAway(int Index);
  void ChangeSelectionList();
  void ChangeObserverList();
  std::unique_ptr<TCustomMapObject> MakeObject();
  std::unique_ptr<TCustomMapObject> MakeShape(int Kind);

  // Handlers and observers: record, then maybe raise or act.
  void React(const char* Where, TObject* Subject = nullptr);
  // Operations on what a handler or observer was told of.
  void ActOn(TObject* Subject);
  void ActOnLayer(TMapLayer& Layer);
  void ActOnObject(TCustomMapObject& Object);
  // Reads a layer or object sender, so that one already freed shows up.
  void Touch(const TObject* Subject);
  void CheckForgotten(const TObject* Sender, const char* Where);
  // Sorts an error caught at Where: raised on purpose, refused, or a fault.
  void Sort(const std::exception_ptr& Error, const char* Where);
  void NotDuringDestruction(const char* Where);
  void Fail(const std::string& What);

  // Bookkeeping of what is alive.
  void LayerAnnounced(TMapLayer* Layer);
  void LayerGoing(TMapLayer* Layer);
  void ObjectAdded(TMapLayer* Layer);
  void ObjectGoing(TObject* Sender);
  [[nodiscard]] bool KnownObject(const TObject* Object) const;

  // Checks after each step.
  void Check();
  void CheckLayers();
  void CheckObjects();
  void CheckLists();
  void CheckObservers();

  // Choices.
  int Pick(int Count) { return FChoices.Pick(Count); }
  bool Chance(int Percent) { return FChoices.Chance(Percent); }
  double Coordinate(int Range);
  [[nodiscard]] std::vector<TMapLayer*> Layers() const;
  TMapLayer* PickLayer();
  TCustomMapObject* PickObject();
  void PickPoint(double& X, double& Y);
  void Note(std::string What);

  TChoiceSource& FChoices;
  std::unique_ptr<QWidget> FWindow;
  TLumara* FMap = nullptr; // owned by FWindow, or by nobody once deleted
  // First in the map's observer list, so it learns of every object added.
  std::unique_ptr<TSequenceLink> FBookkeeper;
  std::vector<std::unique_ptr<TSequenceLink>> FObservers;
  std::vector<std::unique_ptr<TMapLayer>> FDetached; // handed away by the layer list
  std::set<const TMapLayer*> FLiveLayers;
  std::map<const TObject*, const TMapLayer*> FLiveObjects; // object -> its layer
  std::function<void(TObject*, const std::exception_ptr&)> FPreviousOnException;

  int FDepth = 0;        // handlers running inside each other
  int FBudget = 0;       // operations handlers may still run in this step
  int FInterference = 0; // counts handlers that acted, raised or vetoed
  int FPainting = 0;     // paints of the walk under way
  bool FDestroying = false;
  long FTouched = 0; // what Touch read, so that reading is not optimised away
  int FNextTag = 1;
  std::deque<std::string> FTrail; // the latest operations, for failure reports
  std::vector<std::string> FFailures;
  std::set<std::string> FRefusals; // the library's refusal messages seen
  TSequenceStats FStats;
};
