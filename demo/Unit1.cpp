/*
 * Builds the demo's main window and handles its events. The constructor lays out the map, the info
 * results and the layer data in nested splitters, adds the tool bar and status bar, connects every
 * handler, and then loads the bundled maps. Each handler runs its body under Guarded, so an error
 * in one map file or one check does not stop the next. The tool buttons' tags pick the map tool
 * and the two mode flags that Lumara1MouseUp reads. A sprite run is reachable through FTour only
 * while it lasts, so a newer run or closing the window can stop it.
 */
#include "Unit1.h"

#include "Application.h"
#include "DataBrowser.h"
#include "DateTime.h"
#include "FormControls.h"
#include "Format.h"
#include "GeoCircle.h"
#include "ImageList.h"
#include "LayerCtrl.h"
#include "LayersComboBox.h"
#include "Lumara.h"
#include "MapLayer.h"
#include "OpenDialog.h"
#include "SpriteTour.h"
#include "ToolImages.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStatusBar>
#include <QThread>
#include <QToolBar>
#include <QVBoxLayout>
#include <vector>

namespace {

const char* const Caption =
    "Lumara VCL Demo: TLumara, TLayersComboBox, TLayerControl, TDataBrowser components";

// The map files, in drawing and list order.
struct TMapFile {
  const char* File;
  const char* Name;
};
// FormCreate marks entries 0 and 3 by address, and ToolButton12Click takes the map's layer 1 as
// the countries, so these positions matter.
const TMapFile MapFiles[] = {{"ocean_ll.mif", "Ocean"},
                             {"world_ll.mif", "World Countries"},
                             {"grid15_ll.mif", "Grid"},
                             {"wldcty25_ll.mif", "World Cities"}};

// "maps/" in the current folder, or else beside the executable (where the
// build copies them).
QString MapPath(const char* File) {
  // The folder is chosen afresh on each call, by the current folder at that moment.
  const QString Folder = QDir::current().exists("maps")
                             ? QStringLiteral("maps")
                             : QCoreApplication::applicationDirPath() + QStringLiteral("/maps");
  return Folder + '/' + QString::fromLatin1(File);
}

// Layers.Add takes the path as bytes; QFile::encodeName gives them in the local file-name
// encoding.
std::string FileNameBytes(const QString& Path) { return QFile::encodeName(Path).toStdString(); }

// Byte text of a layer (names, attribute values) as the layer shows it.
QString TextOf(const TMapLayer* Layer, const std::string& Text) {
  // Without a layer, the bytes are read as UTF-8.
  return Layer ? Layer->DisplayText(Text) : QString::fromStdString(Text);
}

std::string LayerName(const TCustomMapObject& MapObject) {
  return MapObject.Layer() ? MapObject.Layer()->Name() : std::string();
}

// The default pause between two stops of a run: 10 ms asleep, then the events that arrived
// meanwhile. A run over 50 stops therefore lasts at least half a second, and the window keeps
// answering.
void WaitAndHandleEvents() {
  QThread::msleep(10);
  QCoreApplication::processEvents();
}

} // namespace

// The order of steps matters. The images exist before the tool bar reads its icons from them, and
// the map exists before the layer control and combo box are linked to it. The panels exist before
// the splitters take them, and the handlers are connected before FormCreate loads the maps.
TForm1::TForm1(QWidget* Parent)
    : QMainWindow(Parent), ImageList1(std::make_unique<TImageList>(16, 16)),
      OpenDialog(std::make_unique<TOpenDialog>()), FAnimationPause(WaitAndHandleEvents) {
  setWindowTitle(QString::fromLatin1(Caption));
  // The geometry is the size the window restores to; the screenshot path in LumaraDemo drops the
  // maximised state and resizes.
  setGeometry(121, 235, 840, 495);
  setWindowState(Qt::WindowMaximized);
  FillToolImages(*ImageList1);
  CreateMapPanel();
  CreateInfoPanel();
  CreateDataPanel();
  CreateSplitters();
  CreateToolBar();
  CreateStatusBar();
  ConnectHandlers();
  // The dialog starts with this pattern as its file name, which AskWithFileDialog passes to
  // selectFile.
  OpenDialog->SetFileName(QStringLiteral("*.mif"));
  OpenDialog->SetFilter(QStringLiteral("MIF Files (*.mif)"));
  FormCreate(this);
}

TForm1::~TForm1() = default;

void TForm1::CreateMapPanel() {
  Panel1 = new TPanel(this);
  auto* Layout = new QVBoxLayout(Panel1);
  Layout->setContentsMargins(1, 1, 1, 1);
  Lumara1 = new TLumara(Panel1);
  Layout->addWidget(Lumara1);
  Lumara1->SetCurrentTool(mtSelector);
  Lumara1->SetZoom(1);
  Lumara1->SetMaxZoom(100000);
  Lumara1->SetShowSelection(true);
  Lumara1->SetFastSelection(true);
  Lumara1->setAccessibleName(QStringLiteral("Map"));
}

void TForm1::CreateInfoPanel() {
  Panel2 = new TPanel(this);
  // 224 pixels wide here; PlacePanels gives the info panel the same width once the window is
  // shown.
  Panel2->SetPreferredSize(QSize(224, 200));
  auto* Layout = new QVBoxLayout(Panel2);
  Layout->setContentsMargins(1, 1, 1, 1);
  Layout->setSpacing(0);
  plTitle = new QLabel(QStringLiteral("Info Tool Results"), Panel2);
  plTitle->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  plTitle->setAlignment(Qt::AlignCenter);
  plTitle->setAutoFillBackground(true);
  QPalette Colours = plTitle->palette();
  // The title takes the active highlight colour as its background, with white text, whether or not
  // the window is active.
  Colours.setColor(QPalette::Window, Colours.color(QPalette::Active, QPalette::Highlight));
  Colours.setColor(QPalette::WindowText, Qt::white);
  plTitle->setPalette(Colours);
  plTitle->setMinimumHeight(16);
  plTitle->setAccessibleDescription(QStringLiteral("Info tool results title"));
  plTitle->setToolTip(QStringLiteral("How many objects the info tool found"));
  lbInfo = new QListWidget(Panel2);
  lbInfo->setFrameShape(QFrame::NoFrame);
  lbInfo->setUniformItemSizes(true);
  lbInfo->setAccessibleName(QStringLiteral("Info tool results"));
  lbInfo->setToolTip(QStringLiteral("The fields of the objects the info tool found"));
  Layout->addWidget(plTitle);
  Layout->addWidget(lbInfo, 1);
}

void TForm1::CreateDataPanel() {
  Panel3 = new TPanel(this);
  // 114 pixels high, the height PlacePanels gives the bottom panel.
  Panel3->SetPreferredSize(QSize(600, 114));
  auto* Layout = new QHBoxLayout(Panel3);
  Layout->setContentsMargins(1, 1, 1, 1);
  Splitter1 = new QSplitter(Qt::Horizontal, Panel3);
  Splitter1->setHandleWidth(3);
  Splitter1->setChildrenCollapsible(false);
  LayerControl1 = new TLayerControl(Splitter1);
  LayerControl1->SetMap(Lumara1);
  LayerControl1->SetGlyphs(true);
  LayerControl1->SetDrawHorzLines(true);
  LayerControl1->SetDrawVertLines(false);
  LayerControl1->SetItemHeight(15);
  LayerControl1->setFrameShape(QFrame::NoFrame);
  LayerControl1->setAccessibleName(QStringLiteral("Layers"));
  LayerControl1->setToolTip(QStringLiteral("The map's layers; double-click one to show its data"));
  DataBrowser1 = new TDataBrowser(Splitter1);
  DataBrowser1->SetAlwaysShowEditor(false);
  DataBrowser1->setFrameShape(QFrame::NoFrame);
  DataBrowser1->horizontalHeader()->setDefaultSectionSize(100);
  DataBrowser1->verticalHeader()->setMinimumSectionSize(1);
  DataBrowser1->verticalHeader()->setDefaultSectionSize(16);
  DataBrowser1->setAccessibleName(QStringLiteral("Layer data"));
  DataBrowser1->setToolTip(QStringLiteral("The attribute records of the chosen layer"));
  Splitter1->addWidget(LayerControl1);
  Splitter1->addWidget(DataBrowser1);
  // With stretch 0 and 1, width the splitter gains or loses goes to the data browser, while the
  // layer control keeps the 216 pixels from PlacePanels.
  Splitter1->setStretchFactor(0, 0);
  Splitter1->setStretchFactor(1, 1);
  Layout->addWidget(Splitter1);
}

// The bottom panel spans the window's width under the map and the info
// panel, as the bottom-aligned panel takes its place before the right one.
void TForm1::CreateSplitters() {
  // Created without a parent; it becomes a child of Splitter2 when added to it below.
  Splitter3 = new QSplitter(Qt::Horizontal);
  Splitter3->setHandleWidth(3);
  Splitter3->setChildrenCollapsible(false);
  Splitter3->addWidget(Panel1);
  Splitter3->addWidget(Panel2);
  // The map takes changes in width and height, since the info panel and the bottom panel both have
  // stretch 0.
  Splitter3->setStretchFactor(0, 1);
  Splitter3->setStretchFactor(1, 0);
  Splitter2 = new QSplitter(Qt::Vertical, this);
  Splitter2->setHandleWidth(3);
  Splitter2->setChildrenCollapsible(false);
  Splitter2->addWidget(Splitter3);
  Splitter2->addWidget(Panel3);
  Splitter2->setStretchFactor(0, 1);
  Splitter2->setStretchFactor(1, 0);
  setCentralWidget(Splitter2);
}

// The action, owned by the button, carries the icon, text and tool tip. Click handlers attach to
// its triggered signal, not to the button.
TToolButton* TForm1::AddToolButton(int ImageIndex, const QString& Role, int Tag) {
  auto* Button = new TToolButton(ToolBar1);
  auto* Action = new QAction(ToolIcon(*ImageList1, ImageIndex), Role, Button);
  Action->setToolTip(Role);
  Button->setDefaultAction(Action);
  Button->setAccessibleName(Role);
  Button->setAutoRaise(true);
  Button->setFixedWidth(24);
  Button->SetTag(Tag);
  ToolBar1->addWidget(Button);
  return Button;
}

// Joining the exclusive group makes checking one tool button uncheck the others, which the toggled
// handlers in ConnectHandlers rely on. FToolGroup must exist before this is called.
TToolButton* TForm1::AddToolCheckButton(int ImageIndex, const QString& Role, int Tag) {
  TToolButton* Button = AddToolButton(ImageIndex, Role, Tag);
  QAction* Action = Button->defaultAction();
  Action->setCheckable(true);
  FToolGroup->addAction(Action);
  return Button;
}

QFrame* TForm1::AddSeparator() {
  auto* Separator = new QFrame(ToolBar1);
  Separator->setFrameStyle(QFrame::VLine | QFrame::Sunken);
  Separator->setFixedWidth(8);
  ToolBar1->addWidget(Separator);
  return Separator;
}

void TForm1::CreateToolBar() {
  ToolBar1 = new QToolBar(QStringLiteral("Tools"), this);
  ToolBar1->setMovable(false);
  ToolBar1->setFloatable(false);
  ToolBar1->setIconSize(QSize(16, 16));
  ToolBar1->setAccessibleName(QStringLiteral("Tools"));
  addToolBar(Qt::TopToolBarArea, ToolBar1);
  // The group exists before the first AddToolCheckButton call adds to it.
  FToolGroup = new QActionGroup(this);
  FToolGroup->setExclusive(true);

  ToolButton8 = AddToolButton(tiDocument, QStringLiteral("Open MIF file"));
  ToolButton9 = AddToolButton(tiExit, QStringLiteral("Close"));
  ToolButton10 = AddSeparator();
  // Tags 0 to 5 are the cases OnSelectMapTool switches on.
  ToolButton1 = AddToolCheckButton(tiArrow, QStringLiteral("Select"), 0);
  ToolButton2 = AddToolCheckButton(tiHand, QStringLiteral("Pan"), 1);
  ToolButton3 = AddToolCheckButton(tiZoomIn, QStringLiteral("Zoom in"), 2);
  ToolButton4 = AddToolCheckButton(tiZoomOut, QStringLiteral("Zoom out"), 3);
  ToolButton7 = AddToolCheckButton(tiFlag, QStringLiteral("Geodesic circle"), 4);
  ToolButton11 = AddToolCheckButton(tiInfo, QStringLiteral("Info"), 5);
  // Checked before ConnectHandlers attaches the toggled handlers, so nothing runs now. The map
  // already has mtSelector from CreateMapPanel, which is the tool this button stands for.
  ToolButton1->defaultAction()->setChecked(true);
  ToolButton5 = AddSeparator();
  tbActualZoom = AddToolButton(tiActualSize, QStringLiteral("Actual size"));
  ToolButton6 = AddSeparator();

  Label1 = new QLabel(QStringLiteral("Select Layer To Display Data "), ToolBar1);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  Label1->setMinimumWidth(141);
  ToolBar1->addWidget(Label1);
  LayersComboBox1 = new TLayersComboBox(ToolBar1);
  LayersComboBox1->setMinimumWidth(145);
  LayersComboBox1->SetMap(Lumara1);
  LayersComboBox1->setAccessibleName(QStringLiteral("Layer to display data"));
  LayersComboBox1->setToolTip(QStringLiteral("Pick a layer to show its data in the grid"));
  Label1->setBuddy(LayersComboBox1);
  ToolBar1->addWidget(LayersComboBox1);
  ToolButton12 = AddToolButton(tiBook, QStringLiteral("Query"));
  ToolButton12->defaultAction()->setToolTip(
      QStringLiteral("Query: select the countries within 0 to 60 degrees east and north"));
  Button1 =
      new QPushButton(QStringLiteral("Animation Demo (Select any map object first)"), ToolBar1);
  Button1->setMinimumWidth(243);
  Button1->setToolTip(QStringLiteral("Moves a sprite along the selected objects"));
  ToolBar1->addWidget(Button1);
}

void TForm1::CreateStatusBar() {
  StatusBar1 = statusBar();
  const char* const Roles[] = {"Cursor location", "Last selected object"};
  // One sunken label per status panel; Roles supplies the texts for indexes 0 and 1.
  for (std::size_t Index = 0; Index < FPanels.size(); ++Index) {
    auto* Panel = new QLabel(StatusBar1);
    Panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // A label's accessible name would hide its text: the role is its description.
    Panel->setAccessibleDescription(QString::fromLatin1(Roles[Index]));
    Panel->setToolTip(QString::fromLatin1(Roles[Index]));
    FPanels[Index] = Panel;
  }
  // The pointer's panel is wide enough for any position from the start, so
  // it does not jump as the pointer moves; the last panel takes the rest.
  QLabel& Cursor = *FPanels[0];
  // A sample position is set only to measure the text's width, then cleared. The minimum width is
  // that measured width, or 150 pixels if that is wider.
  Cursor.setText(QStringLiteral("Cursor Location: B=-00.00 deg, L=-000.00 deg"));
  Cursor.setMinimumWidth(std::max(150, Cursor.sizeHint().width()));
  Cursor.clear();
  FPanels[1]->setMinimumWidth(50);
  StatusBar1->addWidget(FPanels[0]);
  StatusBar1->addWidget(FPanels[1], 1);
}

void TForm1::ConnectHandlers() {
  // Each map event is forwarded to the matching handler with its arguments unchanged.
  Lumara1->SetOnMouseMove([this](TObject* Sender, TShiftState Shift, int X, int Y) {
    Lumara1MouseMove(Sender, Shift, X, Y);
  });
  Lumara1->SetOnMouseUp([this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                               int Y) { Lumara1MouseUp(Sender, Button, Shift, X, Y); });
  Lumara1->SetOnAddSelection([this](TLumara* Sender, TCustomMapObject* MapObject) {
    Lumara1AddSelection(Sender, MapObject);
  });
  Lumara1->SetOnDelSelection([this](TLumara* Sender, TCustomMapObject* MapObject) {
    Lumara1DelSelection(Sender, MapObject);
  });
  LayerControl1->SetOnDblClick([this](TObject* Sender) { LayerControl1DblClick(Sender); });
  LayersComboBox1->SetOnChange([this](TObject* Sender) { LayersComboBox1Change(Sender); });
  // A tool is chosen when its button becomes checked, whichever way that
  // happened (a click, a key, assistive technology).
  for (TToolButton* Button :
       {ToolButton1, ToolButton2, ToolButton3, ToolButton4, ToolButton7, ToolButton11})
    connect(Button->defaultAction(), &QAction::toggled, this, [this, Button](bool Checked) {
      if (Checked) OnSelectMapTool(Button);
    });
  // Binds a member handler to a button's action, passing the button as Sender.
  const auto OnClick = [this](TToolButton* Button, void (TForm1::*Handler)(TObject*)) {
    connect(Button->defaultAction(), &QAction::triggered, this,
            [this, Button, Handler] { (this->*Handler)(Button); });
  };
  OnClick(ToolButton8, &TForm1::ToolButton8Click);
  OnClick(ToolButton9, &TForm1::ToolButton9Click);
  OnClick(tbActualZoom, &TForm1::tbActualZoomClick);
  OnClick(ToolButton12, &TForm1::ToolButton12Click);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(this); });
}

// at() throws std::out_of_range for an index outside the panels, including a negative one once
// cast to size_t.
QLabel* TForm1::StatusPanel(int Index) const { return FPanels.at(static_cast<std::size_t>(Index)); }

void TForm1::SetAnimationPause(std::function<void()> Pause) {
  // An empty function brings back WaitAndHandleEvents.
  FAnimationPause = Pause ? std::move(Pause) : std::function<void()>(WaitAndHandleEvents);
}

// Panel 0's minimum width only ever grows with its text. Panel 1 keeps its 50-pixel minimum and
// takes the remaining width.
void TForm1::SetPanelText(int Index, const QString& Text) {
  QLabel& Panel = *StatusPanel(Index);
  Panel.setText(Text);
  // A position beyond the usual range widens the panel rather than being cut.
  if (Index == 0 && Panel.sizeHint().width() > Panel.minimumWidth())
    Panel.setMinimumWidth(Panel.sizeHint().width());
}

void TForm1::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  PlacePanels();
}

// The splitters share out the space they first get by weight; the panels'
// sizes are set once the window has its size, and from then on growing the
// window grows the map.
void TForm1::PlacePanels() {
  // Only the first show places the panels; later shows keep whatever splitter positions the user
  // has dragged to.
  if (FPanelsPlaced) return;
  FPanelsPlaced = true;
  const auto Place = [](QSplitter& Splitter, int Fixed, bool FixedFirst) {
    const int Whole =
        Splitter.orientation() == Qt::Horizontal ? Splitter.width() : Splitter.height();
    // The other pane gets what is left after the fixed pane and the handle, never below 0. For
    // example, Splitter2 at 600 pixels high gives sizes {483, 114}.
    const int Rest = std::max(0, Whole - Fixed - Splitter.handleWidth());
    Splitter.setSizes(FixedFirst ? QList<int>{Fixed, Rest} : QList<int>{Rest, Fixed});
  };
  Place(*Splitter2, 114, false);
  Place(*Splitter3, 224, false);
  Place(*Splitter1, 216, true);
}

void TForm1::closeEvent(QCloseEvent* Event) {
  Guarded(this, [&] {
    // Stopping frees the running tour's sprite, so that run's next MoveTo returns false and its
    // loop ends.
    if (FTour) FTour->Stop();
  });
  QMainWindow::closeEvent(Event);
}

// A map file that fails to load is reported, and the others still load.
void TForm1::FormCreate(TObject*) {
  Lumara1->SetLumaraDraw(false);
  TMapLayers& Layers = *Lumara1->Layers();
  for (const TMapFile& Map : MapFiles) {
    Guarded(this, [&] {
      TMapLayer* Layer = Layers.Add(FileNameBytes(MapPath(Map.File)), Map.Name);
      // Entries are told apart by address, so only the first and fourth entries get these
      // settings.
      if (&Map == &MapFiles[0]) Layer->SetSelectable(false); // the ocean is the background
      // Clicking the cities' label indicator names the largest ones first.
      if (&Map == &MapFiles[3]) Layer->SetLabelPriorityField("population");
    });
  }
  // The open dialog starts in the executable's folder, not in the maps folder chosen by MapPath.
  OpenDialog->SetInitialDir(QCoreApplication::applicationDirPath());
}

void TForm1::OnSelectMapTool(TObject* Sender) {
  Guarded(this, [&] {
    // Both flags are cleared first, so only the chosen tool's flag ends up set. A sender that is
    // not a TToolButton, or an unknown tag, leaves the tool unchanged with both flags off.
    FInfoMode = false;
    FGeoCircleMode = false;
    const auto* Button = dynamic_cast<const TToolButton*>(Sender);
    if (!Button) return;
    switch (Button->Tag()) {
    case 0:
      Lumara1->SetCurrentTool(mtSelector);
      break;
    case 1:
      Lumara1->SetCurrentTool(mtPan);
      break;
    case 2:
      Lumara1->SetCurrentTool(mtZoomIn);
      break;
    case 3:
      Lumara1->SetCurrentTool(mtZoomOut);
      break;
    case 4:
      // Tags 4 and 5 both use mtArrow; the flag tells Lumara1MouseUp whether to place a circle or
      // list objects.
      Lumara1->SetCurrentTool(mtArrow);
      FGeoCircleMode = true;
      break;
    case 5:
      Lumara1->SetCurrentTool(mtArrow);
      FInfoMode = true;
      break;
    default:
      break;
    }
  });
}

void TForm1::Lumara1MouseMove(TObject*, TShiftState, int X, int Y) {
  Guarded(this, [&] {
    Extended MX = 0, MY = 0;
    // The status text gives the map Y after B and the map X after L.
    Lumara1->ScreenToMap(X, Y, MX, MY);
    SetPanelText(0,
                 QString::fromStdString(Format("Cursor Location: B=%F deg, L=%F deg", {MY, MX})));
  });
}

void TForm1::Lumara1AddSelection(TLumara*, TCustomMapObject* MapObject) {
  Guarded(this, [&] {
    // An object without attribute fields shows an empty field text.
    const TDataFields& Fields = MapObject->Fields();
    const std::string First =
        Fields.Count() > 0 ? Fields.GetFields(0).GetAsString() : std::string();
    SetPanelText(1,
                 TextOf(MapObject->Layer(), Format("Last Selected Object: Layer = %S Field[0]=%S",
                                                   {LayerName(*MapObject), First})));
  });
}

void TForm1::Lumara1DelSelection(TLumara*, TCustomMapObject*) {
  // Removing any object from the selection clears the last-selected text, even if other objects
  // stay selected.
  Guarded(this, [&] { SetPanelText(1, QString()); });
}

void TForm1::tbActualZoomClick(TObject*) {
  Guarded(this, [&] {
    const TUpdateBracket Update(Lumara1); // one repaint, also when a step fails
    Lumara1->SetZoom(1);
    Lumara1->SetCenterX(0);
    Lumara1->SetCenterY(0);
  });
}

// Two independent checks: an error in the first does not skip the second.
void TForm1::Lumara1MouseUp(TObject*, TMouseButton, TShiftState Shift, int X, int Y) {
  Guarded(this, [&] {
    if (Lumara1->CurrentTool() == mtArrow && FGeoCircleMode) PlaceGeoCircle(X, Y);
  });
  Guarded(this, [&] {
    if (Lumara1->CurrentTool() == mtArrow && FInfoMode) ListObjectsAt(X, Y, Shift);
  });
}

// The circle is made whole before it joins the last layer, which draws a
// new object at once: drawn earlier, it would leave the ellipse of its
// starting square on the window; and a centre where no circle can be drawn
// (a pole) raises before anything was added.
void TForm1::PlaceGeoCircle(int X, int Y) {
  TMapLayers& Layers = *Lumara1->Layers();
  // With no layer there is nowhere to place a circle, so the click does nothing.
  if (Layers.Count() == 0) return;
  Extended MX = 0, MY = 0;
  Lumara1->ScreenToMap(X, Y, MX, MY);
  TMapLayer& Layer = *Layers.Last();
  auto Circle = std::make_unique<TGeoCircle>();
  // Pen, brush and font start as the layer's defaults; only the brush and pen colours are then
  // overridden.
  Circle->SetPen(Layer.DefaultPen());
  Circle->SetBrush(Layer.DefaultBrush());
  Circle->SetFont(Layer.DefaultFont());
  Circle->Brush().SetColor(clGreen);
  Circle->Pen().SetColor(clBlack);
  Circle->SetX(MX);
  Circle->SetY(MY);
  Circle->SetRadius(100000); // metres
  // Ownership passes to the layer, which returns the placed object for the field text below.
  TCustomMapObject* Placed = Layer.AddObject(std::move(Circle));
  // A layer without attribute fields gives the circle no text.
  TDataFields& Fields = Placed->Fields();
  if (Fields.Count() > 0)
    Fields.GetFields(0).SetAsString(Format("object was created at %S", {TimeToStr(Now())}));
}

void TForm1::ListObjectsAt(int X, int Y, TShiftState Shift) {
  Extended MX = 0, MY = 0;
  Lumara1->ScreenToMap(X, Y, MX, MY);
  // The last argument is true only when Shift is not held.
  Lumara1->SelectObjectsAt(MX, MY, (Shift & ssShift) == 0);
  const TSelection& Selection = *Lumara1->Selection();
  // The selected objects are copied out before the list is filled.
  const std::vector<TCustomMapObject*> Selected(Selection.begin(), Selection.end());
  lbInfo->clear();
  plTitle->setText(QString::fromStdString(
      Format("InfoTool: %d items selected", {static_cast<int>(Selected.size())})));
  // Each object gives a heading row, one row per field and a blank row. Two objects with three
  // fields each make ten rows, headed ObjNo=0 and ObjNo=1.
  for (std::size_t Index = 0; Index < Selected.size(); ++Index) {
    const TCustomMapObject& Object = *Selected[Index];
    const TMapLayer* Layer = Object.Layer();
    lbInfo->addItem(
        TextOf(Layer, Format("ObjNo=%D Layer = %S", {static_cast<int>(Index), LayerName(Object)})));
    for (const TDataField& Field : Object.Fields())
      lbInfo->addItem(TextOf(Layer, Format("%S=%S", {Field.Name(), Field.GetAsString()})));
    lbInfo->addItem(QString());
  }
}

void TForm1::ToolButton9Click(TObject*) {
  Guarded(this, [&] { close(); });
}

void TForm1::ToolButton8Click(TObject*) {
  Guarded(this, [&] {
    // A cancelled dialog adds no layer.
    if (!OpenDialog->Execute(this)) return;
    // An empty name: the layer is named after its file.
    TMapLayers& Layers = *Lumara1->Layers();
    Layers.Add(FileNameBytes(OpenDialog->FileName()), "");
    // Zoom is called on the new layer, the last in the list.
    Layers.Last()->Zoom();
  });
}

// Selects the countries lying wholly within 0..60 degrees east and north.
void TForm1::ToolButton12Click(TObject*) {
  Guarded(this, [&] {
    TSelection& Selection = *Lumara1->Selection();
    Selection.Clear();
    TMapLayer& Countries = *Lumara1->Layers()->GetLayer(1);
    // The selection's handlers may add or delete objects, but not the layer.
    const TInUse Walking = Countries.Pin();
    // The count is read on every pass rather than once.
    for (int Index = 0; Index < Countries.GetObjectCount(); ++Index) {
      TCustomMapObject* Object = Countries.GetObjects(Index);
      if (Object->WithinRect(0, 0, 60, 60)) Selection.Add(Object, false);
    }
  });
}

void TForm1::Button1Click(TObject*) {
  Guarded(this, [&] { RunAnimation(); });
}

// While the sprite travels the window handles events: the user may change
// the selection, delete layers, start another run or close the window. So
// the points are taken first, and the run ends as soon as its sprite has gone.
void TForm1::RunAnimation() {
  const TSelection& Selection = *Lumara1->Selection();
  if (Selection.Count() == 0) return;
  // The stops are the points of the first part of each selected object, in selection order.
  // Objects with no parts add none, so objects of 5 and 3 points give 8 stops.
  std::vector<TMapPoint> Stops;
  for (const TCustomMapObject* Object : Selection) {
    const TParts& Parts = Object->Parts();
    if (Parts.Count() == 0) continue;
    for (const TMapPoint& Point : Parts[0].Points()) Stops.push_back(Point);
  }
  // When this click arrives during an earlier run's pause, that run's sprite is freed here. Its
  // loop ends once control returns to it.
  if (FTour) FTour->Stop(); // a newer run ends the one under way
  // The sprite goes on the map's last layer and shows the arrow picture.
  TSpriteTour Tour(*Lumara1, *Lumara1->Layers()->Last(), *ImageList1, tiArrow);
  // FTour points at this run only while it lasts; on return it gets back the earlier run's tour,
  // or whatever it held before.
  const QScopedValueRollback<TSpriteTour*> Current(FTour, &Tour);
  for (const TMapPoint& Stop : Stops) {
    // The run ends at the first stop its sprite cannot reach, which happens once the sprite has
    // gone.
    if (!Tour.MoveTo(Stop.X(), Stop.Y())) break;
    FAnimationPause();
  }
}

// Double-clicking here and choosing in the combo box both set the layer the data browser shows.
void TForm1::LayerControl1DblClick(TObject*) {
  Guarded(this, [&] { DataBrowser1->SetLayer(LayerControl1->GetCurrentLayer()); });
}

void TForm1::LayersComboBox1Change(TObject*) {
  Guarded(this, [&] { DataBrowser1->SetLayer(LayersComboBox1->GetCurrentLayer()); });
}
