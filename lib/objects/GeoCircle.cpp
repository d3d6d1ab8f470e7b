#include "GeoCircle.h"

#include "Canvas.h"
#include "CoordConvertorU.h"
#include "Errors.h"
#include "NumberText.h"

#include <cmath>
#include <limits>
#include <string>
#include <typeinfo>

namespace {

constexpr long double ArcSecond = 1.0L / 3600; // degrees
constexpr int CornerCount = 4;
constexpr double MetresPerZone = 1000000; // the zone number is the millions of an easting

double Northing(double B, double L) {
  double X = 0, Y = 0;
  BL2XY(B, L, X, Y, 0);
  return X;
}

double Easting(double B, double L) {
  double X = 0, Y = 0;
  BL2XY(B, L, X, Y, 0);
  return Y;
}

// Metres one arc second of latitude spans at (B, L).
double NorthStep(double B, double L) {
  return std::fabs(Northing(static_cast<double>(B + ArcSecond), L) - Northing(B, L));
}

// Metres one arc second of longitude spans at (B, L), measured inside the
// zone of (B, L): eastings of two zones differ by a million metres, so a
// centre just west of a zone edge steps west instead.
double EastStep(double B, double L) {
  const double Here = Easting(B, L);
  double There = Easting(B, static_cast<double>(L + ArcSecond));
  if (std::floor(There / MetresPerZone) != std::floor(Here / MetresPerZone))
    There = Easting(B, static_cast<double>(L - ArcSecond));
  return std::fabs(There - Here);
}

bool UsableStep(double Metres) { return std::isfinite(Metres) && Metres != 0; }

// Converting a value beyond the range of a double is undefined, not infinite.
bool FitsDouble(Extended Value) { return std::fabs(Value) <= std::numeric_limits<double>::max(); }

// A distance to the millimetre, for messages.
std::string Millimetres(double Metres) { return FloatToStr(std::round(Metres * 1000) / 1000); }

std::string Describe(Extended X, Extended Y, Extended Radius) {
  return "A geodesic circle of radius " + FloatToStr(Radius) + " m around (" + FloatToStr(X) +
         ", " + FloatToStr(Y) + ")";
}

} // namespace

TGeoCircle::TGeoCircle() {
  TMapPoints& Points = Parts().Add().Points();
  Points.Add(0, 0, 0);
  Points.Add(0, 1, 0);
  Points.Add(1, 1, 0);
  Points.Add(1, 0, 0);
}

// The half-extents are finite numbers or an error: an infinity or NaN written
// into the corners would reach the bounds and from there every zoom to them.
TGeoCircle::THalfExtents TGeoCircle::HalfExtents(Extended X, Extended Y, Extended Radius) {
  if (!FitsDouble(X) || !FitsDouble(Y) || !std::isfinite(Radius))
    throw EMathError(Describe(X, Y, Radius) + " has a centre or radius out of range");
  if (Radius == 0) return {}; // a point, wherever it is (also on a pole)
  const double B = static_cast<double>(Y);
  const double L = static_cast<double>(X);
  const double North = NorthStep(B, L);
  const double East = EastStep(B, L);
  if (!UsableStep(North) || !UsableStep(East))
    throw EZeroDivide(Describe(X, Y, Radius) + " has no extent in degrees: an arc second spans " +
                      Millimetres(North) + " m of latitude and " + Millimetres(East) +
                      " m of longitude there");
  // A negative radius draws the same ellipse; its magnitude keeps the corners in order.
  const Extended Latitude = std::fabs(Radius) / North / 3600;
  const Extended Longitude = std::fabs(Radius) / East / 3600;
  if (!FitsDouble(Latitude) || !FitsDouble(Longitude))
    throw EMathError(Describe(X, Y, Radius) + " spans more degrees than a number holds");
  return {static_cast<double>(Latitude), static_cast<double>(Longitude)};
}

void TGeoCircle::SetRadius(Extended Value) {
  const THalfExtents Half = HalfExtents(FX, FY, Value);
  FRadius = Value;
  WriteCorners(FX, FY, Half);
}

void TGeoCircle::SetY(Extended Value) {
  const THalfExtents Half = HalfExtents(FX, Value, FRadius);
  FY = Value;
  WriteCorners(FX, FY, Half);
}

void TGeoCircle::SetX(Extended Value) {
  const THalfExtents Half = HalfExtents(Value, FY, FRadius);
  FX = Value;
  WriteCorners(FX, FY, Half);
}

void TGeoCircle::RecalculatePoints() { WriteCorners(FX, FY, HalfExtents(FX, FY, FRadius)); }

// The corners are moved in place, so the bounds are set to them, for the
// culling of a paint, the rectangle questions and the zooms to see where the
// circle is now. A part list taken apart by hand gets its corners back.
void TGeoCircle::WriteCorners(Extended X, Extended Y, const THalfExtents& Half) {
  const Extended West = X - Half.Longitude, East = X + Half.Longitude;
  const Extended South = Y - Half.Latitude, North = Y + Half.Latitude;
  const TMapPoint Corners[CornerCount] = {
      {West, South, 0}, {West, North, 0}, {East, North, 0}, {East, South, 0}};
  if (Parts().Count() == 0) Parts().Add();
  TMapPoints& Points = Parts()[0].Points();
  for (int Index = 0; Index < CornerCount; ++Index) {
    const TMapPoint& Corner = Corners[Index];
    if (Index >= Points.Count()) {
      Points.Add(Corner.X(), Corner.Y(), 0);
      continue;
    }
    TMapPointRef Point = Points[Index];
    Point.SetX(Corner.X());
    Point.SetY(Corner.Y());
  }
  const TMapBounds Spanned = Enclosing(Points);
  TMapBounds All = Spanned;
  for (int Index = 1; Index < Parts().Count(); ++Index) All.Widen(Parts()[Index].Points().Bounds());
  Points.SetBounds(Spanned);
  Parts().SetBounds(All);
}

const TMapPoints* TGeoCircle::Corners() const {
  if (Parts().Count() == 0) return nullptr;
  const TMapPoints& Points = Parts()[0].Points();
  return Points.Count() >= CornerCount ? &Points : nullptr;
}

TMapBounds TGeoCircle::Enclosing(const TMapPoints& Corners) {
  TMapBounds Bounds;
  for (int Index = 0; Index < CornerCount; ++Index)
    Bounds.Widen(Corners[Index].X(), Corners[Index].Y());
  return Bounds;
}

void TGeoCircle::Draw() {
  TCustomMapObject::Draw();
  const TMapPoints* Points = Corners();
  if (!Map() || !Points) return;
  const TPaintContext& Context = PaintContext();
  // Unclipped, so that an ellipse reaching beyond the window keeps its shape.
  const TPoint SouthWest = Context.View->MapToScreen((*Points)[0].X(), (*Points)[0].Y(), false);
  const TPoint NorthEast = Context.View->MapToScreen((*Points)[2].X(), (*Points)[2].Y(), false);
  Context.Canvas->Ellipse(SouthWest.x, SouthWest.y, NorthEast.x, NorthEast.y);
}

// Without the highlight shown, drawing again would paint the circle over
// itself in its own colours.
void TGeoCircle::DrawSelection() {
  if (!Map() || !PaintContext().ShowSelection) return;
  TCustomMapObject::DrawSelection();
  Draw();
}

bool TGeoCircle::ContainsPoint(Extended X, Extended Y) const {
  const TMapPoints* Points = Corners();
  if (!Points) return false;
  const TMapPoint& SouthWest = (*Points)[0];
  const TMapPoint& NorthEast = (*Points)[2];
  const Extended A = (NorthEast.X() - SouthWest.X()) / 2;
  const Extended B = (NorthEast.Y() - SouthWest.Y()) / 2;
  if (A == 0 || B == 0) return false;
  const Extended DX = X - SouthWest.X() - A;
  const Extended DY = Y - SouthWest.Y() - B;
  return DX * DX / (A * A) + DY * DY / (B * B) <= 1;
}

bool TGeoCircle::Intersects(const TCustomMapObject& MapObject) const {
  if (TCustomMapObject::Intersects(MapObject)) return true;
  const TMapPoints* Points = Corners();
  if (!Points) return false;
  const Extended CentreX = ((*Points)[0].X() + (*Points)[2].X()) / 2;
  const Extended CentreY = ((*Points)[0].Y() + (*Points)[2].Y()) / 2;
  return MapObject.ContainsPoint(CentreX, CentreY);
}

bool TGeoCircle::IntersectsRect(Extended X0, Extended Y0, Extended X1, Extended Y1) const {
  const TMapPoints* Points = Corners();
  if (!Points) return TCustomMapObject::IntersectsRect(X0, Y0, X1, Y1);
  const TMapBounds Box = Enclosing(*Points);
  return X0 <= Box.MaxX && Box.MinX <= X1 && Y0 <= Box.MaxY && Box.MinY <= Y1;
}

bool TGeoCircle::WithinRect(Extended X0, Extended Y0, Extended X1, Extended Y1) const {
  const TMapPoints* Points = Corners();
  if (!Points) return TCustomMapObject::WithinRect(X0, Y0, X1, Y1);
  const TMapBounds Box = Enclosing(*Points);
  return X0 <= Box.MinX && Box.MaxX <= X1 && Y0 <= Box.MinY && Box.MaxY <= Y1;
}

TRectReach TGeoCircle::IntersectsRectReach(TMapBounds& Box) const {
  if (typeid(*this) != typeid(TGeoCircle)) return rrAnywhere;
  const TMapPoints* Points = Corners();
  return Points ? BoxReach(Enclosing(*Points), Box) : PartBoundsReach(Box);
}

TRectReach TGeoCircle::WithinRectReach(TMapBounds& Box) const {
  if (typeid(*this) != typeid(TGeoCircle)) return rrAnywhere;
  const TMapPoints* Points = Corners();
  return Points ? BoxReach(Enclosing(*Points), Box) : VerticesReach(Box);
}
