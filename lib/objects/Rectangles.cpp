#include "Rectangles.h"

#include "Canvas.h"
#include "MifStyles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <typeinfo>

namespace {

// Whether two closed intervals share a point.
bool Overlap(Extended Low1, Extended High1, Extended Low2, Extended High2) {
  return Low1 <= High2 && Low2 <= High1;
}

// The pixel of an edge, held just beyond the window when the edge lies
// outside it: Margin pixels before the first or after the last pixel, so
// that an outline of the pen's width there stays out of sight. Right and
// bottom edges are exclusive, which is why the far side needs the margin too.
int EdgePixel(Extended Pixel, int Size, int Margin) {
  return static_cast<int>(std::clamp<Extended>(Pixel, -Margin, Extended(Size) + Margin));
}

int ToInt(std::int64_t Value) {
  return static_cast<int>(std::clamp<std::int64_t>(Value, INT32_MIN, INT32_MAX));
}

} // namespace

// ---------------------------------------------------------------- TRectangle

TRectangle::TRectangle() {
  TMapPoints& Corners = Parts().Add().Points();
  Corners.Add(0, 0, 0);
  Corners.Add(0, 0, 0);
}

TMapPoint TRectangle::Corner(int Index) const {
  const TParts& Geometry = Parts();
  if (Geometry.Count() == 0 || Geometry[0].Points().Count() <= Index) return {};
  return Geometry[0].Points()[Index];
}

TMapPointRef TRectangle::CornerPoint(int Index) {
  if (Parts().Count() == 0) Parts().Add();
  TMapPoints& Corners = Parts()[0].Points();
  if (Corners.Count() < 2) {
    while (Corners.Count() < 2) Corners.Add(0, 0, 0);
    BoundsToCorners();
  }
  return Corners[Index];
}

// The bounds follow the corners, so that culling, zooms and containment
// see where the rectangle is.
void TRectangle::BoundsToCorners() {
  const TMapBounds Corners{X0(), Y0(), X1(), Y1()};
  Parts()[0].Points().SetBounds(Corners);
  Parts().SetBounds(Corners);
}

Extended TRectangle::GetX0() {
  CornerPoint(0);
  return X0();
}

Extended TRectangle::GetY0() {
  CornerPoint(0);
  return Y0();
}

Extended TRectangle::GetX1() {
  CornerPoint(0);
  return X1();
}

Extended TRectangle::GetY1() {
  CornerPoint(0);
  return Y1();
}

Extended TRectangle::X0() const { return std::min(Corner(0).X(), Corner(1).X()); }

Extended TRectangle::Y0() const { return std::min(Corner(0).Y(), Corner(1).Y()); }

Extended TRectangle::X1() const { return std::max(Corner(0).X(), Corner(1).X()); }

Extended TRectangle::Y1() const { return std::max(Corner(0).Y(), Corner(1).Y()); }

void TRectangle::SetX0(Extended Value) {
  CornerPoint(0).SetX(Value);
  BoundsToCorners();
}

void TRectangle::SetY0(Extended Value) {
  CornerPoint(0).SetY(Value);
  BoundsToCorners();
}

void TRectangle::SetX1(Extended Value) {
  CornerPoint(1).SetX(Value);
  BoundsToCorners();
}

void TRectangle::SetY1(Extended Value) {
  CornerPoint(1).SetY(Value);
  BoundsToCorners();
}

void TRectangle::Draw() {
  TCustomMapObject::Draw();
  if (!Map() || Parts().Count() == 0) return;
  const TPaintContext& Context = PaintContext();
  const TViewTransform& View = *Context.View;
  TCanvas& Canvas = *Context.Canvas;
  const int Margin = std::max(1, Canvas.Pen().Width());
  const TPoint SouthWest = View.MapToScreen(X0(), Y0(), false);
  const TPoint NorthEast = View.MapToScreen(X1(), Y1(), false);
  const int Left = EdgePixel(SouthWest.x, View.ClientWidth(), Margin);
  const int Top = EdgePixel(NorthEast.y, View.ClientHeight(), Margin);
  const int Right = EdgePixel(NorthEast.x, View.ClientWidth(), Margin);
  const int Bottom = EdgePixel(SouthWest.y, View.ClientHeight(), Margin);
  if (Context.WrittenStyles || Context.Antialias)
    MifStyles::DrawWrittenBox(Context, Left, Top, Right, Bottom);
  else
    Canvas.Rectangle(Left, Top, Right, Bottom);
}

void TRectangle::DrawSelection() {
  if (!Map() || !PaintContext().ShowSelection) return;
  TCustomMapObject::DrawSelection();
  Draw();
}

bool TRectangle::ContainsPoint(Extended X, Extended Y) const {
  return X0() <= X && X <= X1() && Y0() <= Y && Y <= Y1();
}

bool TRectangle::Intersects(const TCustomMapObject& MapObject) const {
  if (const auto* Other = dynamic_cast<const TRectangle*>(&MapObject))
    return IntersectsRect(Other->X0(), Other->Y0(), Other->X1(), Other->Y1());
  if (const auto* Other = dynamic_cast<const TCircle*>(&MapObject))
    return Other->IntersectsRect(X0(), Y0(), X1(), Y1());
  return TCustomMapObject::Intersects(MapObject);
}

bool TRectangle::Contains(const TCustomMapObject& MapObject) const {
  const TMapBounds Bounds = MapObject.GetBounds();
  if (Bounds.MinX > Bounds.MaxX || Bounds.MinY > Bounds.MaxY) return false; // no points
  return ContainsRect(Bounds.MinX, Bounds.MinY, Bounds.MaxX, Bounds.MaxY);
}

bool TRectangle::IntersectsRect(Extended RX0, Extended RY0, Extended RX1, Extended RY1) const {
  return Overlap(X0(), X1(), RX0, RX1) && Overlap(Y0(), Y1(), RY0, RY1);
}

bool TRectangle::WithinRect(Extended RX0, Extended RY0, Extended RX1, Extended RY1) const {
  return RX0 <= X0() && X1() <= RX1 && RY0 <= Y0() && Y1() <= RY1;
}

// The same box; asked without the virtual call, so that a derived class's
// promise for the other question is never taken for this one.
TRectReach TRectangle::IntersectsRectReach(TMapBounds& Box) const {
  return TRectangle::WithinRectReach(Box);
}

TRectReach TRectangle::WithinRectReach(TMapBounds& Box) const {
  if (typeid(*this) != typeid(TRectangle)) return rrAnywhere;
  return BoxReach({X0(), Y0(), X1(), Y1()}, Box);
}

// ------------------------------------------------------------------- TCircle

TCircle::TCircle() {
  SetX(0);
  SetY(0);
}

TMapPoint TCircle::Centre() const {
  const TParts& Geometry = Parts();
  if (Geometry.Count() == 0 || Geometry[0].Points().Count() == 0) return {};
  return Geometry[0].Points()[0];
}

TMapPointRef TCircle::CentrePoint(Extended X, Extended Y) {
  if (Parts().Count() == 0) Parts().Add();
  TMapPoints& Points = Parts()[0].Points();
  if (Points.Count() == 0) {
    Points.Add(X, Y, 0);
    BoundsToDisc();
  }
  return Points[0];
}

Extended TCircle::Reach() const { return std::fabs(FRadius); }

// The bounds are the square around the disc, so that culling, zooms and
// containment see the whole circle.
void TCircle::BoundsToDisc() {
  const TMapBounds Square{X() - Reach(), Y() - Reach(), X() + Reach(), Y() + Reach()};
  Parts()[0].Points().SetBounds(Square);
  Parts().SetBounds(Square);
}

// The questions read the radius also without a centre point.
void TCircle::SetRadius(Extended Value) {
  FRadius = Value;
  if (Parts().Count() > 0 && Parts()[0].Points().Count() > 0) BoundsToDisc();
  ShapeChanged();
}

Extended TCircle::GetX() { return CentrePoint(0, 0).X(); }

Extended TCircle::GetY() { return CentrePoint(0, 0).Y(); }

void TCircle::SetX(Extended Value) {
  CentrePoint(Value, 0).SetX(Value);
  BoundsToDisc();
}

void TCircle::SetY(Extended Value) {
  CentrePoint(0, Value).SetY(Value);
  BoundsToDisc();
}

// The radius in pixels is measured along X without clipping, so a circle
// reaching beyond the window keeps its size. A box beyond the 32-bit pixel
// range is held to it (only the rim of such a circle could be misplaced,
// far outside the window).
void TCircle::Draw() {
  TCustomMapObject::Draw();
  if (!Map() || Parts().Count() == 0) return;
  const TPaintContext& Context = PaintContext();
  const TPoint C = Context.View->MapToScreen(X(), Y(), false);
  const TPoint E = Context.View->MapToScreen(X() + Reach(), Y(), false);
  const std::int64_t R = std::int64_t{E.x} - C.x;
  if (Context.WrittenStyles || Context.Antialias)
    MifStyles::DrawWrittenEllipse(Context, C, R);
  else
    Context.Canvas->Ellipse(ToInt(C.x - R), ToInt(C.y - R), ToInt(C.x + R), ToInt(C.y + R));
}

void TCircle::DrawSelection() {
  if (!Map() || !PaintContext().ShowSelection) return;
  TCustomMapObject::DrawSelection();
  Draw();
}

bool TCircle::ContainsPoint(Extended QX, Extended QY) const {
  const Extended DX = QX - X();
  const Extended DY = QY - Y();
  return DX * DX + DY * DY <= FRadius * FRadius;
}

bool TCircle::Intersects(const TCustomMapObject& MapObject) const {
  if (const auto* Other = dynamic_cast<const TCircle*>(&MapObject))
    return std::hypot(Other->X() - X(), Other->Y() - Y()) < Reach() + Other->Reach();
  if (const auto* Other = dynamic_cast<const TRectangle*>(&MapObject))
    return IntersectsRect(Other->X0(), Other->Y0(), Other->X1(), Other->Y1());
  return TCustomMapObject::Intersects(MapObject);
}

bool TCircle::Contains(const TCustomMapObject& MapObject) const {
  if (const auto* Other = dynamic_cast<const TCircle*>(&MapObject))
    return std::hypot(Other->X() - X(), Other->Y() - Y()) + Other->Reach() <= Reach();
  if (const auto* Other = dynamic_cast<const TRectangle*>(&MapObject))
    return ContainsRect(Other->X0(), Other->Y0(), Other->X1(), Other->Y1());
  return TCustomMapObject::Contains(MapObject); // the disc is convex: the vertices decide
}

// The point of the rectangle nearest to the centre decides.
bool TCircle::IntersectsRect(Extended X0, Extended Y0, Extended X1, Extended Y1) const {
  const Extended NearestX = std::max(X0, std::min(X(), X1));
  const Extended NearestY = std::max(Y0, std::min(Y(), Y1));
  return ContainsPoint(NearestX, NearestY);
}

bool TCircle::WithinRect(Extended X0, Extended Y0, Extended X1, Extended Y1) const {
  return X0 < X() - Reach() && X() + Reach() < X1 && Y0 < Y() - Reach() && Y() + Reach() < Y1;
}

// The nearest point of the rectangle lies in the disc only within the
// radius of the centre along each axis. The margin lies far beyond the
// rounding of the distance test (and beyond its underflow), so the box
// holds every rectangle the test lets through.
TRectReach TCircle::IntersectsRectReach(TMapBounds& Box) const {
  if (typeid(*this) != typeid(TCircle)) return rrAnywhere;
  const Extended CX = X(), CY = Y(), R = Reach();
  if (std::isnan(CX) || std::isnan(CY) || std::isnan(R)) return rrNowhere;
  if (std::isinf(CX) || std::isinf(CY) || std::isinf(R)) return rrAnywhere;
  const Extended Margin = (std::fabs(CX) + std::fabs(CY) + R) * 0x1p-56L + 0x1p-8000L;
  const Extended Within = R + Margin;
  return BoxReach({CX - Within, CY - Within, CX + Within, CY + Within}, Box);
}

// The same square the test compares with, its sides computed alike.
TRectReach TCircle::WithinRectReach(TMapBounds& Box) const {
  if (typeid(*this) != typeid(TCircle)) return rrAnywhere;
  return BoxReach({X() - Reach(), Y() - Reach(), X() + Reach(), Y() + Reach()}, Box);
}
