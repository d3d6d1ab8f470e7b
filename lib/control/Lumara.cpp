#include "Lumara.h"

#include "Application.h"
#include "Canvas.h"
#include "Labels.h"
#include "MapObject.h"
#include "NumberText.h"
#include "TraceMessage.h"

#include <QResizeEvent>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <utility>

namespace {

// Reaches the off-screen image at the end of a paint whatever happened.
class TPaintClosing {
public:
  TPaintClosing(TLumara& Map, bool& Painting, TCanvas& Window, TBitmap& Image)
      : FMap(Map), FPainting(Painting), FWindow(Window), FImage(Image) {
    FPainting = true;
  }
  ~TPaintClosing() {
    FPainting = false;
    FMap.SetIsBusy(false);
    Guarded(&FMap, [&] { FWindow.Draw(0, 0, FImage); });
  }
  TPaintClosing(const TPaintClosing&) = delete;
  TPaintClosing& operator=(const TPaintClosing&) = delete;

private:
  TLumara& FMap;
  bool& FPainting;
  TCanvas& FWindow;
  TBitmap& FImage;
};

std::string ElapsedText(std::chrono::steady_clock::duration Elapsed) {
  const auto Milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(Elapsed).count();
  return Format("%.2d:%.3d", {static_cast<int>(Milliseconds / 1000 % 60),
                              static_cast<int>(Milliseconds % 1000)});
}

} // namespace

// The view after Change is recorded before the bracket closes: OnViewChanged
// runs then, and whatever its handler does to the view is its own change.
template <class TChange>
void TLumara::Navigate(TChange&& Change) {
  FHistory.Record(CurrentView());
  const TUpdateBracket Update(this);
  Change();
  FHistory.Record(CurrentView());
}

TLumara::TLumara(QWidget* Parent)
    : TCustomControl(Parent), FLayers(std::make_unique<TMapLayers>()),
      FSelection(std::make_unique<TSelection>()), FDisplayed(std::make_unique<TMapObjectsList>()),
      FDataLinks(std::make_unique<TMapDataLinks>(this)), FMapBitmap(std::make_unique<TBitmap>()) {
  CreateSelectionPattern();
  SetBounds(x(), y(), 100, 100);
  // Moves without a button reach OnMouseMove too (status texts follow the pointer).
  setMouseTracking(true);
  // Keyboard users reach the map with Tab, not only with a click.
  setFocusPolicy(Qt::StrongFocus);
  FLayers->SetMap(this);
  FSelection->SetMap(this);
}

// Nothing destroyed here tells anyone or asks for a repaint: the links are
// unbound first, the lists emptied silently, and the layers go last.
QColor TLumara::QtColor() const {
  const TColor Rgb = ColorToRGB(Color());
  return {GetRValue(Rgb), GetGValue(Rgb), GetBValue(Rgb)};
}

void TLumara::SetQtColor(const QColor& Value) {
  SetColor(RGB(Value.red(), Value.green(), Value.blue()));
}

TLumara::~TLumara() {
  BeginDestruction();
  FInUpdate = true;
  for (TMapDataLink* Link : *FDataLinks) Link->FMap = nullptr;
  FDataLinks->Clear();
  FSelection->Clear();
  FDisplayed->Clear();
  FLayers.reset();
}

void TLumara::CreateSelectionPattern() {
  FSelectionPattern = std::make_unique<TBitmap>(8, 8);
  FSelectionPattern->SetTransparent(true);
  FSelectionPattern->SetTransparentMode(tmAuto);
  // Blue, with the special default-colour value at every odd column of every
  // odd row; as a pixel that value is black.
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 8; ++X)
      FSelectionPattern->SetPixel(X, Y, X % 2 == 1 && Y % 2 == 1 ? clDefault : clBlue);
}

void TLumara::SetMinX(Extended Value) {
  const bool Changed = Value != FMinX;
  FMinX = Value;
  DoUpdate(true);
  if (Changed) ViewChanged();
}

void TLumara::SetMinY(Extended Value) {
  const bool Changed = Value != FMinY;
  FMinY = Value;
  DoUpdate(true);
  if (Changed) ViewChanged();
}

void TLumara::SetMaxX(Extended Value) {
  const bool Changed = Value != FMaxX;
  FMaxX = Value;
  DoUpdate(true);
  if (Changed) ViewChanged();
}

void TLumara::SetMaxY(Extended Value) {
  const bool Changed = Value != FMaxY;
  FMaxY = Value;
  DoUpdate(true);
  if (Changed) ViewChanged();
}

void TLumara::SetCenterX(Extended Value) {
  const bool Changed = Value != FCenterX;
  FCenterX = Value;
  DoUpdate(true);
  if (Changed) ViewChanged();
}

void TLumara::SetCenterY(Extended Value) {
  const bool Changed = Value != FCenterY;
  FCenterY = Value;
  DoUpdate(true);
  if (Changed) ViewChanged();
}

void TLumara::SetZoom(Extended Value) {
  if (Value == 0) return;
  const bool Changed = Value != FZoom;
  FZoom = Value;
  DoUpdate(true);
  if (Changed) ViewChanged();
}

void TLumara::SetLumaraDraw(bool Value) {
  FLumaraDraw = Value;
  DoUpdate(true);
}

void TLumara::SetUseGeneralization(bool Value) {
  if (Value == FUseGeneralization) return;
  FUseGeneralization = Value;
  DoUpdate(true);
}

void TLumara::SetGeneralizationLevel(int Value) {
  if (Value == FGeneralizationLevel) return;
  FGeneralizationLevel = Value;
  DoUpdate(true);
}

void TLumara::SetShowSelection(bool Value) {
  if (Value == FShowSelection) return;
  FShowSelection = Value;
  DoUpdate(true);
}

void TLumara::SetStyleMode(TStyleMode Value) {
  if (Value == FStyleMode) return;
  FStyleMode = Value;
  DoUpdate(true);
}

void TLumara::SetAntialiasing(bool Value) {
  if (Value == FAntialiasing) return;
  FAntialiasing = Value;
  DoUpdate(true);
}

void TLumara::SetFastSelection(bool Value) {
  if (Value == FFastSelection) return;
  FFastSelection = Value;
  DoUpdate(true);
}

void TLumara::SetCurrentTool(TMapTool Value) {
  if (Value == FCurrentTool) return;
  bool AllowSetTool = true;
  if (FOnChangingCurrentTool) FOnChangingCurrentTool(this, FCurrentTool, AllowSetTool);
  if (!AllowSetTool) return;
  CancelDrag();
  FCurrentTool = Value;
  SetCursor(Value == mtZoomIn || Value == mtZoomOut ? crHandPoint
            : Value == mtPan                        ? crSizeAll
                                                    : crDefault);
  if (FOnChangeCurrentTool) FOnChangeCurrentTool(this);
}

const TViewTransform& TLumara::View() const {
  const TViewKey Key{FCenterX, FCenterY, FZoom,         FMinX,         FMinY,
                     FMaxX,    FMaxY,    ClientWidth(), ClientHeight()};
  if (!FView || !(Key == FViewKey)) {
    FView.reset();
    FView.emplace(FCenterX, FCenterY, FZoom, FMinX, FMinY, FMaxX, FMaxY, ClientWidth(),
                  ClientHeight());
    FViewKey = Key;
  }
  return *FView;
}

void TLumara::MapToScreen(Extended X, Extended Y, int& PX, int& PY, bool Clip) const {
  View().MapToScreen(X, Y, PX, PY, Clip);
}

void TLumara::ScreenToMap(int X, int Y, Extended& MX, Extended& MY) const {
  View().ScreenToMap(X, Y, MX, MY);
}

TMapBounds TLumara::GetViewBounds() const { return View().ViewBounds(); }

void PointsToPixels(const TMapPoints& Points, const TLumara& Map, TPixels& Pixels) {
  Map.View().PointsToPixels(Points, Map.UseGeneralization(), Map.GeneralizationLevel(), Pixels);
}

// Drawing goes to device pixels: the context's view is the map's view scaled
// by the canvas's ratio, so positions are rounded once, on the device grid.
// The map's own view (answers, picking) stays in window pixels.
void TLumara::FillPaintContext(TCanvas& Canvas) {
  const double Ratio = Canvas.PixelRatio();
  FPaintView.reset();
  FPaintView.emplace(View());
  FContextView.reset();
  FContextView.emplace(FPaintView->Scaled(Ratio, DeviceLength(ClientWidth(), Ratio),
                                          DeviceLength(ClientHeight(), Ratio)));
  FContext.Canvas = &Canvas;
  FContext.View = &*FContextView;
  FContext.Generalize = FUseGeneralization;
  FContext.GeneralizationLevel = FGeneralizationLevel;
  FContext.LumaraDraw = FLumaraDraw;
  FContext.ShowSelection = FShowSelection;
  FContext.WrittenStyles = FStyleMode == smFull;
  FContext.Antialias = FAntialiasing;
  FContext.FastSelection = FFastSelection;
  FContext.SelectionPattern = FSelectionPattern.get();
  FContext.Pixels = &FPixelBuffer;
}

// A paint keeps the context it started with; an overlay takes the settings
// of the moment.
const TPaintContext& TLumara::PaintContext() {
  if (!FPainting) FillPaintContext(*GetCanvas());
  return FContext;
}

TCanvas* TLumara::GetCanvas() { return FIsBusy ? FMapBitmap->Canvas() : Canvas(); }

TCanvas* TLumara::GetMapCanvas() { return FMapBitmap->Canvas(); }

void TLumara::EndUpdate(bool Repaint) {
  FInUpdate = false;
  if (Repaint) DoUpdate(true);
  TellViewChanged();
}

void TLumara::DoUpdate(bool) {
  if (!FInUpdate && !Destroying()) Invalidate();
}

void TLumara::Paint() {
  TCanvas& Window = *Canvas();
  // The picture about to reach the window covers any frame or shifted snapshot.
  if (FFirstPaint || !FInUpdate) DropDrag();
  if (FFirstPaint) {
    FFirstPaint = false;
    ++FPaintCount;
    Window.FillRect(Rect(0, 0, Window.Width(), Window.Height()));
  }
  if (FInUpdate) return;
  // A handler called during the paint (progress) that asks for a repaint
  // gets it after this one, not in the middle of it.
  if (FPainting) {
    Invalidate();
    return;
  }
  ++FPaintCount; // the picture is painted anew: overlays drawn so far go
  const auto Started = std::chrono::steady_clock::now();
  TPaintClosing Closing(*this, FPainting, Window, *FMapBitmap);
  FIsBusy = true;
  FDisplayed->Clear();
  const double Ratio = PixelRatio();
  FMapBitmap->SetPixelRatio(Ratio);
  FMapBitmap->SetSize(DeviceLength(Width(), Ratio), DeviceLength(Height(), Ratio));
  TCanvas& Image = *FMapBitmap->Canvas();
  FillPaintContext(Image);
  // One fill of the background leaves the image and the canvas as the
  // framework's two (the bitmap's, then the canvas's after its reset) would.
  Image.Pen().SetMode(pmCopy);
  Image.Brush().SetStyle(bsSolid);
  Image.Brush().SetColor(Color());
  // The last paint may have left the selection pattern on the brush.
  Image.Brush().SetBitmap(nullptr);
  Image.FillRect(Rect(0, 0, Image.Width(), Image.Height()));
  if (FLayers->Count() == 0) return;
  PaintLayers();
  TraceMessage([&] {
    return Format("DrawTime = %S", {ElapsedText(std::chrono::steady_clock::now() - Started)});
  });
}

void TLumara::PaintLayers() {
  StartProgress(0, FLayers->Count() - 1, "");
  for (int Index = 0; Index < FLayers->Count(); ++Index) {
    FLayers->GetLayer(Index)->Paint();
    ShowProgress(Index);
  }
  // Labels go over every layer and under the highlights.
  if (!FLabels) FLabels = std::make_unique<TLabelPass>();
  FLabels->Run(*FDisplayed, *FLayers, FContext, Color());
  if (FFastSelection) FSelection->Paint();
  TCanvas& Image = *FMapBitmap->Canvas();
  Image.Pen().SetMode(pmCopy);
  Image.Brush().SetStyle(bsSolid);
  Image.Brush().SetColor(Color());
  StopProgress();
  if (FOnUpdate) FOnUpdate(this);
}

// Labels are placed in device pixels; their boxes are answered in window
// pixels (each covering the device box).
const std::vector<TPlacedLabel>& TLumara::PlacedLabels() const {
  static const std::vector<TPlacedLabel> None;
  if (!FLabels) return None;
  const double Ratio = FMapBitmap->PixelRatio();
  if (Ratio == 1) return FLabels->Placed();
  FPlacedInWindow = FLabels->Placed();
  const auto Down = [Ratio](int Value) { return static_cast<int>(std::floor(Value / Ratio)); };
  const auto Up = [Ratio](int Value) { return static_cast<int>(std::ceil(Value / Ratio)); };
  for (TPlacedLabel& Label : FPlacedInWindow)
    Label.Box =
        Rect(Down(Label.Box.Left), Down(Label.Box.Top), Up(Label.Box.Right), Up(Label.Box.Bottom));
  return FPlacedInWindow;
}

// At a ratio above 1 the logical copy takes the device pixel under each
// window pixel's centre.
void TLumara::AssignToBitmap(TBitmap& Bitmap, bool DeviceSize) {
  TCanvas& Source = *GetCanvas();
  const TRect Shown = Rect(0, 0, Source.Width(), Source.Height());
  const double Ratio = DeviceSize ? Source.PixelRatio() : 1;
  const int W = DeviceSize ? Source.Width() : Width();
  const int H = DeviceSize ? Source.Height() : Height();
  TBitmap Copy(W, H);
  Copy.SetPixelRatio(Ratio);
  // The device image is the window's size at the ratio, rounded up: the
  // logical copy scales all of it.
  Copy.Canvas()->CopyRect(Rect(0, 0, W, H), Source, Shown);
  Bitmap.Assign(Copy);
}

void TLumara::StartProgress(int Min, int Max, const std::string& Title) {
  if (FOnStartProgress) FOnStartProgress(this, Min, Max, Title);
}

void TLumara::ShowProgress(int Progress) {
  if (FOnShowProgress) FOnShowProgress(this, Progress);
}

void TLumara::StopProgress() {
  if (FOnStopProgress) FOnStopProgress(this);
}

void TLumara::SelectObjectAt(Extended X, Extended Y, bool ClearSelection) {
  if (FDisplayed->Count() == 0) return;
  if (FCtrlClickCount > 0) FSelection->Clear();
  const int StartLayer = FLayers->Count() - 1 - FCtrlClickCount;
  TraceMessage([&] {
    return Format("Start Searching Object From Layer %S To Layer %S", {IntToStr(StartLayer), "0"});
  });
  if (TCustomMapObject* Object = FirstObjectAt(X, Y, StartLayer)) {
    if (!FSelection->Contains(Object))
      FSelection->Add(Object, ClearSelection);
    else if (!ClearSelection)
      FSelection->Remove(Object);
    if (FFastSelection && FOnUpdate) FOnUpdate(this);
    return;
  }
  FSelection->Clear();
}

bool TLumara::PickCandidates(Extended X, Extended Y) {
  const TViewTransform* Current = nullptr;
  try {
    Current = &View();
  } catch (const EZeroDivide&) {
    return false; // the objects' own hit tests report the extent
  }
  return FPickIndex.Candidates(*FDisplayed, *Current, X, Y, FPickSlots);
}

// Candidates are tested layer by layer from the top, each layer's in list
// order: the order of the walk, without the objects that cannot be hit.
TCustomMapObject* TLumara::FirstObjectAt(Extended X, Extended Y, int StartLayer) {
  if (StartLayer < 0) return nullptr;
  if (!PickCandidates(X, Y)) return FirstObjectAtByWalk(X, Y, StartLayer);
  std::unordered_map<const TMapLayer*, int> Eligible;
  for (int LayerIndex = StartLayer; LayerIndex >= 0; --LayerIndex) {
    const TMapLayer* Layer = FLayers->GetLayer(LayerIndex);
    if (Layer->Visible() && Layer->Selectable()) Eligible.emplace(Layer, LayerIndex);
  }
  std::vector<std::pair<int, std::size_t>> Ranked; // layer index, slot
  for (const std::size_t Slot : FPickSlots) {
    const auto Found = Eligible.find(FDisplayed->SlotItem(Slot)->Layer());
    if (Found != Eligible.end()) Ranked.emplace_back(-Found->second, Slot);
  }
  std::sort(Ranked.begin(), Ranked.end());
  for (const auto& [Rank, Slot] : Ranked) {
    TCustomMapObject* Object = FDisplayed->SlotItem(Slot);
    if (Object->ContainsPoint(X, Y)) return Object;
  }
  return nullptr;
}

TCustomMapObject* TLumara::FirstObjectAtByWalk(Extended X, Extended Y, int StartLayer) {
  for (int LayerIndex = StartLayer; LayerIndex >= 0; --LayerIndex) {
    const TMapLayer* Layer = FLayers->GetLayer(LayerIndex);
    if (!Layer->Visible() || !Layer->Selectable()) continue;
    for (TCustomMapObject* Object : *FDisplayed)
      if (Object->Layer() == Layer && Object->ContainsPoint(X, Y)) return Object;
  }
  return nullptr;
}

void TLumara::SelectObjectsAt(Extended X, Extended Y, bool ClearSelection) {
  if (FDisplayed->Count() == 0) return;
  StartProgress(0, 0, "");
  if (ClearSelection) FSelection->Clear();
  // Selecting calls out only through OnAddSelection and the observers; with
  // neither, nothing moves while the candidates are walked.
  if (FOnAddSelection || FDataLinks->Count() > 0 || !PickCandidates(X, Y)) {
    SelectObjectsAtByWalk(X, Y);
  } else {
    const std::vector<std::size_t> Slots = FPickSlots;
    for (int LayerIndex = FLayers->Count() - 1; LayerIndex >= 0; --LayerIndex) {
      const TMapLayer* Layer = FLayers->GetLayer(LayerIndex);
      if (!Layer->Selectable()) continue;
      for (const std::size_t Slot : Slots) {
        TCustomMapObject* Object = FDisplayed->SlotItem(Slot);
        if (Object->Layer() == Layer && Object->ContainsPoint(X, Y) &&
            !FSelection->Contains(Object))
          FSelection->Add(Object, false);
      }
    }
  }
  if (FFastSelection && FOnUpdate) FOnUpdate(this);
  StopProgress();
}

void TLumara::SelectObjectsAtByWalk(Extended X, Extended Y) {
  for (int LayerIndex = FLayers->Count() - 1; LayerIndex >= 0; --LayerIndex) {
    // Handlers of the selection may delete layers and objects as we go.
    if (LayerIndex >= FLayers->Count()) continue;
    const TMapLayer* Layer = FLayers->GetLayer(LayerIndex);
    if (!Layer->Selectable()) continue;
    // Selecting may draw, and drawing may list objects again: walk a copy,
    // and drop from it what left the map since it was made.
    std::vector<TCustomMapObject*> Candidates;
    for (TCustomMapObject* Object : *FDisplayed)
      if (Object->Layer() == Layer) Candidates.push_back(Object);
    std::uint64_t Seen = FChangeCount;
    for (std::size_t Index = 0; Index < Candidates.size(); ++Index) {
      if (FChangeCount != Seen) {
        const auto Gone = [this](const TCustomMapObject* Object) {
          return !FDisplayed->Contains(Object);
        };
        Candidates.erase(std::remove_if(Candidates.begin() + static_cast<std::ptrdiff_t>(Index),
                                        Candidates.end(), Gone),
                         Candidates.end());
        Seen = FChangeCount;
        if (Index >= Candidates.size()) break;
      }
      TCustomMapObject* Object = Candidates[Index];
      if (Object->ContainsPoint(X, Y) && !FSelection->Contains(Object))
        FSelection->Add(Object, false);
    }
  }
}

namespace {

// Notes what leaves the map while a rectangle walk is under way.
class TDeparturesWatch {
public:
  explicit TDeparturesWatch(std::vector<TDepartures*>& Watches) : FWatches(Watches) {
    FWatches.push_back(&FDepartures);
  }
  ~TDeparturesWatch() { std::erase(FWatches, &FDepartures); }
  TDeparturesWatch(const TDeparturesWatch&) = delete;
  TDeparturesWatch& operator=(const TDeparturesWatch&) = delete;
  [[nodiscard]] const TDepartures& Departures() const { return FDepartures; }

private:
  std::vector<TDepartures*>& FWatches;
  TDepartures FDepartures;
};

bool HasNaN(const TMapBounds& Rect) {
  return std::isnan(Rect.MinX) || std::isnan(Rect.MinY) || std::isnan(Rect.MaxX) ||
         std::isnan(Rect.MaxY);
}

} // namespace

void TLumara::SelectObjectsInRect(Extended X0, Extended Y0, Extended X1, Extended Y1,
                                  bool ClearSelection, TRectSelectMode Mode) {
  const TMapBounds Rect{std::min(X0, X1), std::min(Y0, Y1), std::max(X0, X1), std::max(Y0, Y1)};
  TMapProgress Progress(this, 0, 0, "");
  if (ClearSelection) FSelection->Clear();
  FRectIndexes.Prune(*FLayers);
  // What the listeners of the selection change is counted as it happens,
  // and the index path then walks the rest of the layer.
  const bool Narrow = FIndexRectSelection && !HasNaN(Rect);
  // The layers as they are listed now, from the top down: handlers may add,
  // move or delete layers as we go, and a layer that left is skipped.
  const std::vector<TMapLayer*> Layers = FLayers->Listed();
  const TDeparturesWatch Watch(FDepartures);
  const TDepartures& Departed = Watch.Departures();
  for (auto Layer = Layers.rbegin(); Layer != Layers.rend(); ++Layer) {
    if (Departed.Any() && (Departed.LayerGone(*Layer) || FLayers->IndexOf(*Layer) < 0)) continue;
    if (!(*Layer)->Selectable() || !(*Layer)->ValidZoom()) continue;
    if (!Narrow || !SelectInRectByIndex(**Layer, Rect, Mode))
      SelectInRectByWalk(**Layer, Rect, Mode);
  }
  if (FFastSelection && FOnUpdate) FOnUpdate(this);
  Progress.Finish();
}

void TLumara::SetIndexRectSelection(bool Value) {
  FIndexRectSelection = Value;
  if (!Value) FRectIndexes = TRectIndexes();
}

void TLumara::SelectIfInRect(TCustomMapObject* Object, const TMapBounds& Rect,
                             TRectSelectMode Mode) {
  const bool Holds = Mode == rsmWithin
                         ? Object->WithinRect(Rect.MinX, Rect.MinY, Rect.MaxX, Rect.MaxY)
                         : Object->IntersectsRect(Rect.MinX, Rect.MinY, Rect.MaxX, Rect.MaxY);
  if (Holds) FSelection->Add(Object, false); // does nothing for a selected object
}

// The layer's objects as they are when the walk begins; those that leave
// the map meanwhile are skipped, and the walk ends when the layer leaves.
void TLumara::SelectInRectByWalk(TMapLayer& Layer, const TMapBounds& Rect, TRectSelectMode Mode) {
  std::vector<TCustomMapObject*> Objects;
  Objects.reserve(static_cast<std::size_t>(Layer.GetObjectCount()));
  for (const std::unique_ptr<TCustomMapObject>& Object : Layer) Objects.push_back(Object.get());
  const TDeparturesWatch Watch(FDepartures);
  const TDepartures& Departed = Watch.Departures();
  for (TCustomMapObject* Object : Objects) {
    if (Departed.Any()) {
      if (Departed.LayerGone(&Layer) || FLayers->IndexOf(&Layer) < 0) return;
      if (Departed.Gone(Object)) continue;
    }
    SelectIfInRect(Object, Rect, Mode);
  }
}

// The candidates are the objects the walk would select while nothing
// changes. When something does (an object's drawing of its highlight may
// move or delete objects), the rest of the layer is walked as the walk
// would: every entry after the current one that was there at the start.
bool TLumara::SelectInRectByIndex(TMapLayer& Layer, const TMapBounds& Rect, TRectSelectMode Mode) {
  const std::shared_ptr<TRectIndex> Index = FRectIndexes.For(&Layer, Mode);
  std::vector<std::uint32_t> Entries;
  if (!Index->Candidates(Layer, Rect, Entries)) return false;
  const TInUse Busy = Index->Use();
  const std::size_t Known = Index->EntryCount();
  const TDeparturesWatch Watch(FDepartures);
  const TDepartures& Departed = Watch.Departures();
  const std::uint64_t Unchanged = FChangeCount;
  // Whether the entry's object is still there to be asked.
  const auto Present = [&](TCustomMapObject* Object) {
    return Object && !(Departed.Any() && Departed.Gone(Object));
  };
  const auto LayerGone = [&] {
    return Departed.Any() && (Departed.LayerGone(&Layer) || FLayers->IndexOf(&Layer) < 0);
  };
  for (const std::uint32_t Entry : Entries) {
    if (TCustomMapObject* Object = Index->Entry(Entry); Present(Object))
      SelectIfInRect(Object, Rect, Mode);
    if (FChangeCount == Unchanged) continue;
    for (std::size_t Later = Entry + 1; Later < Known && !LayerGone(); ++Later)
      if (TCustomMapObject* Object = Index->Entry(Later); Present(Object))
        SelectIfInRect(Object, Rect, Mode);
    break;
  }
  return true;
}

void TLumara::ZoomToObjects(const std::vector<TCustomMapObject*>& Objects) {
  if (Objects.empty()) return;
  TMapBounds Extent;
  for (const TCustomMapObject* Object : Objects) {
    const TParts& Parts = Object->Parts();
    if (Parts.Count() == 1 && Parts[0].Points().Count() == 1) {
      const TMapPoint& Point = Parts[0].Points()[0];
      Extent.Widen(Point.X(), Point.Y());
    } else {
      Extent.Widen(Parts.Bounds());
    }
  }
  Navigate([&] {
    SetCenterX((Extent.MaxX - Extent.MinX) / 2 + Extent.MinX);
    SetCenterY((Extent.MaxY - Extent.MinY) / 2 + Extent.MinY);
    if (Extent.MaxX != Extent.MinX && Extent.MaxY != Extent.MinY)
      SetZoom(std::fabs(std::max((FMaxX - FMinX) / (Extent.MaxX - Extent.MinX),
                                 (FMaxY - FMinY) / (Extent.MaxY - Extent.MinY))));
  });
}

void TLumara::AddDisplayed(TCustomMapObject* MapObject) {
  if (MapObject->Destroying()) return;
  FDisplayed->Add(MapObject);
  // A paint lays the grid out for the view it draws in.
  FPickIndex.Noted(*FDisplayed, FDisplayed->SlotCount() - 1,
                   FPainting && FPaintView ? &*FPaintView : nullptr);
}

void TLumara::ObjectGeometryChanged(const TCustomMapObject* MapObject) noexcept {
  FPickIndex.Moved(MapObject);
  ++FChangeCount;
  FRectIndexes.Moved(MapObject);
}

bool TLumara::IsSelected(const TCustomMapObject* MapObject) const {
  return FSelection->Contains(MapObject);
}

void TLumara::SelectOnly(TCustomMapObject* MapObject) { FSelection->Add(MapObject, true); }

void TLumara::Unselect(TCustomMapObject* MapObject) { FSelection->Remove(MapObject); }

void TLumara::UnselectLayer(const TMapLayer* Layer) { FSelection->RemoveLayer(Layer); }

void TLumara::Forget(const TCustomMapObject* MapObject) noexcept {
  ++FChangeCount;
  FRectIndexes.Left(MapObject);
  for (TDepartures* Departures : FDepartures) Departures->ObjectLeft(MapObject);
  FDisplayed->RemoveAll(MapObject);
  FSelection->RemoveAll(MapObject);
}

void TLumara::ForgetLayer(const TMapLayer* Layer) noexcept {
  ++FChangeCount;
  FRectIndexes.LayerLeft(Layer);
  for (TDepartures* Departures : FDepartures) Departures->LayerLeft(Layer);
  FDisplayed->RemoveAllOfLayer(Layer);
  FSelection->RemoveAllOfLayer(Layer);
}

void TLumara::Notify(TMapDataLinkEvent Event, TObject* Sender) {
  ++FChangeCount;
  if (Event == mdlAddObject)
    if (const auto* Layer = dynamic_cast<const TMapLayer*>(Sender)) FRectIndexes.Added(Layer);
  FDataLinks->TraceMapEvent(Event, Sender);
}

void TLumara::LayerAdded(TMapLayer* Layer) {
  if (FOnAddLayer) FOnAddLayer(this, Layer);
}

void TLumara::BeforeDelLayer(TMapLayer* Layer, bool ConfirmDelete, bool& AllowDelete) {
  // A layer made later may take the address of this one: its index goes now
  // (refusing the deletion only costs building it again).
  FRectIndexes.LayerLeft(Layer);
  if (FOnBeforeDelLayer) FOnBeforeDelLayer(this, Layer, ConfirmDelete, AllowDelete);
}

void TLumara::AfterDelLayer() {
  if (FOnAfterDelLayer) FOnAfterDelLayer(this);
}

void TLumara::ObjectDeleted(TCustomMapObject* MapObject) {
  if (FOnDeleteObject) FOnDeleteObject(MapObject);
}

// ---- Mouse tools -----------------------------------------------------------

void DrawRubberBand(TCanvas& Canvas, int X1, int Y1, int X2, int Y2) {
  const double Ratio = Canvas.PixelRatio();
  X1 = DevicePosition(X1, Ratio);
  Y1 = DevicePosition(Y1, Ratio);
  X2 = DevicePosition(X2, Ratio);
  Y2 = DevicePosition(Y2, Ratio);
  const TPenMode OldMode = Canvas.Pen().Mode();
  const TBrushStyle OldStyle = Canvas.Brush().Style();
  Canvas.Pen().SetMode(pmNotXor);
  Canvas.Pen().SetColor(clBlack);
  Canvas.Pen().SetWidth(1);
  Canvas.Brush().SetStyle(bsClear);
  Canvas.Rectangle(X1, Y1, X2, Y2);
  Canvas.Brush().SetStyle(OldStyle);
  Canvas.Pen().SetMode(OldMode);
}

void TLumara::SetBounds(int Left, int Top, int Width, int Height) {
  if (Width != this->Width() || Height != this->Height()) CancelDrag();
  TCustomControl::SetBounds(Left, Top, Width, Height);
}

void TLumara::resizeEvent(QResizeEvent* Event) {
  Guarded(this, [&] {
    if (Event->size() != Event->oldSize()) CancelDrag();
  });
  TCustomControl::resizeEvent(Event);
}

// The shown picture, its frame and its snapshot were made for the old ratio;
// the paint that follows covers them all.
void TLumara::PixelRatioChanged() {
  DropDrag();
  ++FPaintCount;
}

void TLumara::DropDrag() {
  FDrag = dgNone;
  FPanBitmap.reset();
}

void TLumara::CancelDrag() {
  const TDrag Drag = std::exchange(FDrag, dgNone);
  // The snapshot goes whatever happens below.
  const std::unique_ptr<TBitmap> Snapshot = std::move(FPanBitmap);
  if (Drag == dgZoomIn || Drag == dgZoomOut)
    DrawRubberBand(*GetCanvas(), FDownX, FDownY, FLastX, FLastY);
  else if (Drag == dgPan && Snapshot)
    GetCanvas()->Draw(0, 0, *Snapshot);
}

void TLumara::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  SetFocus();
  // A second button pressed during a drag ends it: the drag's corners are
  // about to be replaced.
  CancelDrag();
  FDownX = FLastX = X;
  FDownY = FLastY = Y;
  if (Button != mbLeft) return;
  // A repaint still pending would come in the middle of the drag and end
  // it: the drag starts on the current picture instead. The paint's handlers
  // may change the tool, so it is read afterwards.
  if (FCurrentTool == mtZoomIn || FCurrentTool == mtZoomOut || FCurrentTool == mtPan) {
    if (isVisible()) repaint();
  }
  switch (FCurrentTool) {
  case mtSelector:
    SelectorPress(Shift, X, Y);
    break;
  case mtZoomIn:
  case mtZoomOut:
    DrawRubberBand(*GetCanvas(), FDownX, FDownY, FLastX, FLastY);
    FDrag = FCurrentTool == mtZoomIn ? dgZoomIn : dgZoomOut;
    break;
  case mtPan: {
    TCanvas& Window = *GetCanvas();
    auto Snapshot = std::make_unique<TBitmap>(Window.Width(), Window.Height());
    const TRect Whole = Rect(0, 0, Window.Width(), Window.Height());
    Snapshot->Canvas()->CopyRect(Whole, Window, Whole);
    FPanBitmap = std::move(Snapshot);
    FDrag = dgPan;
    break;
  }
  case mtArrow:
    break;
  }
}

// Ctrl-clicks reach one layer further down each time, and back to the top
// after the bottom layer.
void TLumara::SelectorPress(TShiftState Shift, int X, int Y) {
  Extended MX = 0, MY = 0;
  ScreenToMap(X, Y, MX, MY);
  if ((Shift & ssCtrl) != 0 && FLayers->Count() - 1 > FCtrlClickCount)
    ++FCtrlClickCount;
  else
    FCtrlClickCount = 0;
  SelectObjectAt(MX, MY, (Shift & ssShift) == 0);
}

void TLumara::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  // The host's handler may have ended the drag (a new tool, a new view).
  if ((Shift & ssLeft) == 0 || FDrag == dgNone) return;
  if (FDrag == dgPan) {
    PanMove(X, Y);
    return;
  }
  TCanvas& Window = *GetCanvas();
  DrawRubberBand(Window, FDownX, FDownY, FLastX, FLastY);
  FLastX = X;
  FLastY = Y;
  DrawRubberBand(Window, FDownX, FDownY, FLastX, FLastY);
}

// The snapshot shifted by the drag, and the background where it leaves the
// window uncovered: the cost does not depend on the map. The shift is the
// drag's in device pixels.
void TLumara::PanMove(int X, int Y) {
  FLastX = X;
  FLastY = Y;
  TCanvas& Window = *GetCanvas();
  const int DX = DevicePosition(FLastX - FDownX, Window.PixelRatio());
  const int DY = DevicePosition(FLastY - FDownY, Window.PixelRatio());
  const int W = Window.Width();
  const int H = Window.Height();
  Window.Brush().SetStyle(bsSolid);
  Window.Brush().SetColor(Color());
  if (DX > 0) Window.FillRect(Rect(0, 0, DX, H));
  if (DY > 0) Window.FillRect(Rect(0, 0, W, DY));
  if (DX < 0) Window.FillRect(Rect(W + DX, 0, W, H));
  if (DY < 0) Window.FillRect(Rect(0, H + DY, W, H));
  if (FPanBitmap) Window.Draw(DX, DY, *FPanBitmap);
  ++FPaintCount; // the window shows the picture shifted: no overlay patch fits it
}

void TLumara::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft && FDrag != dgNone) {
    const TDrag Drag = std::exchange(FDrag, dgNone);
    if (Drag == dgPan) {
      FPanBitmap.reset();
      PanRelease();
    } else {
      DrawRubberBand(*GetCanvas(), FDownX, FDownY, FLastX, FLastY);
      ZoomRelease(Drag);
    }
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

// The middle of the frame becomes the centre. The frame's size is its longer
// side, so a drag in any direction zooms by how far it went.
void TLumara::ZoomRelease(TDrag Drag) {
  const int CX = FDownX + (FLastX - FDownX) / 2;
  const int CY = FDownY + (FLastY - FDownY) / 2;
  Extended MX = 0, MY = 0;
  ScreenToMap(CX, CY, MX, MY);
  const int D = std::max(std::abs(FLastX - FDownX), std::abs(FLastY - FDownY));
  Extended NewZoom = 0;
  if (Drag == dgZoomIn)
    NewZoom = std::min(FMaxZoom, D == 0 ? FZoom * 2 : ClientWidth() * FZoom / D);
  else
    NewZoom = std::max(FMinZoom, D == 0 ? FZoom / 2 : FZoom * D / ClientWidth());
  if (NewZoom == FZoom) return;
  Navigate([&] {
    SetZoom(NewZoom);
    // Zoom 1 shows the whole map again, centred.
    const bool Whole = FZoom == 1;
    SetCenterX(Whole ? 0 : MX);
    SetCenterY(Whole ? 0 : MY);
  });
}

// The map point under the press ends under the release.
void TLumara::PanRelease() {
  if (FDownX == FLastX && FDownY == FLastY) return;
  Extended AX = 0, AY = 0, BX = 0, BY = 0;
  ScreenToMap(FLastX, FLastY, AX, AY);
  ScreenToMap(FDownX, FDownY, BX, BY);
  Navigate([&] {
    SetCenterX(FCenterX - (AX - BX));
    SetCenterY(FCenterY - (AY - BY));
  });
}

// ---- Navigation: wheel, keys, full extent, history -------------------------

void TLumara::ViewChanged() {
  FViewChanged = true;
  CancelDrag();
  if (!FInUpdate) TellViewChanged();
}

void TLumara::TellViewChanged() {
  if (!FViewChanged || Destroying()) return;
  FViewChanged = false;
  if (FOnViewChanged) FOnViewChanged(this);
}

Extended TLumara::LimitedZoom(Extended Wanted) const {
  if (Wanted > FZoom) return std::max(FZoom, std::min(FMaxZoom, Wanted));
  if (Wanted < FZoom && FMinZoom != 0) return std::min(FZoom, std::max(FMinZoom, Wanted));
  return Wanted;
}

// The map point under (X, Y) stays under it.
void TLumara::ZoomAbout(Extended NewZoom, int X, int Y) {
  if (NewZoom == FZoom) return;
  Extended MX = 0, MY = 0;
  ScreenToMap(X, Y, MX, MY);
  Navigate([&] {
    SetZoom(NewZoom);
    const Extended Scale = View().Scale();
    SetCenterX(MX - (X - ClientWidth() / 2.0L) / Scale);
    SetCenterY(MY - (ClientHeight() / 2.0L - Y) / Scale);
  });
}

void TLumara::WheelNotches(int Notches, int X, int Y) {
  ZoomAbout(LimitedZoom(FZoom * std::ldexp(1.0L, Notches)), X, Y);
}

void TLumara::wheelEvent(QWheelEvent* Event) {
  if (!FWheelZoom) {
    Event->ignore();
    return;
  }
  Event->accept();
  try {
    // Fine-grained wheels and touch pads send parts of a notch: they add up,
    // and a turn the other way starts afresh.
    const int Delta = Event->angleDelta().y();
    // A sideways turn is not ours: a surrounding scroll area may want it.
    if (Delta == 0) {
      Event->ignore();
      return;
    }
    if ((Delta > 0 && FWheelDelta < 0) || (Delta < 0 && FWheelDelta > 0)) FWheelDelta = 0;
    FWheelDelta += Delta;
    const int Notches = FWheelDelta / 120;
    if (Notches == 0) return;
    FWheelDelta -= Notches * 120;
    const QPointF Pointer = Event->position();
    WheelNotches(Notches, static_cast<int>(Pointer.x()), static_cast<int>(Pointer.y()));
  } catch (...) {
    Application->HandleException(this);
  }
}

void TLumara::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  constexpr std::uint16_t VkEscape = 27;
  if (Key == VkEscape && FDrag != dgNone) {
    CancelDrag();
    Key = 0;
    return;
  }
  // Keys with Ctrl or Alt stay the host's shortcuts.
  if (!FKeyboardNavigation || Key == 0 || (Shift & (ssCtrl | ssAlt)) != 0) return;
  if (NavigationKey(Key)) Key = 0;
}

bool TLumara::NavigationKey(std::uint16_t Key) {
  constexpr std::uint16_t VkHome = 36, VkLeft = 37, VkUp = 38, VkRight = 39, VkDown = 40,
                          VkAdd = 0x6B, VkSubtract = 0x6D;
  switch (Key) {
  case VkLeft:
    PanByQuarter(-1, 0);
    return true;
  case VkRight:
    PanByQuarter(1, 0);
    return true;
  case VkUp:
    PanByQuarter(0, 1);
    return true;
  case VkDown:
    PanByQuarter(0, -1);
    return true;
  case VkAdd:
  case VkSubtract: {
    const Extended NewZoom = LimitedZoom(Key == VkAdd ? FZoom * 2 : FZoom / 2);
    if (NewZoom != FZoom) Navigate([&] { SetZoom(NewZoom); });
    return true;
  }
  case VkHome:
    ZoomToFullExtent();
    return true;
  default:
    return false;
  }
}

// Right and Up are -1, 0 or 1: the view moves that way by a quarter of its size.
void TLumara::PanByQuarter(int Right, int Up) {
  const TMapBounds Shown = GetViewBounds();
  const Extended StepX = (Shown.MaxX - Shown.MinX) / 4 * Right;
  const Extended StepY = (Shown.MaxY - Shown.MinY) / 4 * Up;
  Navigate([&] {
    if (StepX != 0) SetCenterX(FCenterX + StepX);
    if (StepY != 0) SetCenterY(FCenterY + StepY);
  });
}

void TLumara::ZoomToFullExtent() {
  std::vector<TCustomMapObject*> Objects;
  for (const TMapLayer& Layer : *FLayers) {
    if (!Layer.Visible()) continue;
    for (const auto& Object : Layer) Objects.push_back(Object.get());
  }
  ZoomToObjects(Objects);
}

void TLumara::ShowView(const TMapView& View) {
  const TUpdateBracket Update(this);
  SetZoom(View.Zoom);
  SetCenterX(View.CenterX);
  SetCenterY(View.CenterY);
}

void TLumara::ZoomPrevious() {
  if (const auto View = FHistory.StepBack(CurrentView())) ShowView(*View);
}

void TLumara::ZoomNext() {
  if (const auto View = FHistory.StepForward()) ShowView(*View);
}

bool TLumara::CanZoomPrevious() const { return FHistory.Previous(CurrentView()).has_value(); }

bool TLumara::CanZoomNext() const { return FHistory.Next().has_value(); }
