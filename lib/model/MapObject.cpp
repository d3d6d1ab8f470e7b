/*
 * Implements the base map object. A pin counts use on an object and on its layer while handlers
 * run, and an ordered teardown takes the object out of its map's selection, its display list and
 * its layer. The geometry tests behind the map's point and rectangle queries rest on the even-odd
 * ring test and on part bounds. The reach and pick-box functions give a box beyond which a query
 * cannot match, but only when the object's dynamic type is exactly the base class. Paint puts the
 * object's styles on the canvas, and Draw records the object as displayed.
 */
#include "MapObject.h"

#include "Application.h"
#include "Canvas.h"
#include "Geometry.h"
#include "MapLayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>

// The layer is captured here so that the destructor lowers the count of that same layer, even if
// the object moves to another layer while pinned.
TCustomMapObject::TPin::TPin(TCustomMapObject& Object) : FObject(Object), FLayer(Object.FLayer) {
  ++FObject.FUseCount;
  if (FLayer) ++FLayer->FUseCount;
}

TCustomMapObject::TPin::~TPin() {
  --FObject.FUseCount;
  if (FLayer) --FLayer->FUseCount;
}

TCustomMapObject::TCustomMapObject() { FParts.SetWatcher(this); }

TCustomMapObject::~TCustomMapObject() { BeforeDestruction(); }

void TCustomMapObject::GeometryChanged() noexcept {
  if (FMap) FMap->ObjectGeometryChanged(this);
}

// A map being destroyed has emptied its lists and tells nobody; its objects
// only leave their layer. Destruction cannot report an error to its caller,
// so what a handler raises goes to the application.
void TCustomMapObject::BeforeDestruction() noexcept {
  // A second call returns at once, whether it comes from the destructor after an explicit call or
  // from a handler run below.
  if (FDestroying) return;
  FDestroying = true;
  TMapHost* Map = LiveMap(FMap);
  if (Map) {
    Guarded(this, [&] { Map->Unselect(this); });
    Map->Forget(this); // the displayed list, and the selection whatever a handler did
  }
  // Only an object still in its layer's list is removed from it. The map is told of the deletion
  // only after the object has left its selection, its display list and its layer.
  if (FLayer && FListed) Guarded(this, [&] { FLayer->RemoveObject(this); });
  if (!Map) return;
  Guarded(this, [&] { Map->ObjectDeleted(this); });
  Guarded(this, [&] { Map->Notify(mdlRemoveObject, this); });
  Guarded(this, [&] { Map->DoUpdate(true); });
}

void TCustomMapObject::SetMap(TMapHost* Value) {
  if (Value == FMap) return;
  // The previous map forgets the object before the pointer changes, so it keeps no reference to an
  // object it no longer shows.
  if (TMapHost* Previous = LiveMap(FMap)) Previous->Forget(this);
  FMap = Value;
}

void TCustomMapObject::SetParts(const TParts& Value) {
  // Without this guard, clearing the parts would also empty the source. Each part is copied point
  // by point into a new part.
  if (&Value == &FParts) return;
  FParts.Clear();
  for (const TPart& Part : Value) FParts.Add().SetPoints(Part.Points());
}

bool TCustomMapObject::ContainsPoint(Extended X, Extended Y) const {
  return RingsContainPoint(FParts, X, Y);
}

// Only the other object's vertices are tested, so edges that cross without any vertex lying inside
// count as no intersection.
bool TCustomMapObject::Intersects(const TCustomMapObject& MapObject) const {
  for (const TPart& Part : MapObject.Parts())
    for (const TMapPoint& Point : Part.Points())
      if (ContainsPoint(Point.X(), Point.Y())) return true;
  return false;
}

bool TCustomMapObject::Contains(const TCustomMapObject& MapObject) const {
  bool AnyVertex = false;
  for (const TPart& Part : MapObject.Parts())
    for (const TMapPoint& Point : Part.Points()) {
      // An object with no vertices is never contained, because AnyVertex stays false.
      if (!ContainsPoint(Point.X(), Point.Y())) return false;
      AnyVertex = true;
    }
  return AnyVertex;
}

bool TCustomMapObject::Within(const TCustomMapObject&) const { return true; }

bool TCustomMapObject::IntersectsRect(Extended X0, Extended Y0, Extended X1, Extended Y1) const {
  return PartBoundsMeetRect(FParts, X0, Y0, X1, Y1);
}

bool TCustomMapObject::WithinRect(Extended X0, Extended Y0, Extended X1, Extended Y1) const {
  return VerticesWithinRect(FParts, X0, Y0, X1, Y1);
}

bool TCustomMapObject::ContainsRect(Extended X0, Extended Y0, Extended X1, Extended Y1) const {
  // Only the four corners are tested against the rings.
  return ContainsPoint(X0, Y0) && ContainsPoint(X1, Y0) && ContainsPoint(X1, Y1) &&
         ContainsPoint(X0, Y1);
}

bool TCustomMapObject::PointsBox(TMapBounds& Box) const {
  Box = TMapBounds();
  for (const TPart& Part : FParts) {
    const TMapPoints& Points = Part.Points();
    // Parts without points are skipped. When the cached bounds cover a part's points they are
    // used; otherwise each vertex widens the box.
    if (Points.Count() == 0) continue;
    if (Points.BoundsCoverPoints())
      Box.Widen(Points.Bounds());
    else
      for (const TMapPoint& Point : Points) Box.Widen(Point.X(), Point.Y());
  }
  return Pickable(Box);
}

bool TCustomMapObject::Pickable(const TMapBounds& Box) {
  // An edge beyond 1e300 in magnitude, an infinity, or a NaN (its comparison fails) makes the box
  // unpickable.
  constexpr Extended Largest = 1e300L;
  const auto Small = [](Extended Value) { return std::fabs(Value) <= Largest; }; // NaN is not
  return Small(Box.MinX) && Small(Box.MinY) && Small(Box.MaxX) && Small(Box.MaxY);
}

// The even-odd test never holds outside the rings' box.
bool TCustomMapObject::PickBox(TMapBounds& Box) const {
  // A derived type's tests may differ, so only the exact base type answers a box.
  return typeid(*this) == typeid(TCustomMapObject) && PointsBox(Box);
}

// A part qualifies only where its four comparisons hold; with X0 <= X1 that
// needs the rectangle to meet the part's bounds taken in order, inverted
// (empty) bounds included. A NaN edge fails its comparison: never.
TRectReach TCustomMapObject::PartBoundsReach(TMapBounds& Box) const {
  Box = TMapBounds();
  bool Any = false;
  for (const TPart& Part : FParts) {
    const TMapBounds& Bounds = Part.Points().Bounds();
    if (std::isnan(Bounds.MinX) || std::isnan(Bounds.MinY) || std::isnan(Bounds.MaxX) ||
        std::isnan(Bounds.MaxY))
      continue;
    // Inverted bounds are put in order: MinX 5 and MaxX 2 widen the box over 2..5.
    Box.Widen(std::min(Bounds.MinX, Bounds.MaxX), std::min(Bounds.MinY, Bounds.MaxY));
    Box.Widen(std::max(Bounds.MinX, Bounds.MaxX), std::max(Bounds.MinY, Bounds.MaxY));
    Any = true;
  }
  return Any ? rrBox : rrNowhere;
}

// A vertex fails only by a comparison that holds, so a NaN coordinate binds
// nothing: a rectangle holding every vertex spans their non-NaN X and Y
// values, and an axis without any is free. No vertex: every rectangle.
TRectReach TCustomMapObject::VerticesReach(TMapBounds& Box) const {
  constexpr Extended Infinity = std::numeric_limits<Extended>::infinity();
  Extended MinX = Infinity, MinY = Infinity, MaxX = -Infinity, MaxY = -Infinity;
  bool AnyVertex = false;
  for (const TPart& Part : FParts)
    for (const TMapPoint& Point : Part.Points()) {
      AnyVertex = true;
      if (!std::isnan(Point.X())) {
        MinX = std::min(MinX, Point.X());
        MaxX = std::max(MaxX, Point.X());
      }
      if (!std::isnan(Point.Y())) {
        MinY = std::min(MinY, Point.Y());
        MaxY = std::max(MaxY, Point.Y());
      }
    }
  // For example, vertices (1,NaN) and (3,NaN) give X from 1 to 3 and leave Y unbounded.
  if (!AnyVertex) return rrAnywhere;
  if (MinX > MaxX) {
    MinX = -Infinity;
    MaxX = Infinity;
  }
  if (MinY > MaxY) {
    MinY = -Infinity;
    MaxY = Infinity;
  }
  Box = {MinX, MinY, MaxX, MaxY};
  return rrBox;
}

TRectReach TCustomMapObject::BoxReach(const TMapBounds& Given, TMapBounds& Box) {
  // A NaN edge makes the rectangle reach nowhere. Otherwise each axis is put in order, so MinX 4
  // with MaxX 1 becomes 1..4.
  if (std::isnan(Given.MinX) || std::isnan(Given.MinY) || std::isnan(Given.MaxX) ||
      std::isnan(Given.MaxY))
    return rrNowhere;
  Box = {std::min(Given.MinX, Given.MaxX), std::min(Given.MinY, Given.MaxY),
         std::max(Given.MinX, Given.MaxX), std::max(Given.MinY, Given.MaxY)};
  return rrBox;
}

TRectReach TCustomMapObject::IntersectsRectReach(TMapBounds& Box) const {
  // Derived types answer rrAnywhere, so no box narrows a query for them.
  return typeid(*this) == typeid(TCustomMapObject) ? PartBoundsReach(Box) : rrAnywhere;
}

TRectReach TCustomMapObject::WithinRectReach(TMapBounds& Box) const {
  return typeid(*this) == typeid(TCustomMapObject) ? VerticesReach(Box) : rrAnywhere;
}

void TCustomMapObject::Paint() {
  if (!FMap) return;
  const TPaintContext& Context = PaintContext();
  const TMapBounds View = Context.View->ViewBounds();
  // The object is skipped when it neither meets the view's rectangle nor encloses it.
  if (!IntersectsRect(View.MinX, View.MinY, View.MaxX, View.MaxY) &&
      !ContainsRect(View.MinX, View.MinY, View.MaxX, View.MaxY))
    return;
  TCanvas& Canvas = *Context.Canvas;
  const TStyles& Styles = FStyles.Get();
  Canvas.SetPen(Styles.Pen);
  Canvas.SetBrush(Styles.Brush);
  // Outside fast-selection mode, a selected object is marked by the selection pattern in its fill.
  if (!Context.FastSelection && GetSelected()) Canvas.Brush().SetBitmap(Context.SelectionPattern);
  Canvas.SetFont(Styles.Font);
  Draw();
}

void TCustomMapObject::Draw() {
  if (FMap) FMap->AddDisplayed(this);
}

void TCustomMapObject::DrawSelection() {
  if (!FMap) return;
  const TPaintContext& Context = PaintContext();
  if (!Context.ShowSelection) return;
  TCanvas& Canvas = *Context.Canvas;
  const TStyles& Styles = FStyles.Get();
  Canvas.SetPen(Styles.Pen);
  Canvas.SetBrush(Styles.Brush);
  Canvas.SetFont(Styles.Font);
  // The selection highlight is drawn in aqua with an XOR pen.
  Canvas.Brush().SetColor(clAqua);
  Canvas.Pen().SetColor(clAqua);
  Canvas.Pen().SetMode(pmXor);
}

TPoint TCustomMapObject::GetPixels(int PartIndex, int PointIndex) const {
  // The indices are used before the map check. Without a map the answer is a default point.
  const TMapPoint& Point = FParts[PartIndex].Points()[PointIndex];
  if (!FMap) return {};
  return FMap->View().MapToScreen(Point.X(), Point.Y(), true);
}

bool TCustomMapObject::GetSelected() const { return FMap && FMap->IsSelected(this); }

void TCustomMapObject::SetSelected(bool) { DrawSelection(); }

void TCustomMapObject::Select() {
  // Nothing is called when the object is already selected. Otherwise the map makes it the only
  // selected object.
  if (FMap && !GetSelected()) FMap->SelectOnly(this);
}
