/*
 * Tests a layer combo box that is kept in step with a map's layer list. The fixture links a combo
 * to the fixture map and records ItemIndex on each OnChange into Changes, so a test can tell user
 * picks apart from list upkeep. Tests change the layers through TMapLayers and check three things:
 * that each item stands for the layer at its index, that the pick stays with its layer, and that
 * item texts are fixed when the item is made. Other tests cover mouse and key picks, handler
 * errors, observers that change the list mid-notification, and either side being destroyed first.
 */
#include "LayersComboBox.h"
#include "ExpectedErrors.h"
#include "MapFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QSignalSpy>
#include <QtTest/QTest>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

class LayersComboBoxTest : public TMapTest {
protected:
  LayersComboBoxTest() : Combo(new TLayersComboBox(Window.get())) {
    Combo->setGeometry(0, 200, 200, 24);
    Combo->SetMap(Map);
    // Only OnChange appends to Changes, so list upkeep that does not raise OnChange leaves it
    // empty.
    Combo->SetOnChange([this](TObject*) { Changes.push_back(Combo->ItemIndex()); });
  }

  TMapLayer* Add(const std::string& Name) { return Map->Layers()->Add("", Name); }
  TMapLayers& Layers() { return *Map->Layers(); }

  std::vector<std::string> Items() const {
    std::vector<std::string> Texts;
    for (int Index = 0; Index < Combo->ItemCount(); ++Index)
      Texts.push_back(Combo->ItemText(Index).toStdString());
    return Texts;
  }

  // Every item stands for the layer at its index, whatever its text says.
  void ExpectItemsAreTheLayers() const {
    ASSERT_EQ(Combo->ItemCount(), Map->Layers()->Count());
    for (int Index = 0; Index < Combo->ItemCount(); ++Index)
      EXPECT_EQ(Combo->ItemLayer(Index), Map->Layers()->GetLayer(Index)) << "item " << Index;
  }

  // The user opens the list and clicks the item at Row.
  void ClickItem(int Row) {
    // Opens the popup and clicks the centre of the row's visual rect on the list viewport, as a
    // user would.
    Combo->showPopup();
    QAbstractItemView* List = Combo->view();
    const QPoint At = List->visualRect(List->model()->index(Row, 0)).center();
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, At);
  }

  TLayersComboBox* Combo; // owned by Window
  std::vector<int> Changes;
};

TEST_F(LayersComboBoxTest, ItemsFollowTheLayersThroughEveryChange) {
  TMapLayer* A = Add("A");
  TMapLayer* B = Add("B");
  Add("C");
  EXPECT_THAT(Items(), ElementsAre("A", "B", "C"));
  TMapLayer* D = Layers().Insert("", 1);
  D->SetName("D");
  // Insert adds the layer before SetName runs, and an item's text is fixed when it is made, so the
  // item shows an empty name.
  EXPECT_THAT(Items(), ElementsAre("A", "", "B", "C")) << "inserted at its layer's index, "
                                                          "with the name it had then";
  ExpectItemsAreTheLayers();
  Layers().Move(0, 3);
  ExpectItemsAreTheLayers();
  Layers().Move(3, 1);
  ExpectItemsAreTheLayers();
  Layers().Exchange(0, 3);
  ExpectItemsAreTheLayers();
  Layers().Exchange(2, 1);
  ExpectItemsAreTheLayers();
  Layers().Delete(Layers().IndexOf(B));
  ExpectItemsAreTheLayers();
  A->SetName("renamed");
  // Moving "A" to index 0 brings its item to row 0, where it must still read "A" after the rename.
  Layers().Move(Layers().IndexOf(A), 0);
  EXPECT_EQ(Combo->ItemText(0).toStdString(), "A") << "an item keeps the name it was made with";
  Layers().Clear();
  EXPECT_EQ(Combo->ItemCount(), 0);
  EXPECT_TRUE(Changes.empty()) << "items that follow the layers are no pick of the user";
}

TEST_F(LayersComboBoxTest, NeverPicksOnItsOwn) {
  QSignalSpy Picks(Combo, &QComboBox::currentIndexChanged);
  Add("A");
  Add("B");
  EXPECT_EQ(Combo->ItemIndex(), -1) << "Qt would pick the first item added";
  EXPECT_EQ(Combo->GetCurrentLayer(), nullptr);
  EXPECT_EQ(Picks.count(), 0);
  Combo->SetItemIndex(0);
  Layers().Delete(0);
  EXPECT_EQ(Combo->ItemIndex(), -1) << "Qt would pick the neighbour of a removed item";
  EXPECT_EQ(Combo->GetCurrentLayer(), nullptr);
  EXPECT_EQ(Combo->currentText(), "");
  EXPECT_EQ(Picks.count(), 2) << "the host's pick, then the pick lost with its layer";
  EXPECT_TRUE(Changes.empty());
}

// A move or an exchange carries the pick with its layer, in every direction
// and whether the picked layer is the one moved or one shifted by it.
TEST_F(LayersComboBoxTest, PickStaysWithItsLayer) {
  // Each case starts from A to E, picks one layer and applies one change; for example, in "shifted
  // by a move" C is picked at 2, Move(0,4) shifts it to 1, and the pick must follow.
  struct TCase {
    const char* Name;
    int Picked;
    void (*Change)(TMapLayers&);
  } Cases[] = {
      {"moved down", 1, [](TMapLayers& L) { L.Move(1, 4); }},
      {"moved up", 3, [](TMapLayers& L) { L.Move(3, 0); }},
      {"shifted by a move", 2, [](TMapLayers& L) { L.Move(0, 4); }},
      {"exchanged", 0, [](TMapLayers& L) { L.Exchange(0, 4); }},
      {"exchanged back", 3, [](TMapLayers& L) { L.Exchange(3, 1); }},
      {"beside an exchange", 2, [](TMapLayers& L) { L.Exchange(1, 3); }},
      {"another deleted", 3, [](TMapLayers& L) { L.Delete(0); }},
      {"another inserted", 3, [](TMapLayers& L) { L.Insert("", 0); }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Layers().Clear();
    for (const char* Name : {"A", "B", "C", "D", "E"}) Add(Name);
    Combo->SetItemIndex(Case.Picked);
    TMapLayer* Picked = Layers().GetLayer(Case.Picked);
    Case.Change(Layers());
    ExpectItemsAreTheLayers();
    EXPECT_EQ(Combo->GetCurrentLayer(), Picked);
    EXPECT_EQ(Combo->currentText().toStdString(), Picked->Name());
  }
}

TEST_F(LayersComboBoxTest, UserPicksWithTheMouseAndTheKeys) {
  TMapLayer* A = Add("A");
  TMapLayer* B = Add("B");
  Add("C");
  ClickItem(1);
  EXPECT_EQ(Combo->GetCurrentLayer(), B);
  EXPECT_THAT(Changes, ElementsAre(1));
  // B moves to index 2 and C to 1; the pick follows B, so Key_Up from 2 lands on index 1, "C", and
  // Changes records 1 again.
  Layers().Move(1, 2);
  Combo->setFocus();
  QTest::keyClick(Combo, Qt::Key_Up);
  EXPECT_EQ(Combo->ItemText(Combo->ItemIndex()).toStdString(), "C");
  QTest::keyClick(Combo, Qt::Key_Home);
  EXPECT_EQ(Combo->GetCurrentLayer(), A);
  EXPECT_THAT(Changes, ElementsAre(1, 1, 0));
}

// The layers change while the user has the list open: the row clicked is
// the layer shown on it.
TEST_F(LayersComboBoxTest, ListOpenWhileTheLayersChange) {
  Add("A");
  Add("B");
  TMapLayer* C = Add("C");
  Combo->showPopup();
  // With the popup open, C,A,B becomes C,A after the delete, so row 0 of the open list must be C.
  Layers().Move(2, 0);
  Layers().Delete(2);
  ExpectItemsAreTheLayers();
  ClickItem(0);
  EXPECT_EQ(Combo->GetCurrentLayer(), C);
  EXPECT_EQ(Combo->currentText(), "C");
  EXPECT_THAT(Changes, ElementsAre(0));
}

TEST_F(LayersComboBoxTest, HandlerErrorsGoToTheApplication) {
  Add("A");
  // The thrown error is expected to go to the application's error handling, where TExpectedErrors
  // sees it; it must not come out of keyClick.
  Combo->SetOnChange([](TObject*) { throw EInvalidOperation("refused by the host"); });
  TExpectedErrors Errors;
  Combo->setFocus();
  QTest::keyClick(Combo, Qt::Key_Down);
  EXPECT_THAT(Errors.Messages(), ElementsAre("refused by the host"));
}

TEST_F(LayersComboBoxTest, ListsTheLayersAMapAlreadyHas) {
  auto* Other = new TLumara(Window.get());
  Other->Layers()->Add("", "X");
  Other->Layers()->Add("", "Y");
  Combo->SetMap(Other);
  EXPECT_THAT(Items(), ElementsAre("X", "Y"));
  EXPECT_EQ(Map->DataLinks()->IndexOf(Combo->DataLink()), -1) << "it left the first map";
  Add("not shown");
  // Only the insert into Other shows up, making three items; the Add to the first map is not
  // heard.
  Other->Layers()->Insert("", 1)->SetName("Z");
  EXPECT_EQ(Items().size(), 3U);
  Combo->SetMap(nullptr);
  EXPECT_EQ(Combo->Map(), Other) << "no map is no change";
}

TEST_F(LayersComboBoxTest, DeletionsThatDoNotHappen) {
  Add("A");
  TMapLayer* B = Add("B");
  // A refused delete keeps both layers, so both items must stay.
  Map->SetOnBeforeDelLayer([](TLumara*, TMapLayer*, bool, bool& Allow) { Allow = false; });
  Layers().Delete(1);
  EXPECT_THAT(Items(), ElementsAre("A", "B"));
  Map->SetOnBeforeDelLayer({});
  // A layer handed out of the map without a word is never answered as the
  // pick, and the next notification drops its item.
  Combo->SetItemIndex(1);
  // SetLayer hands B out without a notification; GetCurrentLayer must not return it, and the next
  // notification from Add must drop the stale pick.
  std::unique_ptr<TMapLayer> Out = Layers().SetLayer(1, std::make_unique<TMapLayer>());
  EXPECT_EQ(Out.get(), B);
  EXPECT_EQ(Combo->GetCurrentLayer(), nullptr);
  Add("C");
  ExpectItemsAreTheLayers();
  EXPECT_EQ(Combo->ItemIndex(), -1);
}

// Another observer adds a layer in the middle of clearing the list.
TEST_F(LayersComboBoxTest, ClearWhileAnObserverAddsALayer) {
  Add("A");
  Add("B");
  struct TAddingLink : TMapDataLink {
    bool Added = false;
    void MapEvent(TMapDataLinkEvent Event, TObject*, int) override {
      // std::exchange returns the old value and sets Added, so only the first delete during Clear
      // adds "late".
      if (Event == mdlAfterDelLayer && !std::exchange(Added, true))
        Map()->Layers()->Add("", "late");
    }
  } Adding;
  Adding.SetMap(Map);
  Combo->SetItemIndex(0);
  Layers().Clear();
  EXPECT_THAT(Items(), ElementsAre("late"));
  ExpectItemsAreTheLayers();
  EXPECT_EQ(Combo->ItemIndex(), -1);
}

TEST_F(LayersComboBoxTest, AnAddedLayerThatIsNoLayerIsRefused) {
  Add("A");
  // Sends an add notification whose object is the map itself, not a layer; the combo must throw
  // EInvalidCast and add no item.
  EXPECT_THROW(Map->DataLinks()->TraceMapEvent(mdlAfterAddLayer, Map), EInvalidCast);
  EXPECT_THAT(Items(), ElementsAre("A"));
}

TEST_F(LayersComboBoxTest, ControlDestroyedBeforeItsMap) {
  Add("A");
  const int Links = Map->DataLinks()->Count();
  delete Combo;
  // Deleting the combo must remove its data link, so the map changes that follow reach no freed
  // control.
  EXPECT_EQ(Map->DataLinks()->Count(), Links - 1);
  Add("B");
  Layers().Move(0, 1);
  Layers().Clear();
}

TEST_F(LayersComboBoxTest, MapDestroyedBeforeItsControl) {
  Add("A");
  Add("B");
  Combo->SetItemIndex(1);
  // Survivor has no parent; the unique_ptr deletes it at the end of the test, after the map is
  // gone.
  auto Survivor = std::make_unique<TLayersComboBox>();
  Survivor->SetMap(Map);
  delete Map;
  for (TLayersComboBox* Control : {Combo, Survivor.get()}) {
    EXPECT_EQ(Control->Map(), nullptr);
    EXPECT_EQ(Control->ItemCount(), 0);
    EXPECT_EQ(Control->ItemIndex(), -1);
    EXPECT_EQ(Control->GetCurrentLayer(), nullptr);
    // grab forces a paint, which must work with no map.
    EXPECT_FALSE(Control->grab().isNull());
  }
}

TEST_F(LayersComboBoxTest, WindowTornDownWithBoth) {
  Add("A");
  Combo->SetItemIndex(0);
  auto* Late = new TLayersComboBox(Window.get()); // created after the map: destroyed after it
  Late->SetMap(Map);
  // Resetting the window deletes the map and both combos; the test passes if no combo uses the map
  // after it is gone.
  Window.reset();
}

} // namespace
