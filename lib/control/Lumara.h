#pragma once
// The map control: an ordered stack of layers shown in a view onto the map
// plane. It converts between map coordinates and client pixels, paints its
// layers through an off-screen image, keeps the selection and the list of
// displayed objects, and tells its observers and the host's handlers about
// every change.

#include "Bitmap.h"
#include "Control.h"
#include "MapDataLinks.h"
#include "MapHost.h"
#include "MapLayer.h"
#include "PickIndex.h"
#include "RectIndex.h"
#include "Selection.h"
#include "ViewHistory.h"
#include "ViewTransform.h"

#include <QColor>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QResizeEvent;
class QWheelEvent;
class TLabelPass;
struct TPlacedLabel;

// How objects draw the styles their MIF files wrote: colours only (the
// plain look), or widths, dash patterns, fill patterns and point symbols as
// written. The values live in a namespace that Qt's meta-object system
// knows, so that the property shows them by name.
namespace LumaraStyles {
Q_NAMESPACE
enum TStyleMode : std::uint8_t { smBasic, smFull };
Q_ENUM_NS(TStyleMode)
} // namespace LumaraStyles
using LumaraStyles::TStyleMode;
using enum LumaraStyles::TStyleMode;

class TLumara : public TCustomControl, public TMapHost {
  Q_OBJECT
  // The properties a form stores, for Qt Designer and .ui files. Extended
  // values travel as double (Qt has no long double); the map keeps Extended.
  Q_PROPERTY(QColor Color READ QtColor WRITE SetQtColor)
  Q_PROPERTY(LumaraTools::TMapTool CurrentTool READ CurrentTool WRITE SetCurrentTool)
  Q_PROPERTY(double Zoom READ Zoom WRITE SetZoom)
  Q_PROPERTY(double CenterX READ CenterX WRITE SetCenterX)
  Q_PROPERTY(double CenterY READ CenterY WRITE SetCenterY)
  Q_PROPERTY(double MinZoom READ MinZoom WRITE SetMinZoom)
  Q_PROPERTY(double MaxZoom READ MaxZoom WRITE SetMaxZoom)
  Q_PROPERTY(bool ShowSelection READ ShowSelection WRITE SetShowSelection)
  Q_PROPERTY(bool FastSelection READ FastSelection WRITE SetFastSelection)
  Q_PROPERTY(bool WheelZoom READ WheelZoom WRITE SetWheelZoom)
  Q_PROPERTY(bool KeyboardNavigation READ KeyboardNavigation WRITE SetKeyboardNavigation)
  Q_PROPERTY(LumaraStyles::TStyleMode StyleMode READ StyleMode WRITE SetStyleMode)
  Q_PROPERTY(bool Antialiasing READ Antialiasing WRITE SetAntialiasing)

public:
  explicit TLumara(QWidget* Parent = nullptr);
  ~TLumara() override;

  // The map extents: the full map that zoom 1 shows across the client width.
  [[nodiscard]] Extended MinX() const { return FMinX; }
  [[nodiscard]] Extended MinY() const { return FMinY; }
  [[nodiscard]] Extended MaxX() const { return FMaxX; }
  [[nodiscard]] Extended MaxY() const { return FMaxY; }
  void SetMinX(Extended Value);
  void SetMinY(Extended Value);
  void SetMaxX(Extended Value);
  void SetMaxY(Extended Value);
  // The map point shown at the middle of the client area.
  [[nodiscard]] Extended CenterX() const { return FCenterX; }
  [[nodiscard]] Extended CenterY() const { return FCenterY; }
  void SetCenterX(Extended Value);
  void SetCenterY(Extended Value);
  // Magnification; 0 is refused, anything else is taken as it is.
  [[nodiscard]] Extended Zoom() const override { return FZoom; }
  void SetZoom(Extended Value);
  // Limits of the zoom tools.
  [[nodiscard]] Extended MinZoom() const { return FMinZoom; }
  [[nodiscard]] Extended MaxZoom() const { return FMaxZoom; }
  void SetMinZoom(Extended Value) { FMinZoom = Value; }
  void SetMaxZoom(Extended Value) { FMaxZoom = Value; }

  // True draws every ring of a region as its own filled polygon; false cuts
  // holes where rings overlap.
  [[nodiscard]] bool LumaraDraw() const { return FLumaraDraw; }
  void SetLumaraDraw(bool Value);
  [[nodiscard]] bool UseGeneralization() const { return FUseGeneralization; }
  void SetUseGeneralization(bool Value);
  // Pixels within which a point is dropped after the last kept one.
  [[nodiscard]] int GeneralizationLevel() const { return FGeneralizationLevel; }
  void SetGeneralizationLevel(int Value);
  [[nodiscard]] bool ShowSelection() const { return FShowSelection; }
  void SetShowSelection(bool Value);
  // Which styles of the objects draw; a change repaints once.
  [[nodiscard]] TStyleMode StyleMode() const { return FStyleMode; }
  void SetStyleMode(TStyleMode Value);
  // Smooth lines, area edges, circles and symbol shapes on the layers; the
  // highlights and tools stay exact. A change repaints once.
  [[nodiscard]] bool Antialiasing() const { return FAntialiasing; }
  void SetAntialiasing(bool Value);
  // Selection shown by an exclusive-or overlay instead of a full repaint.
  [[nodiscard]] bool FastSelection() const { return FFastSelection; }
  void SetFastSelection(bool Value);
  // How many top layers the next point selection skips.
  [[nodiscard]] int CtrlClickCount() const { return FCtrlClickCount; }
  void SetCtrlClickCount(int Value) { FCtrlClickCount = Value; }
  [[nodiscard]] bool InUpdate() const override { return FInUpdate; }
  void SetInUpdate(bool Value) { FInUpdate = Value; }
  // While busy, all drawing goes to the off-screen image.
  [[nodiscard]] bool IsBusy() const { return FIsBusy; }
  void SetIsBusy(bool Value) { FIsBusy = Value; }

  [[nodiscard]] TMapTool CurrentTool() const { return FCurrentTool; }
  // Asks OnChangingCurrentTool, which may refuse; then drops a drag in
  // progress, switches the tool and its cursor and tells OnChangeCurrentTool.
  void SetCurrentTool(TMapTool Value);
  // The wheel zooms by 2 a notch about the pointer.
  [[nodiscard]] bool WheelZoom() const { return FWheelZoom; }
  void SetWheelZoom(bool Value) { FWheelZoom = Value; }
  // Arrow keys pan by a quarter of the view, + and - zoom by 2, Home shows
  // the full extent.
  [[nodiscard]] bool KeyboardNavigation() const { return FKeyboardNavigation; }
  void SetKeyboardNavigation(bool Value) { FKeyboardNavigation = Value; }

  // Fits the view to the objects of every visible layer; one repaint.
  void ZoomToFullExtent();
  // Step through the views that navigation produced; stepping is not recorded.
  void ZoomPrevious();
  void ZoomNext();
  [[nodiscard]] bool CanZoomPrevious() const;
  [[nodiscard]] bool CanZoomNext() const;
  // The centre and zoom shown now.
  [[nodiscard]] TMapView CurrentView() const { return {FCenterX, FCenterY, FZoom}; }

  [[nodiscard]] TMapLayers* Layers() const override { return FLayers.get(); }
  [[nodiscard]] TSelection* Selection() const { return FSelection.get(); }
  [[nodiscard]] TMapObjectsList* Displayed() const { return FDisplayed.get(); }
  [[nodiscard]] TMapDataLinks* DataLinks() const { return FDataLinks.get(); }
  // The 8 x 8 fill pattern of selected objects in full-repaint mode.
  [[nodiscard]] TBitmap* SelectionPattern() const { return FSelectionPattern.get(); }

  // Conversions with the current view. Raise EZeroDivide for a degenerate extent.
  void MapToScreen(Extended X, Extended Y, int& PX, int& PY, bool Clip) const;
  void ScreenToMap(int X, int Y, Extended& MX, Extended& MY) const;
  [[nodiscard]] TMapBounds GetViewBounds() const override;
  // The current view as a value (cached until the view or the size changes).
  [[nodiscard]] const TViewTransform& View() const override;

  // Draws every layer into the off-screen image, then onto the window.
  void Paint() override;
  // The off-screen canvas while a paint draws, otherwise the window's.
  [[nodiscard]] TCanvas* GetCanvas();
  [[nodiscard]] TCanvas* GetMapCanvas();
  // The off-screen image of the last paint, in device pixels (the window's
  // size times PixelRatio()).
  [[nodiscard]] TBitmap* MapBitmap() const { return FMapBitmap.get(); }
  // The labels the last paint placed (layers with AutoLabel on), their boxes
  // in window pixels.
  [[nodiscard]] const std::vector<TPlacedLabel>& PlacedLabels() const;
  // One flag, not a counter: EndUpdate ends any number of BeginUpdate calls.
  void BeginUpdate() override { FInUpdate = true; }
  void EndUpdate(bool Repaint) override;
  // Asks for one later repaint, unless inside an update bracket.
  void DoUpdate(bool Repaint) override;
  // Gives Bitmap a copy of the current picture: at the window's size, or
  // with DeviceSize at the device pixels it is drawn in (the window's size
  // times the pixel ratio, the ratio kept on the bitmap).
  void AssignToBitmap(TBitmap& Bitmap, bool DeviceSize = false);
  void StartProgress(int Min, int Max, const std::string& Title) override;
  void ShowProgress(int Progress) override;
  void StopProgress() override;

  // Picks the first object under the map point, searching from the top layer
  // down (skipping CtrlClickCount top layers).
  void SelectObjectAt(Extended X, Extended Y, bool ClearSelection);
  // Adds every object under the map point in every selectable layer.
  void SelectObjectsAt(Extended X, Extended Y, bool ClearSelection);
  // Adds every object of the layers shown and selectable that meets the
  // rectangle (rsmIntersects) or lies in it (rsmWithin), as the objects'
  // own IntersectsRect and WithinRect answer: layers from the top down, each
  // layer's objects in order. The corners may come in any order.
  void SelectObjectsInRect(Extended X0, Extended Y0, Extended X1, Extended Y1, bool ClearSelection,
                           TRectSelectMode Mode = rsmIntersects);
  // Whether rectangle selection keeps an index per layer (built by the
  // first selection, about 31 bytes per object and mode) and asks only the
  // objects it names; off, every object is asked and no index is kept. The
  // same objects are selected either way. On by default.
  [[nodiscard]] bool IndexRectSelection() const { return FIndexRectSelection; }
  void SetIndexRectSelection(bool Value);
  // Centres the view on the objects' extent and fits it to the client width
  // or height, whichever the extent fills first; one repaint.
  void ZoomToObjects(const std::vector<TCustomMapObject*>& Objects) override;

  // True once destruction has begun: nothing is told or repainted any more.
  [[nodiscard]] bool Destroying() const override { return !HasParent(); }

  // The host's events; each is raised only when assigned.
  [[nodiscard]] const TAddLayerEvent& OnAddLayer() const { return FOnAddLayer; }
  void SetOnAddLayer(TAddLayerEvent Value) { FOnAddLayer = std::move(Value); }
  [[nodiscard]] const TAddObjectEvent& OnAddObject() const { return FOnAddObject; }
  void SetOnAddObject(TAddObjectEvent Value) { FOnAddObject = std::move(Value); }
  [[nodiscard]] const TDelLayerEvent& OnBeforeDelLayer() const { return FOnBeforeDelLayer; }
  void SetOnBeforeDelLayer(TDelLayerEvent Value) { FOnBeforeDelLayer = std::move(Value); }
  [[nodiscard]] const TRemoveObjectEvent& OnBeforeRemoveObject() const {
    return FOnBeforeRemoveObject;
  }
  void SetOnBeforeRemoveObject(TRemoveObjectEvent Value) {
    FOnBeforeRemoveObject = std::move(Value);
  }
  [[nodiscard]] const TAddSelectionEvent& OnAddSelection() const { return FOnAddSelection; }
  void SetOnAddSelection(TAddSelectionEvent Value) { FOnAddSelection = std::move(Value); }
  [[nodiscard]] const TAddSelectionEvent& OnDelSelection() const { return FOnDelSelection; }
  void SetOnDelSelection(TAddSelectionEvent Value) { FOnDelSelection = std::move(Value); }
  [[nodiscard]] const TNotifyEvent& OnUpdate() const { return FOnUpdate; }
  void SetOnUpdate(TNotifyEvent Value) { FOnUpdate = std::move(Value); }
  [[nodiscard]] const TStartProgressEvent& OnStartProgress() const { return FOnStartProgress; }
  void SetOnStartProgress(TStartProgressEvent Value) { FOnStartProgress = std::move(Value); }
  [[nodiscard]] const TNotifyEvent& OnStopProgress() const { return FOnStopProgress; }
  void SetOnStopProgress(TNotifyEvent Value) { FOnStopProgress = std::move(Value); }
  [[nodiscard]] const TShowProgressEvent& OnShowProgress() const { return FOnShowProgress; }
  void SetOnShowProgress(TShowProgressEvent Value) { FOnShowProgress = std::move(Value); }
  [[nodiscard]] const TNotifyEvent& OnAfterDelLayer() const { return FOnAfterDelLayer; }
  void SetOnAfterDelLayer(TNotifyEvent Value) { FOnAfterDelLayer = std::move(Value); }
  [[nodiscard]] const TNotifyEvent& OnAfterRemoveObject() const { return FOnAfterRemoveObject; }
  void SetOnAfterRemoveObject(TNotifyEvent Value) { FOnAfterRemoveObject = std::move(Value); }
  [[nodiscard]] const TChangingCurrentToolEvent& OnChangingCurrentTool() const {
    return FOnChangingCurrentTool;
  }
  void SetOnChangingCurrentTool(TChangingCurrentToolEvent Value) {
    FOnChangingCurrentTool = std::move(Value);
  }
  [[nodiscard]] const TMapNotifyEvent& OnChangeCurrentTool() const { return FOnChangeCurrentTool; }
  void SetOnChangeCurrentTool(TMapNotifyEvent Value) { FOnChangeCurrentTool = std::move(Value); }
  // Told once after the centre, the zoom or the extents changed (at the end
  // of the update bracket when one is open).
  [[nodiscard]] const TMapNotifyEvent& OnViewChanged() const { return FOnViewChanged; }
  void SetOnViewChanged(TMapNotifyEvent Value) { FOnViewChanged = std::move(Value); }
  // Sender is the object being destroyed, not the map.
  [[nodiscard]] const TNotifyEvent& OnDeleteObject() const { return FOnDeleteObject; }
  void SetOnDeleteObject(TNotifyEvent Value) { FOnDeleteObject = std::move(Value); }

  // Also drops a drag in progress when the size changes.
  void SetBounds(int Left, int Top, int Width, int Height) override;

protected:
  // The mouse tools: the host's events run first on a press and a move and
  // last on a release.
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // Navigation keys the host's OnKeyDown leaves, and Escape, which ends a
  // drag without a zoom or a pan.
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void wheelEvent(QWheelEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void PixelRatioChanged() override;

private:
  // The background colour as Qt's colour (system colours resolved).
  [[nodiscard]] QColor QtColor() const;
  void SetQtColor(const QColor& Value);

  // A left-button drag of a zoom tool or the pan tool, from press to release.
  enum TDrag : std::uint8_t { dgNone, dgZoomIn, dgZoomOut, dgPan };

  // What layers and objects ask of their map.
  [[nodiscard]] const TPaintContext& PaintContext() override;
  void AddDisplayed(TCustomMapObject* MapObject) override;
  void ObjectGeometryChanged(const TCustomMapObject* MapObject) noexcept override;
  [[nodiscard]] std::uint64_t PaintCount() const override { return FPaintCount; }
  [[nodiscard]] bool IsSelected(const TCustomMapObject* MapObject) const override;
  void SelectOnly(TCustomMapObject* MapObject) override;
  void Unselect(TCustomMapObject* MapObject) override;
  void UnselectLayer(const TMapLayer* Layer) override;
  void Forget(const TCustomMapObject* MapObject) noexcept override;
  void ForgetLayer(const TMapLayer* Layer) noexcept override;
  void Notify(TMapDataLinkEvent Event, TObject* Sender) override;
  void LayerAdded(TMapLayer* Layer) override;
  void BeforeDelLayer(TMapLayer* Layer, bool ConfirmDelete, bool& AllowDelete) override;
  void AfterDelLayer() override;
  void ObjectDeleted(TCustomMapObject* MapObject) override;

  struct TViewKey {
    Extended CenterX, CenterY, Zoom, MinX, MinY, MaxX, MaxY;
    int Width, Height;
    friend bool operator==(const TViewKey&, const TViewKey&) = default;
  };
  void CreateSelectionPattern();
  // Ends a drag without a release: takes the frame off the window and puts
  // back the picture the pan shifted. DropDrag only forgets them, for when
  // the window is about to be drawn over.
  void CancelDrag();
  void DropDrag();
  void SelectorPress(TShiftState Shift, int X, int Y);
  void PanMove(int X, int Y);
  void ZoomRelease(TDrag Drag);
  void PanRelease();
  // Runs Change in one update bracket and records the views before and after.
  template <class TChange>
  void Navigate(TChange&& Change);
  void ShowView(const TMapView& View);
  // Zoom changes by the wheel and the keys: limited by MaxZoom and, when not
  // 0, MinZoom, without ever going against the asked direction.
  [[nodiscard]] Extended LimitedZoom(Extended Wanted) const;
  void ZoomAbout(Extended NewZoom, int X, int Y);
  void WheelNotches(int Notches, int X, int Y);
  [[nodiscard]] bool NavigationKey(std::uint16_t Key);
  void PanByQuarter(int Right, int Up);
  // A setter changed the view: drops a drag and tells OnViewChanged (now, or
  // when the update bracket ends).
  void ViewChanged();
  void TellViewChanged();
  void PaintLayers();
  // The first displayed object under (X, Y), from layer StartLayer down;
  // through the picking index where it can narrow the search, otherwise
  // by walking the whole displayed list. Calls out to nobody.
  [[nodiscard]] TCustomMapObject* FirstObjectAt(Extended X, Extended Y, int StartLayer);
  [[nodiscard]] TCustomMapObject* FirstObjectAtByWalk(Extended X, Extended Y, int StartLayer);
  // The slots of displayed objects that can be under (X, Y); false when the
  // index cannot narrow the search (then every object can).
  bool PickCandidates(Extended X, Extended Y);
  void SelectObjectsAtByWalk(Extended X, Extended Y);
  // Selects what the rectangle selects among Layer's objects: by walking
  // them all, or by walking the candidates of the layer's index (false when
  // the index cannot narrow the search now). Handlers may change anything
  // meanwhile.
  void SelectInRectByWalk(TMapLayer& Layer, const TMapBounds& Rect, TRectSelectMode Mode);
  bool SelectInRectByIndex(TMapLayer& Layer, const TMapBounds& Rect, TRectSelectMode Mode);
  // Selects Object when the question holds and it is not selected yet.
  void SelectIfInRect(TCustomMapObject* Object, const TMapBounds& Rect, TRectSelectMode Mode);
  // Fills FContext for drawing on Canvas with the current settings.
  void FillPaintContext(TCanvas& Canvas);

  Extended FMinX = -180;
  Extended FMaxY = 90;
  Extended FMaxX = 180;
  Extended FMinY = -90;
  bool FInUpdate = false;
  Extended FCenterY = 0;
  Extended FCenterX = 0;
  TMapTool FCurrentTool = mtArrow;
  std::unique_ptr<TMapLayers> FLayers;
  Extended FZoom = 1;
  bool FLumaraDraw = false;
  TAddLayerEvent FOnAddLayer;
  TAddObjectEvent FOnAddObject;
  TDelLayerEvent FOnBeforeDelLayer;
  TRemoveObjectEvent FOnBeforeRemoveObject;
  std::unique_ptr<TSelection> FSelection;
  TAddSelectionEvent FOnAddSelection;
  TAddSelectionEvent FOnDelSelection;
  TNotifyEvent FOnUpdate;
  TStartProgressEvent FOnStartProgress;
  TNotifyEvent FOnStopProgress;
  TShowProgressEvent FOnShowProgress;
  std::unique_ptr<TMapObjectsList> FDisplayed;
  int FCtrlClickCount = 0;
  TNotifyEvent FOnAfterDelLayer;
  std::unique_ptr<TMapDataLinks> FDataLinks;
  TNotifyEvent FOnAfterRemoveObject;
  std::unique_ptr<TBitmap> FPanBitmap;
  std::unique_ptr<TBitmap> FMapBitmap;
  TChangingCurrentToolEvent FOnChangingCurrentTool;
  TMapNotifyEvent FOnChangeCurrentTool;
  Extended FMaxZoom = 100;
  Extended FMinZoom = 0;
  bool FUseGeneralization = true;
  int FGeneralizationLevel = 1;
  bool FShowSelection = true;
  TStyleMode FStyleMode = smBasic;
  bool FAntialiasing = false;
  bool FIsBusy = false;
  bool FFastSelection = true;
  bool FIndexRectSelection = true;
  std::unique_ptr<TBitmap> FSelectionPattern;
  TNotifyEvent FOnDeleteObject;
  int FDownX = 0;
  int FDownY = 0;
  int FLastX = 0;
  int FLastY = 0;
  bool FFirstPaint = true;
  bool FWheelZoom = true;
  bool FKeyboardNavigation = true;
  TMapNotifyEvent FOnViewChanged;

  TDrag FDrag = dgNone;
  // Wheel movement short of a whole notch (120 eighths of a degree).
  int FWheelDelta = 0;
  TViewHistory FHistory;
  bool FViewChanged = false;

  mutable std::optional<TViewTransform> FView;
  mutable TViewKey FViewKey{};
  // What drawing uses: filled at the start of a paint and kept to its end,
  // or filled afresh for each overlay drawn between paints.
  TPaintContext FContext;
  std::optional<TViewTransform> FContextView; // in device pixels
  std::optional<TViewTransform> FPaintView;   // the same view in window pixels
  mutable std::vector<TPlacedLabel> FPlacedInWindow;
  TPixels FPixelBuffer;
  bool FPainting = false;
  // Full paints of the picture so far (overlays drawn before one are gone).
  std::uint64_t FPaintCount = 0;
  TPickIndex FPickIndex;
  std::unique_ptr<TLabelPass> FLabels; // made by the first paint that has layers
  std::vector<std::size_t> FPickSlots; // reused between picks

  // Counts every change the map is told of (objects moved, added or gone,
  // layers changed), so that a walk over a copy of a list can tell cheaply
  // that nothing changed and none of its entries may have gone.
  std::uint64_t FChangeCount = 0;
  TRectIndexes FRectIndexes;
  // The departures noted for the rectangle walks under way; not owned.
  std::vector<TDepartures*> FDepartures;
};

// Draws the zoom frame in not-xor mode: drawing it twice leaves the pixels
// as they were. Keeps the canvas's pen mode and brush style. The corners are
// window positions, placed on the canvas's device pixels.
void DrawRubberBand(TCanvas& Canvas, int X1, int Y1, int X2, int Y2);

// The window positions of a point list, as the map converts them for
// drawing: clipped, and generalized when the map says so.
void PointsToPixels(const TMapPoints& Points, const TLumara& Map, TPixels& Pixels);
