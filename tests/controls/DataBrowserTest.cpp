/*
 * Tests the data browser grid, which shows one map layer's fields as columns and its objects as
 * rows, plus a row-number column and a header row counted in its sizes. The fixture builds layers
 * of line objects with known field values, then clicks and types through the viewport as a user
 * would. It reads back cells, the selection and the map's centre and zoom. Later tests check that
 * the grid follows objects and layers being added, deleted or swapped, that editing follows any
 * layer's editable flag, and that either the browser or the map can be destroyed first.
 */
#include "DataBrowser.h"
#include "../control/PointerEvents.h"
#include "ExpectedErrors.h"
#include "MapFixture.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QtTest/QTest>
#include <memory>
#include <string>

namespace {

// A map of 360 x 180 pixels (one pixel per degree, the view -180..180 by
// -90..90) and a browser in a window of its own, shown offscreen so that
// rows have their places for the pointer.
class DataBrowserTest : public TMapTest {
protected:
  // The browser has no parent, so the unique_ptr owns it, which lets a test destroy it before the
  // map.
  DataBrowserTest() : Browser(std::make_unique<TDataBrowser>()) {
    Browser->resize(420, 300);
    Browser->show();
  }

  // A layer with a text, an integer and a float field, and Count line
  // objects: object i runs from (i, 0) to (i + 1, 1) and is named "town i".
  TMapLayer& TownLayer(int Count, const std::string& Name = "towns") {
    // Fields are added before any object, so every town gets all three values.
    TMapLayer& Layer = *Map->Layers()->Add("", Name);
    Layer.Fields().Add("Name", dtString, 0);
    Layer.Fields().Add("People", dtInteger, 0);
    Layer.Fields().Add("Area", dtFloat, 0);
    // X and number are both I, so row r holds "town r-1" with People 999 + r and Area r - 0.5.
    for (int I = 0; I < Count; ++I) AddTown(Layer, I, I);
    return Layer;
  }

  // Fills only the fields the layer has at that moment, so it also serves layers with fewer fields
  // or none. Tag holds the number.
  static TPolyline& AddTown(TMapLayer& Layer, Extended X, int Number) {
    auto& Town = AddObject<TPolyline>(Layer, {{{X, 0}, {X + 1, 1}}});
    Town.SetTag(Number);
    TDataFields& Fields = Town.Fields();
    if (Fields.Count() > 0) Fields.GetFields(0).SetAsString("town " + std::to_string(Number));
    if (Fields.Count() > 1) Fields.GetFields(1).SetAsInteger(1000 + Number);
    if (Fields.Count() > 2) Fields.GetFields(2).SetAsFloat(Number + 0.5);
    return Town;
  }

  // The centre of grid cell (c, r), c and r from 1, in the viewport.
  QPoint CellCentre(int ACol, int ARow) const {
    // The browser counts the number column and the header row as 0, the model does not, hence the
    // minus one on both.
    return Browser->visualRect(Browser->model()->index(ARow - 1, ACol - 1)).center();
  }

  void ClickCell(int ACol, int ARow) {
    // Scrolling first gives a row far down the list a place inside the viewport before it is
    // clicked.
    Browser->scrollTo(Browser->model()->index(ARow - 1, ACol - 1));
    Pointer::Click(*Browser->viewport(), CellCentre(ACol, ARow));
  }

  // Blank means the smallest grid, two columns by two rows, with empty header, number and data
  // cells. The corner cell is not checked.
  void ExpectBlank2x2() const {
    EXPECT_EQ(Browser->ColCount(), 2);
    EXPECT_EQ(Browser->RowCount(), 2);
    EXPECT_EQ(Browser->CellText(1, 0), "");
    EXPECT_EQ(Browser->CellText(0, 1), "");
    EXPECT_EQ(Browser->CellText(1, 1), "");
  }

  std::unique_ptr<TDataBrowser> Browser;
};

// Columns of dark pixels in a rectangle of an image.
std::pair<int, int> InkColumns(const QImage& Image, const QRect& Rect) {
  // Scans columns left to right and stops each column at its first pixel darker than mid-grey.
  // Left is the first inked column and Right the last, and both stay -1 when the rectangle holds
  // no ink.
  int Left = -1, Right = -1;
  for (int X = Rect.left(); X <= Rect.right(); ++X)
    for (int Y = Rect.top(); Y <= Rect.bottom(); ++Y)
      if (qGray(Image.pixel(X, Y)) < 128) {
        if (Left < 0) Left = X;
        Right = X;
        break;
      }
  return {Left, Right};
}

// Counts every dark pixel, so bolder glyphs give a larger count.
int InkCount(const QImage& Image, const QRect& Rect) {
  int Count = 0;
  for (int X = Rect.left(); X <= Rect.right(); ++X)
    for (int Y = Rect.top(); Y <= Rect.bottom(); ++Y) Count += qGray(Image.pixel(X, Y)) < 128;
  return Count;
}

TEST_F(DataBrowserTest, NewBrowserIsABlankTwoByTwoGridOfWholeRows) {
  ExpectBlank2x2();
  EXPECT_EQ(Browser->DefaultRowHeight(), 16);
  EXPECT_EQ(Browser->DefaultColWidth(), 100);
  EXPECT_EQ(Browser->rowHeight(0), 16);
  EXPECT_TRUE(Browser->RowSelect());
  EXPECT_FALSE(Browser->Editing());
  EXPECT_EQ(Browser->Layer(), nullptr);
  EXPECT_EQ(Browser->DataLink()->Map(), nullptr);
}

// 120 objects make 121 rows, and three fields plus the number column make 4 columns.
TEST_F(DataBrowserTest, ShowsOneColumnPerFieldAndOneRowPerObject) {
  TMapLayer& Layer = TownLayer(120);
  Browser->SetLayer(&Layer);
  EXPECT_EQ(Browser->ColCount(), 4);
  EXPECT_EQ(Browser->RowCount(), 121);
  // The number column is exactly as wide as the largest row number with a space on either side.
  EXPECT_EQ(Browser->ColWidth(0), Browser->fontMetrics().horizontalAdvance(" 120 "));
  EXPECT_EQ(Browser->DataLink()->Map(), Map);
  // (2, 8) is row 8, town 7, whose People is 1000 + 7 = 1007. (3, 120) is town 119, whose Area is
  // 119.5.
  const std::vector<std::pair<std::pair<int, int>, QString>> Cells = {
      {{0, 0}, ""},        {{1, 0}, "Name"},      {{2, 0}, "People"}, {{3, 0}, "Area"},
      {{0, 1}, "1"},       {{0, 120}, "120"},     {{1, 1}, "town 0"}, {{2, 8}, "1007"},
      {{3, 120}, "119.5"}, {{1, 120}, "town 119"}};
  for (const auto& [Cell, Text] : Cells)
    EXPECT_EQ(Browser->CellText(Cell.first, Cell.second), Text)
        << "cell " << Cell.first << ", " << Cell.second;

  // Showing the same layer again changes nothing, not even the current row.
  ClickCell(1, 5);
  ASSERT_EQ(Browser->Row(), 5);
  Browser->SetLayer(&Layer);
  EXPECT_EQ(Browser->Row(), 5);
}

TEST_F(DataBrowserTest, NumbersAreRightAlignedAndTextsLeftAligned) {
  TMapLayer& Layer = TownLayer(3);
  Browser->SetLayer(&Layer);
  // Clearing the selection and the current cell keeps highlight colours out of the grabbed image.
  Browser->clearSelection();
  Browser->setCurrentIndex({});
  const QImage Picture = Browser->viewport()->grab().toImage();
  struct TCase {
    int Col;
    bool Right;
  };
  for (const TCase Case : {TCase{1, false}, TCase{2, true}, TCase{3, true}}) {
    EXPECT_EQ(Browser->CellRightAligned(Case.Col, 2), Case.Right);
    const QRect Cell = Browser->visualRect(Browser->model()->index(1, Case.Col - 1));
    // The rectangle loses its last column and row so the scan stays inside the cell. Right-aligned
    // text must reach within 4 px of the right edge, and left-aligned text must start within 3 px
    // of the left.
    const auto [Left, Right] = InkColumns(Picture, Cell.adjusted(0, 0, -1, -1));
    ASSERT_GE(Left, 0) << "column " << Case.Col << " shows its text";
    if (Case.Right)
      EXPECT_GE(Right, Cell.right() - 4) << "column " << Case.Col;
    else
      EXPECT_LE(Left, Cell.left() + 3) << "column " << Case.Col;
  }
}

TEST_F(DataBrowserTest, RowNumbersOfSelectedObjectsAreBold) {
  TMapLayer& Layer = TownLayer(3);
  Browser->SetLayer(&Layer);
  QHeaderView& Numbers = *Browser->verticalHeader();
  // Header section 1 is row number 2, and 16 is the default row height.
  const QRect Row2(0, Numbers.sectionViewportPosition(1), Numbers.width(), 16);
  const int Regular = InkCount(Numbers.viewport()->grab().toImage(), Row2);

  // Object 1 sits in row 2, so only row number 2 may turn bold.
  Layer.GetObjects(1)->Select();
  EXPECT_FALSE(Browser->RowNumberBold(1));
  EXPECT_TRUE(Browser->RowNumberBold(2));
  EXPECT_FALSE(Browser->RowNumberBold(3));
  const int Bold = InkCount(Numbers.viewport()->grab().toImage(), Row2);
  EXPECT_GT(Bold, Regular) << "the number is painted bold once its object is selected";

  Map->Selection()->Clear();
  EXPECT_FALSE(Browser->RowNumberBold(2));
  // Clearing the selection must bring back exactly the regular ink count.
  EXPECT_EQ(InkCount(Numbers.viewport()->grab().toImage(), Row2), Regular);
}

TEST_F(DataBrowserTest, EnterSelectsTheRowsObjectAndRecentresOnlyWhenItIsOutOfView) {
  TMapLayer& Layer = TownLayer(5);
  // This town lies at x 400, east of the view's 180-degree edge.
  AddTown(Layer, 400, 5); // row 6: east of the view
  Browser->SetLayer(&Layer);

  // Row 5 is object 4, inside the view.
  ClickCell(1, 5);
  Pointer::Key(*Browser, Qt::Key_Return);
  ASSERT_EQ(Map->Selection()->Count(), 1);
  EXPECT_EQ(Map->Selection()->GetItem(0), Layer.GetObjects(4));
  EXPECT_EQ(Map->CenterX(), 0) << "an object in view does not move it";

  ClickCell(2, 6);
  Pointer::Key(*Browser, Qt::Key_Enter);
  EXPECT_EQ(Map->Selection()->GetItem(0), Layer.GetObjects(5));
  // Object 5 runs from (400, 0) to (401, 1), so the map centres on the middle of its extent,
  // (400.5, 0.5). Key_Enter acts as Key_Return does.
  EXPECT_EQ(Map->CenterX(), 400.5L);
  EXPECT_EQ(Map->CenterY(), 0.5L);
  EXPECT_EQ(Map->Zoom(), 1) << "without Ctrl the zoom stays";
}

TEST_F(DataBrowserTest, CtrlEnterZoomsToTheSelection) {
  TMapLayer& Layer = TownLayer(5);
  Browser->SetLayer(&Layer);
  ClickCell(1, 3);
  Pointer::Key(*Browser, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(Map->Selection()->GetItem(0), Layer.GetObjects(2));
  EXPECT_GT(Map->Zoom(), 1);
  // Object 2 spans x 2 to 3, so the centre is 2.5, and Ctrl raises the zoom above 1.
  EXPECT_EQ(Map->CenterX(), 2.5L);
}

TEST_F(DataBrowserTest, RecentresOnTheRowsObjectWhenOthersAreSelectedToo) {
  TMapLayer& Layer = TownLayer(2);
  AddTown(Layer, 500, 2);
  Map->Selection()->Add(Layer.GetObjects(0), false);
  Map->Selection()->Add(Layer.GetObjects(2), false);
  Browser->SetLayer(&Layer);
  ClickCell(1, 3);
  Pointer::Key(*Browser, Qt::Key_Return);
  EXPECT_EQ(Map->Selection()->Count(), 2) << "an object selected already changes nothing";
  EXPECT_EQ(Map->CenterX(), 500.5L) << "the view goes to the row's object, not the first selected";
}

TEST_F(DataBrowserTest, DoubleClickSelectsAndRecentres) {
  TMapLayer& Layer = TownLayer(3);
  AddTown(Layer, -300, 3);
  int DblClicks = 0;
  Browser->SetOnDblClick([&](TObject*) { ++DblClicks; });
  Browser->SetLayer(&Layer);
  // Press, release, double click and release follow the order in which Qt delivers a real double
  // click.
  const QPoint At = CellCentre(2, 4);
  Pointer::Click(*Browser->viewport(), At);
  Pointer::Send(*Browser->viewport(), QEvent::MouseButtonDblClick, At, Qt::LeftButton,
                Qt::LeftButton);
  Pointer::Release(*Browser->viewport(), At);
  EXPECT_EQ(DblClicks, 1);
  EXPECT_EQ(Map->Selection()->GetItem(0), Layer.GetObjects(3));
  // Object 3 runs from x -300 to -299, so the centre goes to -299.5.
  EXPECT_EQ(Map->CenterX(), -299.5L);
}

TEST_F(DataBrowserTest, EnterOnABlankGridAndAHostThatClearsTheKeyDoNothing) {
  // Enter on the blank grid must do nothing and raise nothing.
  Pointer::Key(*Browser, Qt::Key_Return);
  TMapLayer& Layer = TownLayer(3);
  Browser->SetLayer(&Layer);
  // A key handler that zeroes the key must stop Enter from selecting anything.
  Browser->SetOnKeyDown([](TObject*, std::uint16_t& Key, TShiftState) { Key = 0; });
  Pointer::Key(*Browser, Qt::Key_Return);
  EXPECT_EQ(Map->Selection()->Count(), 0);
}

TEST_F(DataBrowserTest, EditableNotificationSwitchesCellEditingOnAndOff) {
  TMapLayer& Layer = TownLayer(40);
  TMapLayer& Other = TownLayer(1, "other");
  Browser->SetLayer(&Layer);
  // The top row is moved well past the first, to check where the current cell lands when editing
  // starts.
  Browser->scrollTo(Browser->model()->index(20, 0), QAbstractItemView::PositionAtTop);
  const int Top = Browser->TopRow();
  ASSERT_GT(Top, 1);

  Other.SetEditable(true); // any layer of the map
  EXPECT_TRUE(Browser->Editing());
  EXPECT_FALSE(Browser->RowSelect());
  // Editing starts on the first data column of the top visible row.
  EXPECT_EQ(Browser->Col(), 1);
  EXPECT_EQ(Browser->Row(), Top);
  EXPECT_TRUE(Browser->EditorShown()) << "the editor shows";

  Other.SetEditable(false);
  EXPECT_FALSE(Browser->Editing());
  EXPECT_TRUE(Browser->RowSelect());
  EXPECT_FALSE(Browser->EditorShown());
}

// Types into cell (c, r) through the in-place editor, started by F2, and
// commits with Enter.
class DataBrowserEditTest : public DataBrowserTest {
protected:
  // The click makes the cell current, F2 opens a QLineEdit as the cell's index widget, and
  // selectAll lets the typed text replace the old value.
  void TypeInto(int ACol, int ARow, const QString& Text) {
    ClickCell(ACol, ARow);
    Pointer::Key(*Browser, Qt::Key_F2);
    auto* Editor =
        qobject_cast<QLineEdit*>(Browser->indexWidget(Browser->model()->index(ARow - 1, ACol - 1)));
    ASSERT_NE(Editor, nullptr) << "the editor opens on cell " << ACol << ", " << ARow;
    EXPECT_EQ(Editor->text(), Browser->GetEditText(ACol, ARow));
    Editor->selectAll();
    for (const QChar Char : Text) { // typed keys, letters beyond ASCII too
      QKeyEvent Press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(Char));
      QCoreApplication::sendEvent(Editor, &Press);
    }
    QTest::keyClick(Editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the editor commits and closes next
    EXPECT_FALSE(Browser->EditorShown());
  }
};

TEST_F(DataBrowserEditTest, TypedTextIsConvertedByTheFieldTypeAndBadTextIsDroppedSilently) {
  // Date settings are reset so the date and time texts parse the same way in every run.
  DateSettings() = TDateSettings{};
  TMapLayer& Layer = *Map->Layers()->Add("", "typed");
  const TDataType Types[] = {dtString,   dtFloat,    dtDecimal, dtInteger,
                             dtSmallInt, dtDateTime, dtDate,    dtTime};
  // Each field is named F followed by the numeric value of its type, in column order.
  for (const TDataType Type : Types) Layer.Fields().Add("F" + std::to_string(Type), Type, 0);
  TCustomMapObject& Object = AddTown(Layer, 0, 0);
  // Every field starts empty, so each column's first case writes into a blank.
  for (int I = 0; I < 8; ++I) Object.Fields().GetFields(I).SetAsString("");
  Browser->SetLayer(&Layer);
  Layer.SetEditable(true);

  struct TCase {
    int Col;
    QString Typed;
    std::string Stored; // the field's text afterwards
  };
  // Within each column a good value comes first, then bad text that must leave it unchanged. The
  // integer field refuses 1.5, the date field refuses 31 February and the time field refuses
  // 25:00.
  const TCase Cases[] = {
      {1, "Zürich", "Zürich"},
      {2, "12345.6789", "12345.6789"}, // every digit, not two decimals
      {2, "abc", "12345.6789"},
      {3, "-0.125", "-0.125"},
      {4, "123456789", "123456789"},
      {4, "12abc", "123456789"},
      {4, "1.5", "123456789"},
      {5, "-7", "-7"},
      {6, "24/12/2020 10:30:00", "24/12/2020 10:30:00"},
      {6, "yesterday", "24/12/2020 10:30:00"},
      {7, "01/02/2003", "01/02/2003"},
      {7, "31/02/2003", "01/02/2003"},
      {8, "23:59:58", "23:59:58"},
      {8, "25:00", "23:59:58"},
  };
  for (const TCase& Case : Cases) {
    TypeInto(Case.Col, 1, Case.Typed);
    EXPECT_EQ(Object.Fields().GetFields(Case.Col - 1).GetAsString(), Case.Stored)
        << "typing \"" << Case.Typed.toStdString() << "\" into column " << Case.Col;
  }
  // The float cell shows every digit too.
  EXPECT_EQ(Browser->CellText(2, 1), "12345.6789");
}

TEST_F(DataBrowserEditTest, WithoutEditingTheCellsDoNotEdit) {
  TMapLayer& Layer = TownLayer(2);
  Browser->SetLayer(&Layer);
  ClickCell(2, 1);
  Pointer::Key(*Browser, Qt::Key_F2);
  EXPECT_EQ(Browser->indexWidget(Browser->model()->index(0, 1)), nullptr);
  // With editing off, F2 opens no editor and People of object 0 keeps 1000.
  EXPECT_EQ(Layer.GetObjects(0)->Fields().GetFields(1).GetAsInteger(), 1000);
}

TEST_F(DataBrowserTest, FieldsAnObjectDoesNotHavePaintBlankAndEditAsEmptyText) {
  TMapLayer& Layer = *Map->Layers()->Add("", "late");
  Layer.Fields().Add("Name", dtString, 0);
  // AddTown fills only Name, since People does not exist yet, so object 0 ends with one field.
  AddTown(Layer, 0, 0);
  Layer.Fields().Add("People", dtInteger, 0); // after the first object
  AddTown(Layer, 1, 1);
  Browser->SetLayer(&Layer);
  Layer.SetEditable(true);
  // Columns follow the layer's fields, so People is a column for both objects.
  EXPECT_EQ(Browser->ColCount(), 3);
  EXPECT_EQ(Browser->CellText(2, 1), "");
  EXPECT_EQ(Browser->GetEditText(2, 1), "");
  EXPECT_EQ(Browser->CellText(2, 2), "1001");
  // Writing into the missing field must not add the field to the object.
  Browser->SetEditText(2, 1, "5");
  EXPECT_EQ(Layer.GetObjects(0)->Fields().Count(), 1);
  (void)Browser->grab(); // paints every cell; an error would fail the test
  ClickCell(2, 1);
  Pointer::Key(*Browser, Qt::Key_F2);
  EXPECT_EQ(Browser->indexWidget(Browser->model()->index(0, 1)), nullptr)
      << "a field the object lacks does not edit";
}

TEST_F(DataBrowserTest, RowsFollowObjectsThroughTheLastOneLeavingAndNewOnesComing) {
  TMapLayer& Layer = TownLayer(3);
  Browser->SetLayer(&Layer);
  // This town is added after SetLayer, and the grid grows to 4 objects, 5 rows.
  AddTown(Layer, 3, 3);
  EXPECT_EQ(Browser->RowCount(), 5);
  // Deleting object 1 moves town 2 up into row 2.
  Layer.DeleteObject(1);
  EXPECT_EQ(Browser->RowCount(), 4);
  EXPECT_EQ(Browser->CellText(1, 2), "town 2");

  // With no objects left the grid drops to its blank size, columns included, and painting and
  // Enter must still work.
  Layer.DeleteObjects();
  ExpectBlank2x2();
  (void)Browser->grab();
  Pointer::Key(*Browser, Qt::Key_Return);
  EXPECT_EQ(Map->Selection()->Count(), 0);

  // A new object brings the columns back, with tags 7 and 8 naming the towns.
  AddTown(Layer, 0, 7);
  EXPECT_EQ(Browser->ColCount(), 4) << "the columns come back";
  EXPECT_EQ(Browser->RowCount(), 2);
  AddTown(Layer, 1, 8);
  EXPECT_EQ(Browser->RowCount(), 3);
  EXPECT_EQ(Browser->CellText(1, 2), "town 8");
  (void)Browser->grab();
  ClickCell(1, 2);
  Pointer::Key(*Browser, Qt::Key_Return);
  EXPECT_EQ(Map->Selection()->GetItem(0), Layer.GetObjects(1));
}

TEST_F(DataBrowserTest, DeletingTheShownLayerBlanksTheGridAndAnotherLeavesIt) {
  TMapLayer& Layer = TownLayer(3);
  TownLayer(2, "other");
  Browser->SetLayer(&Layer);
  // Deleting the other layer, at index 1, leaves the shown one in place.
  Map->Layers()->Delete(1);
  EXPECT_EQ(Browser->Layer(), &Layer);
  EXPECT_EQ(Browser->RowCount(), 4);

  // Editing is on before the shown layer goes, to check that deleting it also turns editing off.
  Layer.SetEditable(true);
  Map->Layers()->Delete(0);
  ExpectBlank2x2();
  EXPECT_EQ(Browser->Layer(), nullptr);
  EXPECT_EQ(Browser->DataLink()->Map(), nullptr);
  EXPECT_FALSE(Browser->Editing());
  (void)Browser->grab();
}

TEST_F(DataBrowserTest, ALayerWithoutFieldsIsShownBlankAndItsDeletionIsHeard) {
  // With no fields the grid stays blank even though the layer has an object.
  TMapLayer& Bare = *Map->Layers()->Add("", "bare");
  AddTown(Bare, 0, 0);
  Browser->SetLayer(&Bare);
  ExpectBlank2x2();
  EXPECT_EQ(Browser->Layer(), &Bare);
  Map->Layers()->Delete(0);
  EXPECT_EQ(Browser->Layer(), nullptr);
  (void)Browser->grab();
}

TEST_F(DataBrowserTest, BrowserDestroyedFirstLeavesTheMapsObservers) {
  TMapLayer& Layer = TownLayer(3);
  // Showing a layer adds one data link to the map, and destroying the browser must remove it.
  const int Before = Map->DataLinks()->Count();
  Browser->SetLayer(&Layer);
  EXPECT_EQ(Map->DataLinks()->Count(), Before + 1);
  Browser.reset();
  EXPECT_EQ(Map->DataLinks()->Count(), Before);
  // These changes would reach the browser if its link had stayed, and they must run without it.
  AddTown(Layer, 5, 5);
  Layer.SetEditable(true);
  Map->Layers()->Clear();
}

TEST_F(DataBrowserTest, MapDestroyedFirstLeavesTheBrowserBlank) {
  TMapLayer& Layer = TownLayer(3);
  Browser->SetLayer(&Layer);
  Window.reset(); // the map, its layers and objects go
  // The fixture's Map pointer is cleared because its map is gone.
  Map = nullptr;
  ExpectBlank2x2();
  EXPECT_EQ(Browser->Layer(), nullptr);
  EXPECT_EQ(Browser->DataLink()->Map(), nullptr);
  (void)Browser->grab();
  // Enter after the map is gone must do nothing.
  Pointer::Key(*Browser, Qt::Key_Return);
}

TEST_F(DataBrowserTest, ALayerTakenOutOfTheListUnannouncedIsNeverRead) {
  TMapLayer& Layer = TownLayer(3);
  Browser->SetLayer(&Layer);
  auto Replacement = std::make_unique<TMapLayer>();
  // SetLayer swaps in an empty layer and hands back the old one. The browser must let go of the
  // old layer at the swap itself, since Layer() is null once it is freed.
  std::unique_ptr<TMapLayer> Taken = Map->Layers()->SetLayer(0, std::move(Replacement));
  Taken.reset(); // freed without a word to anyone
  EXPECT_EQ(Browser->Layer(), nullptr);
  EXPECT_EQ(Browser->CellText(1, 1), "");
  (void)Browser->grab();
  Pointer::Key(*Browser, Qt::Key_Return);
  // Pending events run too, and the grid must still be blank after them.
  QCoreApplication::processEvents();
  ExpectBlank2x2();
}

TEST_F(DataBrowserTest, AnotherLayerShowsFromItsFirstCell) {
  TMapLayer& Towns = TownLayer(300);
  TMapLayer& Other = TownLayer(50, "other");
  Browser->SetLayer(&Towns);
  // Clicking row 200 scrolls the grid down.
  ClickCell(2, 200);
  ASSERT_GT(Browser->TopRow(), 1);
  // A new layer resets the current cell and the scroll position to the first data cell.
  Browser->SetLayer(&Other);
  EXPECT_EQ(Browser->RowCount(), 51);
  EXPECT_EQ(Browser->Row(), 1);
  EXPECT_EQ(Browser->Col(), 1);
  EXPECT_EQ(Browser->TopRow(), 1);
  EXPECT_EQ(Browser->LeftCol(), 1);
}

TEST_F(DataBrowserTest, AlwaysShownEditorFollowsTheCurrentCellWhileEditing) {
  TMapLayer& Layer = TownLayer(5);
  Browser->SetLayer(&Layer);
  // The setting is kept while editing is off, but an editor shows only once the layer is editable.
  Browser->SetAlwaysShowEditor(true);
  EXPECT_TRUE(Browser->GetAlwaysShowEditor());
  ClickCell(2, 3);
  EXPECT_FALSE(Browser->EditorShown()) << "not while editing is off";
  Layer.SetEditable(true);
  ClickCell(3, 4);
  EXPECT_TRUE(Browser->EditorShown());
  // Cell (3, 4) is model index (3, 2).
  EXPECT_NE(Browser->indexWidget(Browser->model()->index(3, 2)), nullptr);
  Browser->SetAlwaysShowEditor(false);
  EXPECT_FALSE(Browser->GetAlwaysShowEditor());
}

TEST_F(DataBrowserTest, AHandlerCannotDeleteTheObjectBeingBroughtIntoView) {
  TMapLayer& Layer = TownLayer(2);
  AddTown(Layer, 300, 2);
  Browser->SetLayer(&Layer);
  // The selection handler tries to delete object 2 while Enter is selecting it and bringing it
  // into view. EInvalidOperation must be reported, and the object and its row must stay.
  Map->SetOnAddSelection([&](TLumara*, TCustomMapObject*) { Layer.DeleteObject(2); });
  ClickCell(1, 3);
  TExpectedErrors Errors;
  Pointer::Key(*Browser, Qt::Key_Return);
  EXPECT_EQ(Errors.Classes(), std::vector<std::string>{"EInvalidOperation"});
  EXPECT_EQ(Browser->Layer(), &Layer);
  EXPECT_EQ(Browser->RowCount(), 4);
  // The handler is removed so it cannot run after this test body ends.
  Map->SetOnAddSelection(nullptr);
}

} // namespace
