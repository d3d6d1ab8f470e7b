// The layer list driven with real mouse and key events against a real map.

#include "LayerCtrl.h"
#include "../control/PointerEvents.h"
#include "ExpectedErrors.h"
#include "MapFixture.h"

#include <QAbstractItemModel>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Integer midpoint, truncated; for example Left 0 and Right 15 give x 7. Tests click or press at
// this point to hit a cell.
QPoint CenterOf(const TRect& Rect) {
  return {(Rect.Left + Rect.Right) / 2, (Rect.Top + Rect.Bottom) / 2};
}

// TRect keeps Right and Bottom as edges, so width is Right minus Left; for example Left 0 and
// Right 240 give width 240.
QRect QRectOf(const TRect& Rect) {
  return {Rect.Left, Rect.Top, Rect.Right - Rect.Left, Rect.Bottom - Rect.Top};
}

// Records the regions the viewport is asked to paint.
class TPaintRecorder : public QObject {
public:
  // Union of every paint region seen while the filter is installed.
  QRegion Painted;
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::Paint) Painted += static_cast<QPaintEvent*>(Event)->region();
    // Returning false lets the paint still reach the viewport, so the recorder only watches.
    return false;
  }
};

// sendEvent delivers both events at once, so their effects can be checked on return without
// running the event loop; no modifiers are held.
void PressKey(QWidget& Widget, int Key) {
  QKeyEvent Down(QEvent::KeyPress, Key, Qt::NoModifier);
  QCoreApplication::sendEvent(&Widget, &Down);
  QKeyEvent Up(QEvent::KeyRelease, Key, Qt::NoModifier);
  QCoreApplication::sendEvent(&Widget, &Up);
}

class LayerCtrlTest : public TMapTest {
protected:
  // The window is the parent, so it deletes the control; the geometry puts the list below y 200 at
  // 240 by 200 pixels.
  LayerCtrlTest() : Control(new TLayerControl(Window.get())) {
    Control->setGeometry(0, 200, 240, 200);
  }

  TMapLayer* AddLayer(const std::string& Name) { return Map->Layers()->Add("", Name); }
  void AddLayers(std::initializer_list<const char*> Names) {
    for (const char* Name : Names) AddLayer(Name);
  }

  // The layer names in map order and as the rows show them.
  std::vector<std::string> LayerNames() const {
    std::vector<std::string> Names;
    for (const TMapLayer& Layer : *Map->Layers()) Names.push_back(Layer.Name());
    return Names;
  }
  std::vector<std::string> RowNames() const {
    std::vector<std::string> Names;
    // Rows are compared by the accessible text they present, not by layer pointers, so a stale or
    // wrong row shows up as a wrong name.
    const QAbstractItemModel& Rows = *Control->model();
    for (int Row = 0; Row < Rows.rowCount(); ++Row)
      Names.push_back(
          Rows.data(Rows.index(Row, 0), Qt::AccessibleTextRole).toString().toStdString());
    return Names;
  }
  void ExpectRowsMatchLayers() {
    // Count and names are checked together, so an extra, missing or out-of-order row fails.
    EXPECT_EQ(Control->Count(), Map->Layers()->Count());
    EXPECT_EQ(RowNames(), LayerNames());
  }

  QWidget& View() { return *Control->viewport(); }
  void ShowAndSettle() {
    Window->resize(400, 420);
    Window->show();
    // Grabs and pointer events need a laid-out, exposed viewport; this ASSERT only returns from
    // the helper, not from the test.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    QCoreApplication::processEvents();
  }
  // Converting to RGB32 lets cells compare pixel for pixel with the images GlyphOnBackground
  // builds in the same format.
  QImage Grab() { return View().grab().toImage().convertToFormat(QImage::Format_RGB32); }
  // What a glyph looks like on the control's background.
  QImage GlyphOnBackground(int Index) {
    // A 16 by 13 image matches each glyph's size; filling with Base first fills the glyph's
    // transparent margin the way the control's background does.
    QImage Expected(16, 13, QImage::Format_RGB32);
    Expected.fill(Control->palette().color(QPalette::Base));
    QPainter Painter(&Expected);
    Painter.drawImage(0, 0, Control->GetIndicators(Index));
    return Expected;
  }
  QImage Cell(const QImage& Picture, const TRect& Rect) {
    // Crops a glyph-sized block from the rect's top-left corner, the same size as
    // GlyphOnBackground's image.
    return Picture.copy(Rect.Left, Rect.Top, 16, 13);
  }

  // Raw pointer; a test that deletes the control early sets it to null.
  TLayerControl* Control; // owned by Window
};

TEST_F(LayerCtrlTest, AFreshControlShowsNothingWithItsDefaults) {
  EXPECT_EQ(Control->Count(), 0);
  EXPECT_EQ(Control->Map(), nullptr);
  EXPECT_TRUE(Control->Glyphs());
  EXPECT_TRUE(Control->DrawHorzLines());
  EXPECT_FALSE(Control->DrawVertLines());
  EXPECT_EQ(Control->ItemHeight(), 15);
  EXPECT_EQ(Control->GetCurrentLayer(), nullptr);
  EXPECT_EQ(Control->CurIndex(), -1);
  // Without a map, clicks and keys do nothing.
  Pointer::Click(View(), QPoint(10, 5));
  PressKey(*Control, Qt::Key_Delete);
}

TEST_F(LayerCtrlTest, RowsFollowEveryChangeOfTheLayerList) {
  AddLayers({"a", "b", "c"});
  // The layers exist before SetMap, so the rows can only come from SetMap reading the current
  // list, not from later notifications.
  Control->SetMap(Map);
  ExpectRowsMatchLayers(); // a map that already has layers is listed
  ASSERT_EQ(Control->Count(), 3);
  // Row 1 is "b"; the insert at 0 shifts it to index 2, and the selection must move with it.
  Control->SetItemIndex(1);
  AddLayer("d");
  ExpectRowsMatchLayers();
  Map->Layers()->Insert("", 0);
  ExpectRowsMatchLayers();
  EXPECT_EQ(Control->GetCurrentLayer()->Name(), "b") << "the selection follows its layer";
  Map->Layers()->Move(0, 3);
  ExpectRowsMatchLayers();
  Map->Layers()->Exchange(0, 2);
  ExpectRowsMatchLayers();
  Map->Layers()->Delete(1);
  ExpectRowsMatchLayers();
  // Deleting the selected layer leaves no row selected.
  Control->SetItemIndex(0);
  Map->Layers()->Delete(0);
  ExpectRowsMatchLayers();
  EXPECT_EQ(Control->ItemIndex(), -1);
  EXPECT_EQ(Control->GetCurrentLayer(), nullptr);
  Map->Layers()->Clear();
  ExpectRowsMatchLayers();
  EXPECT_EQ(Control->Count(), 0);
}

TEST_F(LayerCtrlTest, ObserversThatChangeTheListMidNotificationLeaveRowsInStep) {
  // An observer ahead of the control adds a layer whenever one is deleted.
  struct TRefill : TMapDataLink {
    void MapEvent(TMapDataLinkEvent Event, TObject*, int) override {
      // Refills only when fewer than two layers remain; for example, deleting "a" from "a","b"
      // leaves one layer and adds "refill".
      if (Event == mdlAfterDelLayer && Map()->Layers()->Count() < 2)
        Map()->Layers()->Add("", "refill");
    }
  } Refill;
  // Refill is linked before the control, so it hears each delete first and adds a layer while the
  // same notification is still being delivered to the control.
  Refill.SetMap(Map);
  Control->SetMap(Map);
  AddLayers({"a", "b"});
  Map->Layers()->Delete(0);
  ExpectRowsMatchLayers();
  Map->Layers()->Clear();
  ExpectRowsMatchLayers();
}

TEST_F(LayerCtrlTest, AReplacedLayerIsNeitherPaintedNorItsRowTouched) {
  AddLayers({"a", "b"});
  Control->SetMap(Map);
  ShowAndSettle();
  // SetLayer puts a fresh layer at index 1 and returns ownership of the old "b", with nothing
  // expected to tell the control.
  std::unique_ptr<TMapLayer> Old = Map->Layers()->SetLayer(1, std::make_unique<TMapLayer>());
  Map->Layers()->GetLayer(1)->SetName("new");
  // This change to the detached layer must not make the control paint it or reach it through row
  // 1.
  Old->SetVisible(false); // no longer in the map: nobody hears of it
  QCoreApplication::processEvents();
  // The row shows the layer now at its index, and a click toggles that one.
  Pointer::Click(View(), CenterOf(Control->GetVisibleRect(1)));
  EXPECT_FALSE(Map->Layers()->GetLayer(1)->Visible());
  // A later notification must leave the rows matching the map again.
  AddLayer("c");
  ExpectRowsMatchLayers();
}

// One clicked cell and all four flags expected on the layer afterwards, so side effects on the
// other flags are checked too.
struct TIndicatorCase {
  const char* Name;
  int Cell; // 0 visible, 1 selectable, 2 editable, 3 automatic labels
  bool StartEditable;
  bool Visible, Selectable, Editable, AutoLabel; // after the click
};

class IndicatorClick : public LayerCtrlTest,
                       public ::testing::WithParamInterface<TIndicatorCase> {};

TEST_P(IndicatorClick, TogglesItsFlagThroughTheLayerAndRepaintsOnlyThatRow) {
  const TIndicatorCase& Case = GetParam();
  AddLayers({"a", "b", "c"});
  Control->SetMap(Map);
  TMapLayer* Layer = Map->Layers()->GetLayer(1);
  if (Case.StartEditable) Layer->SetEditable(true);
  ShowAndSettle();
  // Focus and selection are set and their repaints flushed before recording, so only the click's
  // repaint is counted.
  Control->setFocus();
  Control->SetItemIndex(1);
  QCoreApplication::processEvents();
  TPaintRecorder Recorder;
  View().installEventFilter(&Recorder);
  // The same order as TIndicatorCase::Cell, so Cells[Case.Cell] is the cell under test.
  const TRect Cells[] = {Control->GetVisibleRect(1), Control->GetSelectableRect(1),
                         Control->GetEditableRect(1), Control->GetAutolabelRect(1)};
  Pointer::Click(View(), CenterOf(Cells[Case.Cell]));
  QCoreApplication::processEvents();
  View().removeEventFilter(&Recorder);
  EXPECT_EQ(Layer->Visible(), Case.Visible);
  EXPECT_EQ(Layer->Selectable(), Case.Selectable);
  EXPECT_EQ(Layer->Editable(), Case.Editable);
  EXPECT_EQ(Layer->AutoLabel(), Case.AutoLabel);
  // Some repaint must happen, and its bounding box must lie inside row 1's rectangle.
  EXPECT_FALSE(Recorder.Painted.isEmpty());
  EXPECT_TRUE(QRegion(QRectOf(Control->ItemRect(1))).contains(Recorder.Painted.boundingRect()))
      << "painted beyond the row";
  // The row's glyphs show the flags as they are now.
  const QImage Picture = Grab();
  // Glyph pairs, on then off: visible 0/1, editable 2/3, selectable 4/5, automatic labels 6/7; for
  // example, a hidden layer's visible cell must match glyph 1.
  EXPECT_EQ(Cell(Picture, Cells[0]), GlyphOnBackground(Layer->Visible() ? 0 : 1));
  EXPECT_EQ(Cell(Picture, Cells[1]), GlyphOnBackground(Layer->Selectable() ? 4 : 5));
  EXPECT_EQ(Cell(Picture, Cells[2]), GlyphOnBackground(Layer->Editable() ? 2 : 3));
  EXPECT_EQ(Cell(Picture, Cells[3]), GlyphOnBackground(Layer->AutoLabel() ? 6 : 7));
}

// For example, HidingClearsEditable clicks the visible cell of an editable layer and expects
// visible, selectable and editable all false; EditableOn expects selectable to turn on with
// editable. The lambda makes each Name the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Cells, IndicatorClick,
    ::testing::Values(TIndicatorCase{"HidingClearsEditable", 0, true, false, false, false, false},
                      TIndicatorCase{"HidingAPlainLayer", 0, false, false, false, false, false},
                      TIndicatorCase{"SelectableOff", 1, false, true, false, false, false},
                      TIndicatorCase{"AnEditableLayerStaysSelectable", 1, true, true, true, true,
                                     false},
                      TIndicatorCase{"EditableOn", 2, false, true, true, true, false},
                      TIndicatorCase{"EditableOff", 2, true, true, true, false, false},
                      TIndicatorCase{"LabelsOn", 3, false, true, true, false, true}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Only one layer may be editable. Clicking row 1's cell must clear layer 0, and row 0 must be
// repainted with the off glyph 3.
TEST_F(LayerCtrlTest, MakingOneLayerEditableClearsTheOthersAndRepaintsTheirRows) {
  AddLayers({"a", "b"});
  Control->SetMap(Map);
  Map->Layers()->GetLayer(0)->SetEditable(true);
  ShowAndSettle();
  Pointer::Click(View(), CenterOf(Control->GetEditableRect(1)));
  QCoreApplication::processEvents();
  EXPECT_FALSE(Map->Layers()->GetLayer(0)->Editable());
  EXPECT_TRUE(Map->Layers()->GetLayer(1)->Editable());
  const QImage Picture = Grab();
  EXPECT_EQ(Cell(Picture, Control->GetEditableRect(0)), GlyphOnBackground(3));
  EXPECT_EQ(Cell(Picture, Control->GetEditableRect(1)), GlyphOnBackground(2));
}

TEST_F(LayerCtrlTest, EachPressOfADoubleClickTogglesOnce) {
  AddLayers({"a"});
  Control->SetMap(Map);
  int DoubleClicks = 0;
  Control->SetOnDblClick([&](TObject*) { ++DoubleClicks; });
  const QPoint Tag = CenterOf(Control->GetAutolabelRect(0));
  // Held is the button state after the event: left for a press or double click, none for a
  // release.
  const auto Send = [&](QEvent::Type Type, Qt::MouseButtons Held) {
    Pointer::Send(View(), Type, Tag, Qt::LeftButton, Held);
  };
  // As Qt delivers it: the second press, then the double click.
  Send(QEvent::MouseButtonPress, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, Qt::NoButton);
  Send(QEvent::MouseButtonPress, Qt::LeftButton);
  Send(QEvent::MouseButtonDblClick, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, Qt::NoButton);
  EXPECT_FALSE(Map->Layers()->GetLayer(0)->AutoLabel());
  EXPECT_EQ(DoubleClicks, 1);
  // A double click that stands for the second press.
  Send(QEvent::MouseButtonPress, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, Qt::NoButton);
  // Here the double click stands for the second press and toggles once more, so the flag again
  // ends false and the count reaches 2.
  Send(QEvent::MouseButtonDblClick, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, Qt::NoButton);
  EXPECT_FALSE(Map->Layers()->GetLayer(0)->AutoLabel());
  EXPECT_EQ(DoubleClicks, 2);
}

TEST_F(LayerCtrlTest, GlyphsAreDistinctAndTransparentAroundTheirArtwork) {
  // Each glyph must be 16 by 13 with a transparent top-left pixel and must differ from every
  // earlier one, so each pair is checked once.
  for (int Index = 0; Index < TLayerControl::IndicatorCount; ++Index) {
    const QImage& Glyph = Control->GetIndicators(Index);
    EXPECT_EQ(Glyph.size(), QSize(16, 13));
    EXPECT_EQ(qAlpha(Glyph.pixel(0, 0)), 0) << Index;
    for (int Other = 0; Other < Index; ++Other) EXPECT_NE(Glyph, Control->GetIndicators(Other));
  }
}

TEST_F(LayerCtrlTest, DottedLinesAndButtonsWhenGlyphsAreOff) {
  AddLayers({"a", "b"});
  Control->SetMap(Map);
  ShowAndSettle();
  const TRect Row = Control->ItemRect(0);
  QImage Picture = Grab();
  const QRgb Ink = Control->palette().color(QPalette::WindowText).rgb();
  // With default settings the row's bottom pixel line is dotted: ink exactly on odd x, none on
  // even x.
  for (int X = Row.Left; X < Row.Right; ++X)
    EXPECT_EQ(Picture.pixel(X, Row.Bottom - 1) == Ink, X % 2 == 1) << "x " << X;
  // Check boxes instead of glyphs; an editable layer's selectable box is
  // drawn disabled, so it differs from the enabled one of a plain layer.
  Map->Layers()->GetLayer(0)->SetEditable(true);
  Control->SetGlyphs(false);
  QCoreApplication::processEvents();
  Picture = Grab();
  // With glyphs off, the visible cell must no longer match the glyph image.
  EXPECT_NE(Cell(Picture, Control->GetVisibleRect(0)), GlyphOnBackground(0));
  EXPECT_NE(Cell(Picture, Control->GetSelectableRect(0)),
            Cell(Picture, Control->GetSelectableRect(1)));
}

TEST_F(LayerCtrlTest, PressOnANameDragAndReleaseMovesTheLayer) {
  AddLayers({"a", "b", "c", "d"});
  Control->SetMap(Map);
  ShowAndSettle();
  const QPoint Name0 = CenterOf(Control->GetNameRect(0));
  const QPoint Name2 = CenterOf(Control->GetNameRect(2));
  // The press records row 0 as the drag source; the drag to row 2 moves the selection there and
  // sets a DragMoveCursor override.
  Pointer::Press(View(), Name0);
  EXPECT_EQ(Control->CurIndex(), 0);
  Pointer::Drag(View(), Name2);
  EXPECT_EQ(Control->ItemIndex(), 2);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::DragMoveCursor);
  // The source row shows its drag look.
  QCoreApplication::processEvents();
  // While dragging, the source row is expected to use the Button color two pixels left of its name
  // rect's right edge.
  EXPECT_EQ(QColor(Grab().pixel(Control->GetNameRect(0).Right - 2, Name0.y())),
            Control->palette().color(QPalette::Button));
  // A second move must not push the override again: after release the cursor override must be
  // gone, which one push and one pop give.
  Pointer::Drag(View(), Name2 + QPoint(0, 1)); // the cursor is set once per drag
  Pointer::Release(View(), Name2);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // "a" dropped on row 2 goes to index 2, giving b,c,a,d; the selection stays on "a", and CurIndex
  // resets to -1 once the drag ends.
  EXPECT_EQ(LayerNames(), (std::vector<std::string>{"b", "c", "a", "d"}));
  ExpectRowsMatchLayers();
  EXPECT_EQ(Control->GetCurrentLayer()->Name(), "a");
  EXPECT_EQ(Control->CurIndex(), -1);
  // Releasing over the pressed row moves nothing.
  Pointer::DragFromTo(View(), Name0, Name0);
  EXPECT_EQ(LayerNames(), (std::vector<std::string>{"b", "c", "a", "d"}));
}

TEST_F(LayerCtrlTest, ARightPressOnANameMovesThatLayerToTheSelectedRow) {
  AddLayers({"a", "b", "c"});
  Control->SetMap(Map);
  ShowAndSettle();
  // Without a selected row the move has no target and does nothing.
  Pointer::Press(View(), CenterOf(Control->GetNameRect(0)), Qt::NoModifier, Qt::RightButton);
  Pointer::Release(View(), CenterOf(Control->GetNameRect(0)), Qt::RightButton);
  EXPECT_EQ(LayerNames(), (std::vector<std::string>{"a", "b", "c"}));
  // Selects "c" on row 2; the right press on "a" then moves "a" to index 2, giving b,c,a.
  Pointer::Click(View(), CenterOf(Control->GetNameRect(2)));
  Pointer::Press(View(), CenterOf(Control->GetNameRect(0)), Qt::NoModifier, Qt::RightButton);
  EXPECT_EQ(Control->ItemIndex(), 2) << "a right press does not select";
  Pointer::Release(View(), CenterOf(Control->GetNameRect(0)), Qt::RightButton);
  EXPECT_EQ(LayerNames(), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_EQ(Control->GetCurrentLayer()->Name(), "a");
}

TEST_F(LayerCtrlTest, DeleteKeyDeletesTheSelectedLayerUnlessRefused) {
  AddLayers({"a", "b", "c"});
  Control->SetMap(Map);
  ShowAndSettle();
  // Delete passes three gates in turn: a row must be selected, OnKeyDown must not zero the key,
  // and OnBeforeDelLayer must allow it.
  PressKey(*Control, Qt::Key_Delete); // nothing selected: nothing deleted, no error
  EXPECT_EQ(Map->Layers()->Count(), 3);

  Pointer::Click(View(), CenterOf(Control->GetNameRect(1)));
  bool Cleared = true;
  Control->SetOnKeyDown([&](TObject*, std::uint16_t& Key, TShiftState) {
    // Setting Key to 0 is expected to swallow the Delete before the control acts on it.
    if (Cleared) Key = 0;
  });
  PressKey(*Control, Qt::Key_Delete);
  EXPECT_EQ(LayerNames(), (std::vector<std::string>{"a", "b", "c"}));

  Cleared = false;
  bool Allow = false;
  Map->SetOnBeforeDelLayer(
      [&](TLumara*, TMapLayer*, bool, bool& AllowDelete) { AllowDelete = Allow; });
  PressKey(*Control, Qt::Key_Delete);
  EXPECT_EQ(LayerNames(), (std::vector<std::string>{"a", "b", "c"}));
  ExpectRowsMatchLayers();

  Allow = true;
  // With "b" selected at index 1, the delete gives a,c and clears the selection, so the next
  // Delete finds nothing to delete.
  PressKey(*Control, Qt::Key_Delete);
  EXPECT_EQ(LayerNames(), (std::vector<std::string>{"a", "c"}));
  ExpectRowsMatchLayers();
  EXPECT_EQ(Control->ItemIndex(), -1);
  PressKey(*Control, Qt::Key_Delete);
  EXPECT_EQ(Map->Layers()->Count(), 2);
}

TEST_F(LayerCtrlTest, DeletingAPinnedLayerReportsTheErrorAndKeepsTheRow) {
  AddLayers({"a"});
  Control->SetMap(Map);
  Control->SetItemIndex(0);
  // Pin is held to the end of the test, so the layer stays pinned. The delete must raise
  // EInvalidOperation, and TExpectedErrors must catch it; it must not escape PressKey, and the row
  // must stay.
  const auto Pin = Map->Layers()->GetLayer(0)->Pin();
  TExpectedErrors Errors;
  PressKey(*Control, Qt::Key_Delete);
  EXPECT_EQ(Errors.Classes(), std::vector<std::string>{"EInvalidOperation"});
  ExpectRowsMatchLayers();
}

TEST_F(LayerCtrlTest, ControlDestroyedFirstLeavesTheMapsObservers) {
  AddLayers({"a"});
  const int Before = Map->DataLinks()->Count();
  Control->SetMap(Map);
  // SetMap adds exactly one data link, and deleting the control must remove exactly that one.
  EXPECT_EQ(Map->DataLinks()->Count(), Before + 1);
  delete Control;
  Control = nullptr;
  EXPECT_EQ(Map->DataLinks()->Count(), Before);
  // These map changes must not reach the deleted control.
  AddLayer("b");
  Map->Layers()->GetLayer(0)->SetVisible(false);
  Map->Layers()->Clear();
}

TEST_F(LayerCtrlTest, MapDestroyedFirstIsForgottenAndNothingShows) {
  AddLayers({"a", "b"});
  Control->SetMap(Map);
  ShowAndSettle();
  Control->SetItemIndex(0);
  // A press with no release leaves the control mid-gesture when the map goes away.
  Pointer::Press(View(), CenterOf(Control->GetNameRect(1)));
  delete Map;
  Map = nullptr;
  EXPECT_EQ(Control->Map(), nullptr);
  EXPECT_EQ(Control->Count(), 0);
  EXPECT_EQ(Control->GetCurrentLayer(), nullptr);
  // The drag, release, key and paint that follow must not reach the deleted map, and no cursor
  // override may be left behind.
  Pointer::Drag(View(), QPoint(10, 5));
  Pointer::Release(View(), QPoint(10, 5));
  PressKey(*Control, Qt::Key_Delete);
  QCoreApplication::processEvents();
  (void)Grab();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(LayerCtrlTest, ALayerDeletedWhileShownAndDraggedIsNeverTouched) {
  AddLayers({"a", "b", "c"});
  Control->SetMap(Map);
  ShowAndSettle();
  Pointer::Press(View(), CenterOf(Control->GetNameRect(2)));
  Pointer::Drag(View(), CenterOf(Control->GetNameRect(0)));
  // The dragged layer "c" is gone, so the release over row 0 must move nothing.
  Map->Layers()->Delete(2); // the dragged layer goes mid-drag
  QCoreApplication::processEvents();
  Pointer::Release(View(), CenterOf(Control->GetNameRect(0)));
  EXPECT_EQ(LayerNames(), (std::vector<std::string>{"a", "b"}));
  ExpectRowsMatchLayers();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(LayerCtrlTest, ADragFollowsItsLayerWhenAnotherIsDeletedMidDrag) {
  AddLayers({"a", "b", "c", "d"});
  Control->SetMap(Map);
  ShowAndSettle();
  Pointer::Press(View(), CenterOf(Control->GetNameRect(2)));
  Pointer::Drag(View(), CenterOf(Control->GetNameRect(1)));
  // Deleting "a" shifts "c" to row 1; releasing on row 0 moves "c" to index 0, giving c,b,d, so
  // the drag follows its layer and not its row.
  Map->Layers()->Delete(0); // "c" now shows on row 1
  Pointer::Drag(View(), CenterOf(Control->GetNameRect(0)));
  Pointer::Release(View(), CenterOf(Control->GetNameRect(0)));
  EXPECT_EQ(LayerNames(), (std::vector<std::string>{"c", "b", "d"}));
  ExpectRowsMatchLayers();
}

TEST_F(LayerCtrlTest, ASecondMapReplacesTheFirst) {
  AddLayers({"a"});
  Control->SetMap(Map);
  TLumara Other;
  Other.Layers()->Add("", "x");
  Other.Layers()->Add("", "y");
  Control->SetMap(&Other);
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"x", "y"}));
  AddLayer("b"); // the first map is no longer heard
  EXPECT_EQ(Control->Count(), 2);
  // Once the control has switched, deleting the first map must leave its rows untouched.
  delete Map; // nor is its destruction
  Map = nullptr;
  EXPECT_EQ(Control->Count(), 2);
  Control->SetMap(nullptr); // ignored
  EXPECT_EQ(Control->Map(), &Other);
  // Other lives on the stack and is destroyed at the end of the scope, so the control is deleted
  // first while its map still exists.
  delete Control; // before the map it shows
}

} // namespace
