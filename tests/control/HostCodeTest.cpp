// What a host's handlers and observers may do while the map tells them of a
// change: raise, or add and delete layers, objects and selections. The map
// keeps only live things in its lists whatever they do; the sanitizer run
// catches any use of what is gone.
#include "Errors.h"
#include "ExpectedErrors.h"
#include "MapFixture.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// An observer that runs a piece of host code on one kind of notification.
class TActingLink : public TMapDataLink {
public:
  TActingLink(TMapDataLinkEvent On, std::function<void()> Act) : FOn(On), FAct(std::move(Act)) {}
  void MapEvent(TMapDataLinkEvent Event, TObject* Sender, int Info) override {
    TMapDataLink::MapEvent(Event, Sender, Info);
    if (Event == FOn && FAct) FAct();
  }

private:
  TMapDataLinkEvent FOn;
  std::function<void()> FAct;
};

class HostCodeTest : public TMapTest {
protected:
  TMapLayer& NewLayer(const std::string& Name = "") { return *Map->Layers()->Add("", Name); }
};

TEST_F(HostCodeTest, RaisingWhileASelectedObjectIsDeletedLeavesNoTraceOfIt) {
  // The host's event and an observer are two ways to raise at the same moment.
  for (const bool FromObserver : {false, true}) {
    SCOPED_TRACE(FromObserver ? "observer" : "host event");
    TMapLayer& Layer = NewLayer();
    TSymbol& Town = AddSymbol(Layer, 0, 0);
    AddSymbol(Layer, 50, 0);
    TActingLink Raiser(mdlDelSelection, [] { throw Exception("observer refuses"); });
    if (FromObserver)
      Raiser.SetMap(Map);
    else
      Map->SetOnDelSelection([](TLumara*, TCustomMapObject*) { throw Exception("host refuses"); });
    Map->Paint();
    Map->Selection()->Add(&Town, false);
    TExpectedErrors Errors;
    Layer.DeleteObject(0);
    EXPECT_EQ(Errors.Messages(),
              std::vector<std::string>{FromObserver ? "observer refuses" : "host refuses"});
    EXPECT_EQ(Map->Selection()->Count(), 0);
    EXPECT_EQ(Map->Displayed()->Count(), 1) << "only the other town is still listed";
    Map->SetOnDelSelection(nullptr);
    Map->SelectObjectAt(0, 0, true);
    EXPECT_EQ(Map->Selection()->Count(), 0);
    Map->Layers()->Clear();
  }
}

TEST_F(HostCodeTest, RaisingBeforeALayerIsDestroyedIsReportedNotFatal) {
  TMapLayer& Layer = NewLayer("doomed");
  AddSymbol(Layer, 0, 0);
  Map->SetOnBeforeDelLayer([](TLumara*, TMapLayer*, bool ConfirmDelete, bool&) {
    if (!ConfirmDelete) throw Exception("too late to refuse");
  });
  TExpectedErrors Errors;
  Map->Layers()->Delete(0);
  EXPECT_EQ(Errors.Count(), 1) << "the layer's destruction reports what it cannot raise";
  EXPECT_EQ(Map->Layers()->Count(), 0);
  EXPECT_EQ(Map->Displayed()->Count(), 0);
}

TEST_F(HostCodeTest, ObserversMayChangeTheLayerListWhileAFlagWalksIt) {
  for (int Index = 0; Index < 3; ++Index) NewLayer(std::to_string(Index));
  Map->Layers()->GetLayer(0)->SetEditable(true);
  int Calls = 0;
  // Adding many layers moves the list in memory; deleting shifts the rest.
  TActingLink Meddler(mdlLayerEditableChanged, [&] {
    if (++Calls > 1) return;
    for (int Index = 0; Index < 40; ++Index) NewLayer("added");
    Map->Layers()->Delete(2);
  });
  Meddler.SetMap(Map);
  Map->Layers()->GetLayer(1)->SetEditable(true);
  int Editable = 0;
  for (const TMapLayer& Layer : *Map->Layers()) Editable += Layer.Editable() ? 1 : 0;
  EXPECT_EQ(Editable, 1);
  EXPECT_TRUE(Map->Layers()->GetLayer(1)->Editable());
  EXPECT_EQ(Map->Layers()->Count(), 42);
}

TEST_F(HostCodeTest, LayersAndObjectsTakenOutOfTheMapHaveNoMap) {
  TMapLayer& Layer = NewLayer("kept");
  TSymbol& Town = AddSymbol(Layer, 0, 0);
  Map->Paint();
  ASSERT_EQ(Layer.RemoveObject(&Town), 0);
  std::unique_ptr<TCustomMapObject> Taken(&Town);
  EXPECT_EQ(Taken->Map(), nullptr);
  EXPECT_EQ(Taken->Layer(), nullptr);
  EXPECT_EQ(Map->Displayed()->Count(), 0) << "the map no longer lists it";

  std::unique_ptr<TMapLayer> HandedBack = Map->Layers()->SetLayer(0, std::make_unique<TMapLayer>());
  EXPECT_EQ(HandedBack.get(), &Layer);
  EXPECT_EQ(HandedBack->Map(), nullptr);
  EXPECT_EQ(Map->Layers()->GetLayer(0)->Map(), static_cast<TMapHost*>(Map));
  AddSymbol(*HandedBack, 1, 1);

  LogEvents();
  TRecordingLink Link(Log);
  Link.SetMap(Map);
  Taken.reset();
  HandedBack->DeleteObject(0);
  EXPECT_TRUE(Log.Take().empty()) << "the map hears nothing of things outside it";
  Window.reset(); // the map goes first; destroying the rest must not reach it
  AddSymbol(*HandedBack, 2, 2);
  HandedBack.reset();
}

TEST_F(HostCodeTest, ClearingTheSelectionRemovesWhatWasSelectedOnceEach) {
  TMapLayer& Layer = NewLayer();
  TSymbol& First = AddSymbol(Layer, 0, 0);
  First.SetTag(1);
  TSymbol& Second = AddSymbol(Layer, 10, 0);
  Second.SetTag(2);
  Map->Selection()->Add(&First, false);
  Map->Selection()->Add(&Second, false);
  LogEvents();
  Map->SetOnUpdate(nullptr);
  // A handler that selects again would keep a "while not empty" loop going.
  Map->SetOnDelSelection([&](TLumara*, TCustomMapObject* Object) {
    Log.Add("OnDelSelection " + NameOf(Object));
    Map->Selection()->Add(Object, false);
  });
  Map->Selection()->Clear();
  EXPECT_THAT(Log.Take(), ElementsAre("OnDelSelection #2", "OnAddSelection #2", "OnDelSelection #1",
                                      "OnAddSelection #1"));
  EXPECT_EQ(Map->Selection()->Count(), 0) << "the selection ends empty";
}

TEST_F(HostCodeTest, ALinkListedTwiceLeavesEveryEntryWhenItGoes) {
  TEventLog Events;
  auto Twice = std::make_unique<TRecordingLink>(Events);
  Twice->SetMap(Map);
  Map->DataLinks()->Add(Twice.get());
  auto Direct = std::make_unique<TRecordingLink>(Events, "direct ");
  Map->DataLinks()->Add(Direct.get());
  EXPECT_EQ(Direct->Map(), Map) << "a link added to the list belongs to its map";
  EXPECT_EQ(Map->DataLinks()->Count(), 3);
  Twice.reset();
  Direct.reset();
  EXPECT_EQ(Map->DataLinks()->Count(), 0);
  NewLayer();
  EXPECT_TRUE(Events.Lines.empty());
}

TEST_F(HostCodeTest, AStopProgressErrorReachesTheCallerOfALoad) {
  Map->SetOnStopProgress([](TObject*) { throw EInvalidOperation("progress display is gone"); });
  TMapLayer& Layer = NewLayer();
  const auto ErrorOfLoading = [&](const std::string& Name) -> std::string {
    try {
      Layer.LoadFromFile(std::string(LUMARA_TEST_DATA) + "/import/mif/" + Name, Name);
    } catch (const Exception& Error) {
      return Error.Message();
    }
    return "no error";
  };
  EXPECT_EQ(ErrorOfLoading("worked_example.mif"), "progress display is gone");
  // With an error of its own in flight, the load's error is the one that
  // comes out, and the stop routine's goes to the application.
  TExpectedErrors Errors;
  EXPECT_THAT(ErrorOfLoading("bad_coordinate.mif"), ::testing::HasSubstr("bad_coordinate.mif"));
  EXPECT_EQ(Errors.Messages(), std::vector<std::string>{"progress display is gone"});
}

} // namespace
