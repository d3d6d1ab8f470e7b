// The demonstration program's window driven as a user drives it: real mouse
// events on the map and the tool bar, and the built program run for its
// screenshot.

#include "../control/PointerEvents.h"
#include "DataBrowser.h"
#include "DateTime.h"
#include "ExpectedErrors.h"
#include "FormControls.h"
#include "ImageList.h"
#include "LayerCtrl.h"
#include "LayersComboBox.h"
#include "MapFixture.h"
#include "OpenDialog.h"
#include "ToolImages.h"
#include "Unit1.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest/QTest>
#include <algorithm>
#include <functional>
#include <gmock/gmock.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Converts a Qt string to std::string so gmock matchers compare plain text and print it in failure
// messages.
std::string Text(const QString& Value) { return Value.toStdString(); }

// An object's first field as text, or an empty string when the object has no fields. The tests use
// it as the object's name, and Country and SelectedNames match on it.
std::string FirstField(const TCustomMapObject& Object) {
  return Object.Fields().Count() > 0 ? Object.Fields().GetFields(0).GetAsString() : "";
}

// How many pixels of two pictures of one size differ.
int DifferingPixels(const QImage& A, const QImage& B) {
  // Pictures of different sizes count as wholly different and return the sum of both areas. For
  // example, 2x2 against 3x3 gives 4 + 9 = 13.
  if (A.size() != B.size()) return A.width() * A.height() + B.width() * B.height();
  int Count = 0;
  for (int Y = 0; Y < A.height(); ++Y)
    for (int X = 0; X < A.width(); ++X) Count += A.pixel(X, Y) != B.pixel(X, Y);
  return Count;
}

// Pending repaints and posted events, handled now.
void HandleEvents() {
  // Handling one batch of events can post more, such as a resize that later asks for layout and
  // repaint. Three rounds of sending and processing let those follow-ups run before the test
  // checks anything.
  for (int Round = 0; Round < 3; ++Round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

// Fixture holding one demo window per test. The helpers turn map coordinates into widget pixels,
// send clicks there, and read the info list, the selection and the layers back as plain values.
class DemoTest : public ::testing::Test {
public: // the cases of a table act on the fixture
  // Each test gets a new window. The normal state comes first because a new window opens
  // maximised, and a maximised window would ignore the resize. The wait for exposure lets mouse
  // events reach real widgets. The repaint gives the map a painted canvas before any test reads
  // pixels or converts coordinates.
  DemoTest() : Form(std::make_unique<TForm1>()) {
    Form->setWindowState(Qt::WindowNoState);
    Form->resize(1280, 720);
    Form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    Map().repaint();
  }

  // These accessors dereference without checking, so the form must hold a map with layers and a
  // selection.
  TLumara& Map() const { return *Form->Lumara1; }
  TMapLayers& Layers() const { return *Map().Layers(); }
  TSelection& Selection() const { return *Map().Selection(); }
  // Reaches PaintCount through the TMapHost base. Tests take the count before and after an action
  // to count the paints that action caused.
  std::uint64_t PaintCount() const { return static_cast<const TMapHost&>(Map()).PaintCount(); }

  // Shows the map around (X, Y) at Zoom, painted.
  void ShowAround(Extended X, Extended Y, Extended Zoom) {
    // The zoom and both centre coordinates are set between BeginUpdate and EndUpdate(true). The
    // repaint that follows makes the canvas and MapToScreen reflect the new view before the test
    // clicks or reads pixels.
    Map().BeginUpdate();
    Map().SetZoom(Zoom);
    Map().SetCenterX(X);
    Map().SetCenterY(Y);
    Map().EndUpdate(true);
    Map().repaint();
  }
  // Converts a map point to a widget pixel through MapToScreen. The false argument is passed as it
  // stands.
  QPoint PixelOf(Extended X, Extended Y) const {
    int PX = 0, PY = 0;
    Map().MapToScreen(X, Y, PX, PY, false);
    return {PX, PY};
  }
  // A click with the keys held from the press to the release.
  void ClickMap(Extended X, Extended Y, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    // Press and release go to the same pixel and carry the same modifiers, so a Shift click is
    // seen as Shift on both events. The release reports NoButton as still held.
    const QPoint At = PixelOf(X, Y);
    Pointer::Press(Map(), At, Modifiers);
    Pointer::Send(Map(), QEvent::MouseButtonRelease, At, Qt::LeftButton, Qt::NoButton, Modifiers);
  }
  // QTest clicks the middle of the widget with the left button.
  static void Press(QWidget* Button) { QTest::mouseClick(Button, Qt::LeftButton); }

  // Every row of the info list in order, including the empty rows that end each object's block.
  std::vector<std::string> InfoLines() const {
    std::vector<std::string> Lines;
    for (int Row = 0; Row < Form->lbInfo->count(); ++Row)
      Lines.push_back(Text(Form->lbInfo->item(Row)->text()));
    return Lines;
  }
  // The first-field names of the selected objects, in the order the selection iterates them.
  std::vector<std::string> SelectedNames() const {
    std::vector<std::string> Names;
    for (const TCustomMapObject* Object : Selection()) Names.push_back(FirstField(*Object));
    return Names;
  }
  // Searches layer 1, which holds the world countries, by first field. When no object matches, it
  // records a non-fatal failure and returns null, so the caller goes on with a null pointer.
  TCustomMapObject* Country(const std::string& Name) const {
    for (const auto& Object : *Layers().GetLayer(1))
      if (FirstField(*Object) == Name) return Object.get();
    ADD_FAILURE() << "no country " << Name;
    return nullptr;
  }
  // A layer at the top holding one polyline with the given first part and
  // a second part of one point far away.
  TCustomMapObject& AddTrack(TRing FirstPart) {
    // The new layer is added last. The animation tests then find the track through
    // Layers().Last(), the layer that also receives the sprite.
    TMapLayer& Track = *Layers().Add("", "Track");
    // Two parts: the given first part, and one point at (-170, -80). The sprite tests show that
    // only the first part's points are visited.
    auto& Line = AddObject<TPolyline>(Track, {FirstPart, {{-170, -80}}});
    return Line;
  }
  // Counts TSprite objects over every layer. A finished or stopped animation must leave this at
  // zero.
  [[nodiscard]] int SpriteCount() const {
    int Count = 0;
    for (const TMapLayer& Layer : Layers())
      for (const auto& Object : Layer)
        Count += dynamic_cast<const TSprite*>(Object.get()) != nullptr;
    return Count;
  }
  // The first sprite in layer order, or null when there is none.
  [[nodiscard]] const TSprite* TheSprite() const {
    for (const TMapLayer& Layer : Layers())
      for (const auto& Object : Layer)
        if (const auto* Sprite = dynamic_cast<const TSprite*>(Object.get())) return Sprite;
    return nullptr;
  }

  // Held in a unique_ptr so a test can replace the window mid-test; assigning a new one destroys
  // the old one.
  std::unique_ptr<TForm1> Form;
};

} // namespace

// Checks the layer order three ways: the accessible text of the layer control's rows, the map's
// layers themselves, and the combo box items.
TEST_F(DemoTest, StartsWithTheFourWorldLayersAndTheSelector) {
  const std::vector<std::string> Names = {"Ocean", "World Countries", "Grid", "World Cities"};
  // Exactly four rows, which keeps indexes 0 to 3 valid for all three lookups below.
  ASSERT_EQ(Form->LayerControl1->Count(), 4);
  QAbstractItemModel& Rows = *Form->LayerControl1->model();
  for (int Row = 0; Row < 4; ++Row) {
    SCOPED_TRACE(Names[Row]);
    EXPECT_EQ(Text(Rows.index(Row, 0).data(Qt::AccessibleTextRole).toString()), Names[Row]);
    EXPECT_EQ(Layers().GetLayer(Row)->Name(), Names[Row]);
    EXPECT_GT(Layers().GetLayer(Row)->GetObjectCount(), 0) << "the map file was not found";
    // Only row 0, the ocean, may not be selectable.
    EXPECT_EQ(Layers().GetLayer(Row)->Selectable(), Row != 0);
    EXPECT_EQ(Text(Form->LayersComboBox1->ItemText(Row)), Names[Row]);
  }
  // Starts with the selector tool, its button checked, and neither demo mode on.
  EXPECT_EQ(Map().CurrentTool(), mtSelector);
  EXPECT_TRUE(Form->ToolButton1->isChecked());
  EXPECT_FALSE(Form->InfoMode());
  EXPECT_FALSE(Form->GeoCircleMode());
}

TEST_F(DemoTest, WindowAsLaidOut) {
  EXPECT_EQ(Text(Form->windowTitle()),
            "Lumara VCL Demo: TLumara, TLayersComboBox, TLayerControl, TDataBrowser components");
  // A separately built window that is never shown reports the default state, because the fixture's
  // window was set back to normal.
  EXPECT_TRUE(TForm1().windowState() & Qt::WindowMaximized) << "a new window opens maximised";

  // The tool bar from left to right, with tags and pictures.
  struct TButtonCase {
    // Each case gives the button, its Tag, its image index from the image list, and whether it is
    // a tool: checkable and in an action group.
    TToolButton* Button;
    int Tag;
    int Image;
    bool Grouped;
  };
  // The buttons from left to right, without the separators, label, combo box and push button
  // between them.
  const TButtonCase Buttons[] = {
      {Form->ToolButton8, 0, tiDocument, false},    {Form->ToolButton9, 0, tiExit, false},
      {Form->ToolButton1, 0, tiArrow, true},        {Form->ToolButton2, 1, tiHand, true},
      {Form->ToolButton3, 2, tiZoomIn, true},       {Form->ToolButton4, 3, tiZoomOut, true},
      {Form->ToolButton7, 4, tiFlag, true},         {Form->ToolButton11, 5, tiInfo, true},
      {Form->tbActualZoom, 0, tiActualSize, false}, {Form->ToolButton12, 0, tiBook, false}};
  for (const TButtonCase& Case : Buttons) {
    SCOPED_TRACE(Text(Case.Button->accessibleName()));
    EXPECT_EQ(Case.Button->Tag(), Case.Tag);
    // Both icons are rendered at 16x16 and compared pixel for pixel with the image list picture
    // for that role.
    EXPECT_EQ(Case.Button->icon().pixmap(16, 16).toImage(),
              ToolIcon(*Form->ImageList1, Case.Image).pixmap(16, 16).toImage());
    EXPECT_EQ(Case.Button->defaultAction()->isCheckable(), Case.Grouped);
    EXPECT_EQ(Case.Button->defaultAction()->actionGroup() != nullptr, Case.Grouped);
    // Every listed button is 24 pixels wide.
    EXPECT_EQ(Case.Button->width(), 24);
  }
  // The group is exclusive, so checking one tool unchecks the others. The tool button test relies
  // on this.
  EXPECT_TRUE(Form->ToolButton1->defaultAction()->actionGroup()->isExclusive());
  // Collects the widget behind each tool bar action in order, separators included, and compares it
  // with the whole expected row.
  std::vector<QWidget*> Order;
  for (QAction* Action : Form->ToolBar1->actions())
    Order.push_back(Form->ToolBar1->widgetForAction(Action));
  EXPECT_THAT(Order,
              ElementsAre(Form->ToolButton8, Form->ToolButton9, Form->ToolButton10,
                          Form->ToolButton1, Form->ToolButton2, Form->ToolButton3,
                          Form->ToolButton4, Form->ToolButton7, Form->ToolButton11,
                          Form->ToolButton5, Form->tbActualZoom, Form->ToolButton6, Form->Label1,
                          Form->LayersComboBox1, Form->ToolButton12, Form->Button1));
  // ToolButton10, ToolButton5 and ToolButton6 are the separators, each a frame 8 pixels wide.
  for (QFrame* Separator : {Form->ToolButton10, Form->ToolButton5, Form->ToolButton6})
    EXPECT_EQ(Separator->width(), 8);
  EXPECT_EQ(Text(Form->Label1->text()), "Select Layer To Display Data ");
  EXPECT_EQ(Text(Form->Button1->text()), "Animation Demo (Select any map object first)");
  // Lower bounds only, because the style and font may need more room for the text.
  EXPECT_GE(Form->Button1->width(), 243);
  EXPECT_GE(Form->LayersComboBox1->width(), 145);

  // The stored settings of the components.
  EXPECT_EQ(Map().Zoom(), 1);
  // The component settings as the form sets them at construction.
  EXPECT_EQ(Map().MaxZoom(), 100000);
  EXPECT_TRUE(Map().ShowSelection());
  EXPECT_TRUE(Map().FastSelection());
  EXPECT_FALSE(Map().LumaraDraw());
  EXPECT_EQ(Form->LayersComboBox1->Map(), &Map());
  EXPECT_EQ(Form->LayerControl1->Map(), &Map());
  EXPECT_TRUE(Form->LayerControl1->Glyphs());
  EXPECT_TRUE(Form->LayerControl1->DrawHorzLines());
  EXPECT_FALSE(Form->LayerControl1->DrawVertLines());
  EXPECT_EQ(Form->LayerControl1->ItemHeight(), 15);
  EXPECT_FALSE(Form->DataBrowser1->GetAlwaysShowEditor());
  EXPECT_EQ(Form->DataBrowser1->DefaultColWidth(), 100);
  EXPECT_EQ(Form->DataBrowser1->DefaultRowHeight(), 16);
  EXPECT_EQ(Text(Form->plTitle->text()), "Info Tool Results");
  // The same three dialog settings are read back again when the open button runs the dialog.
  EXPECT_EQ(Text(Form->OpenDialog->FileName()), "*.mif");
  EXPECT_EQ(Text(Form->OpenDialog->Filter()), "MIF Files (*.mif)");
  EXPECT_EQ(Form->OpenDialog->InitialDir(), QCoreApplication::applicationDirPath());

  // The panels: the map in the middle, the info panel on the right and the
  // data panel along the bottom, under both.
  EXPECT_EQ(Form->Panel3->height(), 114);
  // The info panel and the layer control keep fixed widths, and the map panel is wider. The bottom
  // panel spans the whole splitter, so it lies under both.
  EXPECT_EQ(Form->Panel2->width(), 224);
  EXPECT_EQ(Form->LayerControl1->width(), 216);
  EXPECT_EQ(Form->Panel3->width(), Form->Splitter2->width());
  EXPECT_GT(Form->Panel1->width(), Form->Panel2->width());
  for (QSplitter* Splitter : {Form->Splitter1, Form->Splitter2, Form->Splitter3})
    EXPECT_EQ(Splitter->handleWidth(), 3);
  // The status panels show their whole texts.
  ShowAround(-100, -50, 0.5);
  // Hovers the bottom-left pixel, away from the centre, so the cursor panel shows a location text
  // to measure.
  Pointer::Hover(Map(), QPoint(0, Map().height() - 1));
  QLabel& Cursor = *Form->StatusPanel(0);
  EXPECT_GE(Cursor.width(), 150);
  // The panel's content area must be at least as wide as its text's advance, so no part of the
  // text is clipped.
  EXPECT_GE(Cursor.contentsRect().width(), Cursor.fontMetrics().horizontalAdvance(Cursor.text()))
      << Text(Cursor.text());
  // Selecting a country with a long name fills the second panel with text to measure.
  Selection().Add(Country("Central African Rep."), true);
  HandleEvents();
  QLabel& Selected = *Form->StatusPanel(1);
  EXPECT_GE(Selected.contentsRect().width(),
            Selected.fontMetrics().horizontalAdvance(Selected.text()))
      << Text(Selected.text());
}

// Shown at its stored size and then maximised, the window gives the growth
// to the map.
TEST(DemoWindow, PanelsKeepTheirSizesWhenTheWindowGrows) {
  // Built without the fixture and shown in the normal state at its stored size, so the later
  // resize takes effect.
  TForm1 Form;
  Form.setWindowState(Qt::WindowNoState);
  Form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
  const int MapWidth = Form.Panel1->width();
  // The window grows by 300 by 200. All 300 extra pixels of width must go to the map panel, while
  // the side and bottom panels keep their sizes.
  Form.resize(Form.width() + 300, Form.height() + 200);
  HandleEvents();
  EXPECT_EQ(Form.Panel3->height(), 114);
  EXPECT_EQ(Form.Panel2->width(), 224);
  EXPECT_EQ(Form.LayerControl1->width(), 216);
  EXPECT_EQ(Form.Panel1->width(), MapWidth + 300);
}

// The list holds 31 images of 16x16. The ten tool roles show a picture, and every other index is
// plain background.
TEST_F(DemoTest, ImageListHoldsEachRoleOnABackground) {
  const TImageList& Images = *Form->ImageList1;
  ASSERT_EQ(Images.Count(), 31);
  const std::set<int> Roles = {tiArrow, tiHand, tiZoomIn,     tiZoomOut, tiInfo,
                               tiBook,  tiExit, tiActualSize, tiFlag,    tiDocument};
  std::vector<QImage> Pictures;
  for (int Index = 0; Index < Images.Count(); ++Index) {
    SCOPED_TRACE(Index);
    TBitmap Picture;
    Images.GetBitmap(Index, Picture);
    ASSERT_EQ(Picture.Width(), 16);
    ASSERT_EQ(Picture.Height(), 16);
    // The bottom-left pixel is taken as the background, and each pixel of another colour counts as
    // drawn.
    const TColor Background = Picture.Pixel(0, 15);
    int Drawn = 0;
    for (int Y = 0; Y < 16; ++Y)
      for (int X = 0; X < 16; ++X) Drawn += Picture.Pixel(X, Y) != Background;
    if (Roles.contains(Index)) {
      // More than 20 drawn pixels, and fewer than 246, so some background remains.
      EXPECT_GT(Drawn, 20) << "a role's picture shows something";
      EXPECT_LT(Drawn, 256 - 10) << "and leaves background around it";
      Pictures.push_back(Picture.Image());
    } else {
      // An index without a role must be all background.
      EXPECT_EQ(Drawn, 0);
    }
  }
  // Compares every pair of role pictures, so no two roles share one image.
  for (std::size_t A = 0; A < Pictures.size(); ++A)
    for (std::size_t B = A + 1; B < Pictures.size(); ++B)
      EXPECT_NE(Pictures[A], Pictures[B]) << A << " and " << B;
}

// Each control must have a tooltip. A case with a null name only needs a non-empty accessible
// name; the others need the exact text.
TEST_F(DemoTest, AccessibleNamesAndTooltips) {
  struct TNameCase {
    QWidget* Widget;
    const char* Name;
  };
  const TNameCase Cases[] = {{Form->ToolButton8, "Open MIF file"},
                             {Form->ToolButton9, "Close"},
                             {Form->ToolButton1, "Select"},
                             {Form->ToolButton2, "Pan"},
                             {Form->ToolButton3, "Zoom in"},
                             {Form->ToolButton4, "Zoom out"},
                             {Form->ToolButton7, "Geodesic circle"},
                             {Form->ToolButton11, "Info"},
                             {Form->tbActualZoom, "Actual size"},
                             {Form->ToolButton12, "Query"},
                             {Form->Button1, "Animation Demo (Select any map object first)"},
                             {Form->LayersComboBox1, nullptr},
                             {Form->LayerControl1, nullptr},
                             {Form->DataBrowser1, nullptr},
                             {Form->lbInfo, nullptr}};
  for (const TNameCase& Case : Cases) {
    // Asserted non-null before use, because the interface is read through this pointer.
    QAccessibleInterface* Accessible = QAccessible::queryAccessibleInterface(Case.Widget);
    ASSERT_NE(Accessible, nullptr);
    const std::string Name = Text(Accessible->text(QAccessible::Name));
    SCOPED_TRACE(Name);
    if (Case.Name) {
      EXPECT_EQ(Name, Case.Name);
    } else {
      EXPECT_FALSE(Name.empty());
    }
    EXPECT_FALSE(Case.Widget->toolTip().isEmpty());
  }
  // A status panel reads as its text and says its role in its description.
  Pointer::Hover(Map(), QPoint(10, 10));
  for (int Index = 0; Index < 2; ++Index) {
    QLabel& Panel = *Form->StatusPanel(Index);
    // Panel 0 keeps its own text, and panel 1 gets "something", so both have a non-empty name to
    // compare.
    Panel.setText(Index == 0 ? Panel.text() : QStringLiteral("something"));
    QAccessibleInterface* Accessible = QAccessible::queryAccessibleInterface(&Panel);
    EXPECT_EQ(Accessible->text(QAccessible::Name), Panel.text());
    EXPECT_FALSE(Accessible->text(QAccessible::Description).isEmpty());
    EXPECT_FALSE(Panel.toolTip().isEmpty());
  }
}

// Each press must set the map tool and both demo flags. The circle and info buttons both use
// mtArrow and differ only in the flags. The last case goes back to the selector.
TEST_F(DemoTest, ToolButtonsChooseTheMapToolAndTheDemoModes) {
  struct TToolCase {
    TToolButton* Button;
    TMapTool Tool;
    bool Info;
    bool Circle;
  };
  const TToolCase Cases[] = {
      {Form->ToolButton2, mtPan, false, false},     {Form->ToolButton3, mtZoomIn, false, false},
      {Form->ToolButton4, mtZoomOut, false, false}, {Form->ToolButton7, mtArrow, false, true},
      {Form->ToolButton11, mtArrow, true, false},   {Form->ToolButton1, mtSelector, false, false}};
  for (const TToolCase& Case : Cases) {
    SCOPED_TRACE(Text(Case.Button->accessibleName()));
    Press(Case.Button);
    EXPECT_EQ(Map().CurrentTool(), Case.Tool);
    EXPECT_EQ(Form->InfoMode(), Case.Info);
    EXPECT_EQ(Form->GeoCircleMode(), Case.Circle);
    EXPECT_TRUE(Case.Button->isChecked());
  }
  // Checking a button without a click, as assistive technology presses it,
  // chooses its tool too.
  Form->ToolButton11->defaultAction()->setChecked(true);
  EXPECT_TRUE(Form->InfoMode());
  Form->ToolButton7->defaultAction()->setChecked(true);
  EXPECT_FALSE(Form->InfoMode());
  EXPECT_TRUE(Form->GeoCircleMode());
  EXPECT_FALSE(Form->ToolButton11->isChecked());
}

// B is the latitude (Y) and L the longitude (X), each with two decimals, for example B=-33.87 and
// L=151.21.
TEST_F(DemoTest, StatusBarFollowsThePointer) {
  struct TPointerCase {
    Extended X, Y;
    const char* Text;
  };
  const TPointerCase Cases[] = {{37.6, 55.75, "Cursor Location: B=55.75 deg, L=37.60 deg"},
                                {151.21, -33.87, "Cursor Location: B=-33.87 deg, L=151.21 deg"},
                                {-0.5, 0.25, "Cursor Location: B=0.25 deg, L=-0.50 deg"}};
  for (const TPointerCase& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    // At zoom 100 the view is centred just beside the point, so the point lies inside the view but
    // not on the centre pixel.
    ShowAround(Case.X + 0.1, Case.Y - 0.05, 100);
    Pointer::Hover(Map(), PixelOf(Case.X, Case.Y));
    EXPECT_EQ(Text(Form->StatusPanel(0)->text()), Case.Text);
  }
}

// The info tool lists each selected object as a header line with its index and layer, one
// "name=value" line per field, and an empty line.
TEST_F(DemoTest, InfoToolListsTheFieldsOfWhatLiesUnderThePointer) {
  ShowAround(19, 22, 4);
  Press(Form->ToolButton11);
  ClickMap(20, 17);
  EXPECT_EQ(Text(Form->plTitle->text()), "InfoTool: 1 items selected");
  EXPECT_THAT(InfoLines(), ElementsAre("ObjNo=0 Layer = World Countries", "name=Chad", ""));
  EXPECT_EQ(Text(Form->StatusPanel(1)->text()),
            "Last Selected Object: Layer = World Countries Field[0]=Chad");
  // Shift adds to the selection, a plain click replaces it.
  ClickMap(18, 27, Qt::ShiftModifier);
  // With Shift held, Libya is added after Chad and becomes ObjNo=1.
  EXPECT_EQ(Text(Form->plTitle->text()), "InfoTool: 2 items selected");
  EXPECT_THAT(InfoLines(), ElementsAre("ObjNo=0 Layer = World Countries", "name=Chad", "",
                                       "ObjNo=1 Layer = World Countries", "name=Libya", ""));
  // A plain click leaves only Libya, numbered from 0 again.
  ClickMap(18, 27);
  EXPECT_THAT(InfoLines(), ElementsAre("ObjNo=0 Layer = World Countries", "name=Libya", ""));
  // Other tools leave the list alone.
  Press(Form->ToolButton7);
  // The circle tool adds its circle to a layer but must leave the selection and the info list as
  // they were.
  ClickMap(20, 17);
  EXPECT_THAT(SelectedNames(), ElementsAre("Libya"));
  EXPECT_THAT(InfoLines(), ElementsAre("ObjNo=0 Layer = World Countries", "name=Libya", ""));
}

// A line in a layer without fields shows an empty value after "Field[0]=". An observer linked to
// the map records exactly one mdlAddSelection notice.
TEST_F(DemoTest, SelectionOfAnObjectWithoutFields) {
  TMapLayer& Bare = *Layers().Add("", "Bare");
  auto& Line = AddObject<TPolyline>(Bare, {{{0, 0}, {10, 10}}});
  TEventLog Log;
  TRecordingLink Observer(Log);
  Observer.SetMap(&Map());
  Selection().Add(&Line, true);
  EXPECT_EQ(Text(Form->StatusPanel(1)->text()), "Last Selected Object: Layer = Bare Field[0]=");
  EXPECT_THAT(Log.Take(), ElementsAre("mdlAddSelection"));
  // Clearing the selection empties the second status panel.
  Selection().Clear();
  EXPECT_EQ(Text(Form->StatusPanel(1)->text()), "");
}

// A click with the circle tool adds one TGeoCircle to the cities layer. It has a radius of 100000,
// a green brush, a black pen, and a first field recording its creation time. The selection stays
// empty.
TEST_F(DemoTest, CircleToolPlacesAGreenCircleOfOneHundredKilometres) {
  ShowAround(10, 8, 4);
  Press(Form->ToolButton7);
  TMapLayer& Cities = *Layers().GetLayer(3);
  const int Before = Cities.GetObjectCount();
  const QImage WindowBefore = Map().Canvas()->Image().copy();
  const QPoint At = PixelOf(20, 17);
  // The time is read before and after the click, because the click may cross a second boundary.
  // The field must match one of the two readings.
  const std::string Earliest = TimeToStr(Now());
  Pointer::Click(Map(), At);
  const std::string Latest = TimeToStr(Now());

  ASSERT_EQ(Cities.GetObjectCount(), Before + 1);
  const auto* Circle = dynamic_cast<const TGeoCircle*>(Cities.Last());
  ASSERT_NE(Circle, nullptr);
  Extended X = 0, Y = 0;
  // The expected centre comes from converting the clicked pixel back into map coordinates. Pixel
  // rounding keeps it from being exactly (20, 17), which is why the comparison is exact.
  Map().ScreenToMap(At.x(), At.y(), X, Y);
  EXPECT_EQ(Circle->X(), X);
  EXPECT_EQ(Circle->Y(), Y);
  EXPECT_EQ(Circle->Radius(), 100000);
  EXPECT_EQ(Circle->Brush().Color(), clGreen);
  EXPECT_EQ(Circle->Pen().Color(), clBlack);
  EXPECT_THAT(FirstField(*Circle), ::testing::AnyOf("object was created at " + Earliest,
                                                    "object was created at " + Latest));
  EXPECT_TRUE(Selection().Count() == 0);

  // Drawn once, where it is: the window shows what a full repaint shows.
  const QImage WindowAfter = Map().Canvas()->Image().copy();
  // The clicked pixel shows green, RGB 0,128,0, and the canvas differs from before the click.
  EXPECT_EQ(QColor(WindowAfter.pixel(At)), QColor(0, 128, 0));
  EXPECT_GT(DifferingPixels(WindowAfter, WindowBefore), 0);
  // After a full repaint, the canvas must equal the one drawn right after the click.
  Map().Invalidate();
  Map().repaint();
  EXPECT_EQ(DifferingPixels(Map().Canvas()->Image(), WindowAfter), 0);
}

// With an empty "Bare" layer added last, the circle goes to that layer and gets no fields.
TEST_F(DemoTest, CircleOnALastLayerWithoutFields) {
  TMapLayer& Bare = *Layers().Add("", "Bare");
  ShowAround(0, 0, 1);
  Press(Form->ToolButton7);
  ClickMap(20, 17);
  ASSERT_EQ(Bare.GetObjectCount(), 1);
  EXPECT_NE(dynamic_cast<const TGeoCircle*>(Bare.First()), nullptr);
  EXPECT_EQ(Bare.First()->Fields().Count(), 0);
}

// No circle can be drawn around a pole: the click is an error reported to
// the application, and no half-made circle stays in the layer.
TEST_F(DemoTest, CircleAtAPoleIsAnErrorAndLeavesNothing) {
  // The middle row of a map of even height shows the centre's latitude exactly.
  for (int Extra = 1; Map().height() % 2 != 0 && Extra <= 2; ++Extra) {
    // Grows the window by 1 and then 2 pixels until the map height is even. HandleEvents lets the
    // layout apply the new size before the next check.
    Form->resize(1280, 720 + Extra);
    HandleEvents();
  }
  ASSERT_EQ(Map().height() % 2, 0);
  // The view is centred on latitude 90, so a click on the middle pixel lands exactly on the pole.
  ShowAround(10, 90, 1);
  Press(Form->ToolButton7);
  TMapLayer& Cities = *Layers().Last();
  const int Before = Cities.GetObjectCount();
  // Collects the errors reported while it exists. The click must report exactly one EZeroDivide
  // and leave the layer's object count unchanged.
  TExpectedErrors Errors;
  Pointer::Click(Map(), QPoint(Map().width() / 2, Map().height() / 2));
  EXPECT_THAT(Errors.Classes(), ElementsAre("EZeroDivide"));
  EXPECT_EQ(Cities.GetObjectCount(), Before);
}

TEST_F(DemoTest, ActualSizeButtonResetsTheViewWithOneRepaint) {
  ShowAround(30, 40, 8);
  int ViewChanges = 0;
  // Counts only the view changes that follow this point, so the setup's own change is not counted.
  Map().SetOnViewChanged([&](TLumara*) { ++ViewChanges; });
  const std::uint64_t Paints = PaintCount();
  Press(Form->tbActualZoom);
  HandleEvents();
  EXPECT_EQ(Map().Zoom(), 1);
  EXPECT_EQ(Map().CenterX(), 0);
  EXPECT_EQ(Map().CenterY(), 0);
  // One button press must give exactly one paint and one view-changed callback.
  EXPECT_EQ(PaintCount(), Paints + 1);
  EXPECT_EQ(ViewChanges, 1);
}

TEST_F(DemoTest, QuerySelectsTheCountriesWithinTheSquare) {
  // With France selected, the query selects 70 countries inside a square. France itself is not
  // among them, and the order follows the layer.
  Selection().Add(Country("France"), true);
  Press(Form->ToolButton12);
  const std::vector<std::string> Names = SelectedNames();
  EXPECT_EQ(Names.size(), 70u);
  for (const char* Inside : {"Egypt", "Germany", "Italy", "Chad", "Yemen"})
    EXPECT_NE(std::find(Names.begin(), Names.end(), Inside), Names.end()) << Inside;
  for (const char* Outside : {"France", "Spain", "Norway", "Russia", "Gabon"})
    EXPECT_EQ(std::find(Names.begin(), Names.end(), Outside), Names.end()) << Outside;
  // In the order of the layer's objects.
  std::vector<int> Order;
  const TMapLayer& Countries = *Layers().GetLayer(1);
  // Finds each selected object's index in the countries layer by a linear search. Sorted indexes
  // mean the selection keeps the layer's order.
  for (const TCustomMapObject* Object : Selection()) {
    int Index = 0;
    for (const auto& Candidate : Countries) {
      if (Candidate.get() == Object) break;
      ++Index;
    }
    Order.push_back(Index);
  }
  EXPECT_TRUE(std::is_sorted(Order.begin(), Order.end()));
}

TEST_F(DemoTest, QueryWithoutASecondLayerIsAnErrorNotACrash) {
  while (Layers().Count() > 1) Layers().Delete(Layers().Count() - 1);
  TExpectedErrors Errors;
  Press(Form->ToolButton12);
  // The query reports one EListError and selects nothing.
  EXPECT_THAT(Errors.Classes(), ElementsAre("EListError"));
  EXPECT_EQ(Selection().Count(), 0);
}

TEST_F(DemoTest, AnimationWithoutASelectionDoesNothing) {
  int Pauses = 0;
  // Replaces the pause between steps with a counter. With nothing selected there must be no step
  // and no new object.
  Form->SetAnimationPause([&] { ++Pauses; });
  const int Cities = Layers().Last()->GetObjectCount();
  Press(Form->Button1);
  EXPECT_EQ(Pauses, 0);
  EXPECT_EQ(Layers().Last()->GetObjectCount(), Cities);
}

TEST_F(DemoTest, SpriteVisitsThePointsOfEachSelectedFirstPartAndGoes) {
  // The track is selected first, then Chad is added. The false argument keeps the track in the
  // selection, as the expected points show.
  TCustomMapObject& Track = AddTrack({{10, 10}, {20, 15}, {30, 5}});
  TCustomMapObject* Chad = Country("Chad");
  Selection().Add(&Track, true);
  Selection().Add(Chad, false);
  // Expected stops: the track's three first-part points, then every point of Chad's first part, in
  // selection order.
  std::vector<std::pair<Extended, Extended>> Expected = {{10, 10}, {20, 15}, {30, 5}};
  for (const TMapPoint& Point : Chad->Parts()[0].Points())
    Expected.emplace_back(Point.X(), Point.Y());
  std::vector<std::pair<Extended, Extended>> Visited;
  // Runs at each step and records where the sprite is. The sprite must sit on the last layer, the
  // track layer.
  Form->SetAnimationPause([&] {
    const TSprite* Sprite = TheSprite();
    ASSERT_NE(Sprite, nullptr);
    EXPECT_EQ(Sprite->Layer(), Layers().Last());
    Visited.emplace_back(Sprite->X(), Sprite->Y());
  });
  // Counted with the track in place, so the same count afterwards means the sprite was removed.
  const int Objects = Layers().Last()->GetObjectCount();
  Press(Form->Button1);
  EXPECT_EQ(Visited, Expected);
  EXPECT_EQ(SpriteCount(), 0);
  EXPECT_EQ(Layers().Last()->GetObjectCount(), Objects);
}

// Whatever the user does while the sprite travels, the run ends cleanly (or
// goes on with the points it took) and no sprite stays behind.
TEST_F(DemoTest, AnimationSurvivesWhatTheUserDoesMeanwhile) {
  struct TInterruption {
    const char* Name;
    std::function<void(DemoTest&)> Act;
    int PausesAfter; // pauses after the one that acted; -1 for every remaining point
  };
  // PausesAfter 0 means the run stops at the pause where the case acted. PausesAfter -1 means the
  // run goes on through all five points of the track.
  const TInterruption Cases[] = {
      {"window closed", [](DemoTest& Test) { Test.Form->close(); }, 0},
      {"close button", [](DemoTest& Test) { Press(Test.Form->ToolButton9); }, 0},
      {"sprite's layer deleted",
       [](DemoTest& Test) { Test.Layers().Delete(Test.Layers().Count() - 1); }, 0},
      {"selection changed and the selected object deleted",
       [](DemoTest& Test) {
         // Moves the selection to Chad and deletes the track. The running animation keeps the
         // points it already took and visits all five.
         Test.Selection().Clear();
         Test.Selection().Add(Test.Country("Chad"), true);
         TMapLayer& Track = *Test.Layers().Last();
         Track.DeleteObject(0);
       },
       -1},
      {"another animation started",
       [](DemoTest& Test) {
         Test.Selection().Clear();
         // Selects the track again and starts a second, nested run from inside the first one.
         Test.Selection().Add(Test.Layers().Last()->First(), true);
         Press(Test.Form->Button1);
       },
       0}};
  for (const TInterruption& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Each case gets a new window, because cases close the window or delete layers.
    Form = std::make_unique<TForm1>();
    Form->show();
    Map().repaint();
    // A five-point track, so a run that completes makes five pauses.
    TCustomMapObject& Track = AddTrack({{10, 10}, {20, 15}, {30, 5}, {40, 0}, {50, -5}});
    Selection().Add(&Track, true);
    int Pauses = 0;
    int Depth = 0;
    Form->SetAnimationPause([&] {
      ++Pauses;
      // Acts only at the second pause, and not from the nested run that the last case starts.
      // Depth keeps the pauses of that inner run from acting again.
      if (Pauses != 2 || Depth > 0) return;
      ++Depth;
      Case.Act(*this);
      --Depth;
      // Right after the action, a stopped run must already have removed its sprite. A run that
      // goes on still has one.
      EXPECT_EQ(SpriteCount(), Case.PausesAfter < 0 ? 1 : 0) << "a stopped run's sprite is gone";
    });
    Press(Form->Button1);
    // The nested run makes its own five pauses. For example, "another animation started" expects 2
    // + 5 = 7, the -1 case expects 5, and every other case expects 2.
    const int Inner = Case.Name == std::string("another animation started") ? 5 : 0;
    EXPECT_EQ(Pauses, Case.PausesAfter < 0 ? 5 : 2 + Inner);
    EXPECT_EQ(SpriteCount(), 0);
  }
}

// With the real pause the window handles events between the steps: a timer
// closes it during the run.
TEST_F(DemoTest, ClosingTheWindowEndsARunningAnimation) {
  // A null pause gives the real pause, which handles events between steps.
  Form->SetAnimationPause(nullptr);
  TMapLayer& Track = *Layers().Add("", "Track");
  auto& Line = AddObject<TPolyline>(Track, {});
  TMapPoints& Points = Line.Parts().Add().Points();
  // 300 points, from longitude -150 to 149 at latitude 10, give enough steps for the timer to fire
  // during the run.
  for (int Step = 0; Step < 300; ++Step) Points.Add(-150 + Step, 10, 0);
  Selection().Add(&Line, true);
  // The form is the timer's context, so the callback is dropped if the form is destroyed first.
  QTimer::singleShot(50, Form.get(), [this] { Form->close(); });
  Press(Form->Button1);
  EXPECT_FALSE(Form->isVisible());
  EXPECT_EQ(SpriteCount(), 0);
  // The track layer is the last layer, where the sprite goes. One object left means only the
  // polyline remains.
  EXPECT_EQ(Track.GetObjectCount(), 1);
}

TEST_F(DemoTest, ComboBoxAndLayerRowDoubleClickFeedTheGrid) {
  TLayersComboBox& Combo = *Form->LayersComboBox1;
  Combo.showPopup();
  QAbstractItemView& List = *Combo.view();
  // Clicks row 1 of the open popup. The grid must show layer 1, whose first column is "name".
  QTest::mouseClick(List.viewport(), Qt::LeftButton, {},
                    List.visualRect(List.model()->index(1, 0)).center());
  EXPECT_EQ(Form->DataBrowser1->Layer(), Layers().GetLayer(1));
  EXPECT_EQ(Text(Form->DataBrowser1->CellText(1, 0)), "name");

  TLayerControl& Rows = *Form->LayerControl1;
  const TRect Name = Rows.GetNameRect(3);
  const QPoint At((Name.Left + Name.Right) / 2, (Name.Top + Name.Bottom) / 2);
  QWidget& View = *Rows.viewport();
  // The full sequence a real double click produces: press, release, press, double click, release.
  Pointer::Send(View, QEvent::MouseButtonPress, At, Qt::LeftButton, Qt::LeftButton);
  Pointer::Send(View, QEvent::MouseButtonRelease, At, Qt::LeftButton, Qt::NoButton);
  Pointer::Send(View, QEvent::MouseButtonPress, At, Qt::LeftButton, Qt::LeftButton);
  Pointer::Send(View, QEvent::MouseButtonDblClick, At, Qt::LeftButton, Qt::LeftButton);
  Pointer::Send(View, QEvent::MouseButtonRelease, At, Qt::LeftButton, Qt::NoButton);
  // A double click on row 3's name shows the cities layer in the grid.
  EXPECT_EQ(Form->DataBrowser1->Layer(), Layers().GetLayer(3));
  EXPECT_EQ(Text(Form->DataBrowser1->CellText(2, 0)), "country");
}

TEST_F(DemoTest, OpensAMifFileThroughTheDialog) {
  TOpenDialog Asked;
  int Asks = 0;
  const QString Fixture = QStringLiteral(LUMARA_TEST_DATA "/tools/red_square.mif");
  // Replaces running the dialog with a routine that records the dialog's settings and answers with
  // the fixture path. The dialog's parent must be the form.
  Form->OpenDialog->SetExecuteRoutine([&](TOpenDialog& Dialog, QWidget* Parent) {
    ++Asks;
    EXPECT_EQ(Parent, Form.get());
    Asked.SetFileName(Dialog.FileName());
    Asked.SetFilter(Dialog.Filter());
    Asked.SetInitialDir(Dialog.InitialDir());
    Dialog.SetFileName(Fixture);
    return true;
  });
  Press(Form->ToolButton8);
  EXPECT_EQ(Asks, 1);
  EXPECT_EQ(Text(Asked.FileName()), "*.mif");
  EXPECT_EQ(Text(Asked.Filter()), "MIF Files (*.mif)");
  EXPECT_EQ(Asked.InitialDir(), QCoreApplication::applicationDirPath());
  // Opening adds a fifth layer named after the file. The view is centred on the square at (5, 5)
  // and zoomed in beyond 10.
  ASSERT_EQ(Layers().Count(), 5);
  EXPECT_EQ(Layers().Last()->Name(), "red_square");
  EXPECT_EQ(Layers().Last()->GetObjectCount(), 1);
  EXPECT_NEAR(static_cast<double>(Map().CenterX()), 5, 1e-9);
  EXPECT_NEAR(static_cast<double>(Map().CenterY()), 5, 1e-9);
  EXPECT_GT(Map().Zoom(), 10);

  // Cancelled: nothing changes.
  Form->OpenDialog->SetExecuteRoutine([](TOpenDialog&, QWidget*) { return false; });
  // A routine that returns false stands for a cancelled dialog.
  Press(Form->ToolButton8);
  EXPECT_EQ(Layers().Count(), 5);
}

namespace {

// Runs the test's body with a scratch folder holding maps/ as the current
// folder.
class DemoMaps : public ::testing::Test {
protected:
  // Remembers the current folder, creates maps/ in the scratch folder, and makes the scratch
  // folder current. Folder is declared first, so it is destroyed only after the destructor has
  // restored the previous folder.
  DemoMaps() : Previous(QDir::currentPath()) {
    EXPECT_TRUE(QDir(Folder.path()).mkdir("maps"));
    QDir::setCurrent(Folder.path());
  }
  ~DemoMaps() override { QDir::setCurrent(Previous); }

  // Copies a fixture pair under the name of a world file.
  void Put(const char* Fixture, const char* MapName) {
    // Copies the .mif and .mid files of a fixture, skipping either one that does not exist.
    for (const char* Extension : {".mif", ".mid"}) {
      const QString From = QStringLiteral(LUMARA_TEST_DATA "/tools/") + Fixture + Extension;
      if (QFile::exists(From)) {
        // A relative path, so the copy lands in maps/ of the scratch folder, which is now current.
        EXPECT_TRUE(QFile::copy(From, QStringLiteral("maps/") + MapName + Extension));
      }
    }
  }
  // Each layer's name and object count, in layer order.
  static std::vector<std::pair<std::string, int>> LayersOf(const TForm1& Form) {
    std::vector<std::pair<std::string, int>> Found;
    for (const TMapLayer& Layer : *Form.Lumara1->Layers())
      Found.emplace_back(Layer.Name(), Layer.GetObjectCount());
    return Found;
  }

  QTemporaryDir Folder;
  QString Previous;
};

} // namespace

TEST_F(DemoMaps, CurrentFolderFirstAndMissingFilesLeaveEmptyLayers) {
  // Only the grid's file is present, under the current folder. Grid gets the one object of
  // red_square, and the other three layers stay empty. There are still four layers and four rows.
  Put("red_square", "grid15_ll");
  const TForm1 Form;
  EXPECT_THAT(LayersOf(Form), ElementsAre(std::pair<std::string, int>("Ocean", 0),
                                          std::pair<std::string, int>("World Countries", 0),
                                          std::pair<std::string, int>("Grid", 1),
                                          std::pair<std::string, int>("World Cities", 0)));
  EXPECT_EQ(Form.LayerControl1->Count(), 4);
}

TEST_F(DemoMaps, ABadMapFileIsReportedAndTheOthersLoad) {
  // A bad world file must give exactly one error naming world_ll.mif. The cities layer still loads
  // its one object, and the first layer stays unselectable.
  Put("bad_ring_count", "world_ll");
  Put("red_square", "wldcty25_ll");
  TExpectedErrors Errors;
  const TForm1 Form;
  ASSERT_EQ(Errors.Count(), 1);
  EXPECT_THAT(Errors.Messages()[0], ::testing::HasSubstr("world_ll.mif"));
  const auto Layers = LayersOf(Form);
  ASSERT_EQ(Layers.size(), 4u);
  EXPECT_EQ(Layers[3], (std::pair<std::string, int>("World Cities", 1)));
  EXPECT_FALSE(Form.Lumara1->Layers()->First()->Selectable());
}

namespace {

// ExitCode stays -1 when the program did not finish in time.
struct TProgramRun {
  int ExitCode = -1;
  std::string Errors;
};

// Runs the built demo with the given arguments for up to 120 seconds, then returns its exit code
// and everything it wrote to standard error.
TProgramRun RunDemo(const QStringList& Arguments) {
  QProcess Process;
  QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
  Environment.remove("QT_QPA_PLATFORM"); // the program chooses offscreen itself
  Process.setProcessEnvironment(Environment);
  Process.start(LUMARA_DEMO, Arguments);
  TProgramRun Run;
  // On timeout the process is killed and awaited before the QProcess goes out of scope. A failure
  // is recorded, and the run is returned with -1.
  if (!Process.waitForFinished(120000)) {
    Process.kill();
    Process.waitForFinished();
    ADD_FAILURE() << "LumaraDemo did not finish: " << Text(Arguments.join(' '));
    return Run;
  }
  EXPECT_EQ(Process.exitStatus(), QProcess::NormalExit) << Text(Arguments.join(' '));
  Run.ExitCode = Process.exitCode();
  Run.Errors = Process.readAllStandardError().toStdString();
  return Run;
}

} // namespace

// Takes a 640x400 screenshot. It samples every fourth pixel in each direction, 160 by 100 samples,
// and needs more than 8 colours.
TEST(DemoProgram, ScreenshotOfTheWholeWindow) {
  QTemporaryDir Folder;
  const QString File = Folder.filePath("demo.png");
  const TProgramRun Run = RunDemo({"--screenshot", File, "--size", "640x400"});
  ASSERT_EQ(Run.ExitCode, 0) << Run.Errors;
  const QImage Picture(File);
  ASSERT_EQ(Picture.size(), QSize(640, 400));
  // The map painted: its ocean and countries give the picture many colours.
  std::set<QRgb> Colours;
  for (int Y = 0; Y < Picture.height(); Y += 4)
    for (int X = 0; X < Picture.width(); X += 4) Colours.insert(Picture.pixel(X, Y));
  EXPECT_GT(Colours.size(), 8u);
}

TEST(DemoProgram, ScreenshotRefusesABadSizeOrFile) {
  QTemporaryDir Folder;
  const QString File = Folder.filePath("demo.png");
  // Sizes that must be refused, each with an error naming --size: a zero width, a missing part,
  // letters, a width beyond the limit, and a negative number.
  for (const char* Size : {"0x400", "640", "640x", "axb", "20000x100", "-5x5"}) {
    SCOPED_TRACE(Size);
    const TProgramRun Run = RunDemo({"--screenshot", File, "--size", Size});
    EXPECT_NE(Run.ExitCode, 0);
    EXPECT_THAT(Run.Errors, ::testing::HasSubstr("--size"));
  }
  // 20x20 is a well-formed size but below the smallest the program accepts.
  const TProgramRun TooSmall = RunDemo({"--screenshot", File, "--size", "20x20"});
  EXPECT_NE(TooSmall.ExitCode, 0);
  EXPECT_THAT(TooSmall.Errors, ::testing::HasSubstr("smallest size"));
  // The folder "missing" does not exist, so the program cannot write the file.
  const TProgramRun Unwritable =
      RunDemo({"--screenshot", Folder.filePath("missing/demo.png"), "--size", "400x300"});
  EXPECT_NE(Unwritable.ExitCode, 0);
  EXPECT_THAT(Unwritable.Errors, ::testing::HasSubstr("cannot write"));
  // None of the refused runs may leave demo.png behind.
  EXPECT_FALSE(QFile::exists(File));
}

TEST_F(DemoTest, LabelIndicatorOfTheCitiesNamesTheLargestFirst) {
  TMapLayer& Cities = *Layers().GetLayer(3);
  ASSERT_EQ(Cities.Name(), "World Cities");
  const int Row = 3; // the layer control lists the layers in their order
  // The map's picture before labelling, for the comparison at the end.
  const QImage Before = Map().grab().toImage();
  const std::uint64_t Paints = PaintCount();

  // Clicks the middle of row 3's auto-label cell. This must turn AutoLabel on for the cities with
  // exactly one paint.
  const TRect Cell = Form->LayerControl1->GetAutolabelRect(Row);
  Pointer::Click(*Form->LayerControl1->viewport(),
                 QPoint((Cell.Left + Cell.Right) / 2, (Cell.Top + Cell.Bottom) / 2));
  HandleEvents();

  EXPECT_TRUE(Cities.AutoLabel());
  EXPECT_EQ(PaintCount(), Paints + 1);
  const std::vector<TPlacedLabel>& Labels = Map().PlacedLabels();
  ASSERT_FALSE(Labels.empty());
  // The cities are named largest first, each by its name.
  const auto Population = [](const TPlacedLabel& Label) {
    // Field 2 read as an integer serves as the city's population.
    return Label.Object->Fields().GetFields(2).GetAsInteger();
  };
  for (std::size_t Index = 0; Index < Labels.size(); ++Index) {
    // Each label's text is the layer's display text for the city's first field.
    EXPECT_EQ(Labels[Index].Text, Cities.DisplayText(FirstField(*Labels[Index].Object)));
    if (Index > 0) {
      // Populations must never increase from one label to the next.
      EXPECT_GE(Population(Labels[Index - 1]), Population(Labels[Index]));
    }
  }
  // The map's picture must change once the labels are drawn.
  EXPECT_GT(DifferingPixels(Before, Map().grab().toImage()), 0);
}
