#pragma once
// The demonstration program's main window: a map with four world layers, a
// tool bar that switches the map's tools, the layer list, a layer picker that
// feeds an attribute grid, and three demonstrations of its own: placing
// circles of 100 km on the ground, an information tool that lists the
// attributes of the objects under the pointer, and a sprite that travels
// along the selected objects.
//
// Every handler catches what it raises and hands it to the application, so
// no error reaches Qt's event loop or the library code that called it.

#include "Control.h"
#include "MapDataLinks.h"
#include "Object.h"

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>

class QActionGroup;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QSplitter;
class QStatusBar;
class QToolBar;
class TCustomMapObject;
class TDataBrowser;
class TImageList;
class TLayerControl;
class TLayersComboBox;
class TLumara;
class TOpenDialog;
class TPanel;
class TSpriteTour;
class TToolButton;

class TForm1 : public QMainWindow, public TObject {
public:
  explicit TForm1(QWidget* Parent = nullptr);
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // The components in their declaration order. The widgets are owned by the
  // window as its Qt children; the image list and the dialog by the form.
  QToolBar* ToolBar1;
  QStatusBar* StatusBar1;
  TToolButton* ToolButton1;
  TToolButton* ToolButton2;
  TToolButton* ToolButton3;
  TToolButton* ToolButton4;
  TPanel* Panel1;
  TLumara* Lumara1;
  std::unique_ptr<TImageList> ImageList1;
  TLayersComboBox* LayersComboBox1;
  QFrame* ToolButton5; // a separator
  QLabel* Label1;
  TPanel* Panel3;
  TDataBrowser* DataBrowser1;
  TLayerControl* LayerControl1;
  QSplitter* Splitter1;
  QFrame* ToolButton6; // a separator
  TToolButton* tbActualZoom;
  TToolButton* ToolButton7;
  QSplitter* Splitter2;
  TToolButton* ToolButton8;
  TToolButton* ToolButton9;
  QFrame* ToolButton10; // a separator
  std::unique_ptr<TOpenDialog> OpenDialog;
  TToolButton* ToolButton11;
  TPanel* Panel2;
  QSplitter* Splitter3;
  QLabel* plTitle;
  QListWidget* lbInfo;
  TToolButton* ToolButton12;
  QPushButton* Button1;

  // The handlers, as the window's events call them.
  void FormCreate(TObject* Sender);
  // Sender is one of the six tool buttons; its tag says which.
  void OnSelectMapTool(TObject* Sender);
  void Lumara1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void Lumara1AddSelection(TLumara* Sender, TCustomMapObject* MapObject);
  void Lumara1DelSelection(TLumara* Sender, TCustomMapObject* MapObject);
  void tbActualZoomClick(TObject* Sender);
  void Lumara1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ToolButton9Click(TObject* Sender);
  void ToolButton8Click(TObject* Sender);
  void ToolButton12Click(TObject* Sender);
  void Button1Click(TObject* Sender);
  void LayerControl1DblClick(TObject* Sender);
  void LayersComboBox1Change(TObject* Sender);

  // The demonstration tools: at most one is on, and only while the map's
  // tool is the plain arrow.
  [[nodiscard]] bool InfoMode() const { return FInfoMode; }
  [[nodiscard]] bool GeoCircleMode() const { return FGeoCircleMode; }
  // Status panel 0 (the pointer's position) or 1 (the last selected object).
  [[nodiscard]] QLabel* StatusPanel(int Index) const;
  // What the animation does after each step: by default it waits 10 ms and
  // handles the pending events. An empty routine restores that.
  void SetAnimationPause(std::function<void()> Pause);

protected:
  // Ends a running animation; the form itself stays until its owner frees
  // it, so a handler still running never finds its form gone.
  void closeEvent(QCloseEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

private:
  void CreateMapPanel();
  void CreateInfoPanel();
  void CreateDataPanel();
  void CreateSplitters();
  void CreateToolBar();
  void CreateStatusBar();
  void ConnectHandlers();
  TToolButton* AddToolButton(int ImageIndex, const QString& Role, int Tag = 0);
  TToolButton* AddToolCheckButton(int ImageIndex, const QString& Role, int Tag);
  QFrame* AddSeparator();
  // Gives the bottom and right panels their sizes once the window has one.
  void PlacePanels();
  void SetPanelText(int Index, const QString& Text);
  void PlaceGeoCircle(int X, int Y);
  void ListObjectsAt(int X, int Y, TShiftState Shift);
  void RunAnimation();

  bool FInfoMode = false;
  bool FGeoCircleMode = false;
  std::array<QLabel*, 2> FPanels{};   // owned by the status bar
  QActionGroup* FToolGroup = nullptr; // owned by the window
  TSpriteTour* FTour = nullptr;       // not owned: the animation running now, if any
  std::function<void()> FAnimationPause;
  bool FPanelsPlaced = false;
};
