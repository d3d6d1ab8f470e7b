// Circles of a ground radius shown on a longitude/latitude map: their corners
// from the zone conversion, where they are for culling, zooms and rectangle
// questions, the degenerate centres and radii, and the ellipse they draw.
#include "GeoCircle.h"
#include "Canvas.h"
#include "MapFixture.h"
#include "ModelPrinters.h"

#include <cmath>
#include <limits>
#include <utility>

// Found by argument lookup, so it stays outside the unnamed namespace.
static void PrintTo(const TRect& Box, std::ostream* Out) {
  *Out << "(" << Box.Left << ", " << Box.Top << ")-(" << Box.Right << ", " << Box.Bottom << ")";
}

namespace {

// One arc second in degrees; the cases use half of it or less to place a centre just west of a
// zone edge.
constexpr Extended ArcSecond = 1.0L / 3600;
// 1e-9 degrees of latitude is about a tenth of a millimetre on the ground.
constexpr double Tolerance = 1e-9;  // degrees
constexpr Extended Radius = 100000; // metres
constexpr Extended NaN = std::numeric_limits<Extended>::quiet_NaN();
constexpr Extended Infinity = std::numeric_limits<Extended>::infinity();

// Builds 0xRRGGBB from the TColor's channels and leaves alpha at zero; clRed gives 0xFF0000.
QRgb Rgb(TColor Color) {
  return static_cast<QRgb>(GetRValue(Color) << 16 | GetGValue(Color) << 8 | GetBValue(Color));
}

class GeoCircleTest : public TMapTest {
protected:
  // Each call adds another layer, so tests keep the reference instead of calling it twice.
  TMapLayer& Layer() { return *Map->Layers()->Add("", ""); }

  // Radius goes last: until then it is zero, so a centre on a pole is accepted, as OnThePole
  // shows, and only a nonzero radius there is refused.
  static TGeoCircle& AddGeoCircle(TMapLayer& Layer, Extended X, Extended Y, Extended Metres) {
    auto& Circle = static_cast<TGeoCircle&>(*Layer.NewObject(&NewMapObject<TGeoCircle>));
    Circle.SetX(X);
    Circle.SetY(Y);
    Circle.SetRadius(Metres);
    return Circle;
  }

  // Index 0 to 3 runs west-south, west-north, east-north, east-south, as ExpectGeometry checks.
  static const TMapPoint& Corner(const TGeoCircle& Circle, int Index) {
    return Circle.Parts()[0].Points()[Index];
  }

  // The rectangle the corners span: west, south, east, north.
  static TMapBounds Box(const TGeoCircle& Circle) {
    // Corners 0 and 2 are opposite, so together they give the whole rectangle.
    return {Corner(Circle, 0).X(), Corner(Circle, 0).Y(), Corner(Circle, 2).X(),
            Corner(Circle, 2).Y()};
  }
};

// Everything that shows where the circle is: four corners in the order
// west-south, west-north, east-north, east-south, and the bounds of its point
// list and part list equal to the rectangle they span.
void ExpectGeometry(const TGeoCircle& Circle, const TMapBounds& Expected, double Within) {
  const TMapPoints& Points = Circle.Parts()[0].Points();
  ASSERT_EQ(Points.Count(), 4);
  const std::pair<Extended, Extended> Corners[] = {{Expected.MinX, Expected.MinY},
                                                   {Expected.MinX, Expected.MaxY},
                                                   {Expected.MaxX, Expected.MaxY},
                                                   {Expected.MaxX, Expected.MinY}};
  for (int Index = 0; Index < 4; ++Index) {
    SCOPED_TRACE("corner " + std::to_string(Index));
    EXPECT_NEAR(Points[Index].X(), Corners[Index].first, Within);
    EXPECT_NEAR(Points[Index].Y(), Corners[Index].second, Within);
  }
  // Built from the points themselves, so the checks below hold exactly: corners 1 and 3 must reuse
  // the same coordinates as 0 and 2.
  const TMapBounds Spanned{Points[0].X(), Points[0].Y(), Points[2].X(), Points[2].Y()};
  EXPECT_EQ(Points[1].X(), Spanned.MinX);
  EXPECT_EQ(Points[1].Y(), Spanned.MaxY);
  EXPECT_EQ(Points[3].X(), Spanned.MaxX);
  EXPECT_EQ(Points[3].Y(), Spanned.MinY);
  // The point list and the object must both report exactly this rectangle, and BoundsCoverPoints
  // must confirm the stored bounds cover the points.
  EXPECT_EQ(Points.Bounds(), Spanned);
  EXPECT_EQ(Circle.GetBounds(), Spanned);
  EXPECT_TRUE(Points.BoundsCoverPoints());
}

struct TWorkedCase {
  const char* Name;
  Extended X, Y;
  TMapBounds Corners; // west, south, east, north
};

// Radius 100 km. At (15, 50) kB = 0.8990302441 and kL = 1.3947595210; at
// (3, 0) kB = 0.9043532911 and kL = 0.8983000739. A centre half an arc
// second west of the edge of zones 2 and 3 keeps a width like that of its
// neighbours instead of one of a few metres.
const TWorkedCase WorkedCases[] = {
    {"zone_3_at_50_north",
     15,
     50,
     {13.6052404790L, 49.1009697559L, 16.3947595210L, 50.8990302441L}},
    {"zone_1_on_the_equator",
     3,
     0,
     {3 - 0.8983000739L, -0.9043532911L, 3 + 0.8983000739L, 0.9043532911L}},
    {"half_a_second_west_of_a_zone_edge",
     12 - ArcSecond / 2,
     50,
     {10.6047703684L, 49.1007562367L, 13.3949518538L, 50.8992437633L}},
};

TEST_F(GeoCircleTest, CornersFollowTheLocalScaleOfTheZoneConversion) {
  TMapLayer& Circles = Layer();
  // All cases share one layer, each adding its own circle.
  for (const TWorkedCase& Case : WorkedCases) {
    SCOPED_TRACE(Case.Name);
    const TGeoCircle& Circle = AddGeoCircle(Circles, Case.X, Case.Y, Radius);
    ExpectGeometry(Circle, Case.Corners, Tolerance);
  }
}

// Half the width in degrees of longitude of a 100 km circle at 50° north.
Extended HalfWidthAt(TMapLayer& Layer, Extended X) {
  // Y and radius are set before X, so the X setter is the last one to place the corners; the
  // result is the centre minus the west-south corner's longitude.
  TGeoCircle& Circle = static_cast<TGeoCircle&>(*Layer.NewObject(&NewMapObject<TGeoCircle>));
  Circle.SetY(50);
  Circle.SetRadius(Radius);
  Circle.SetX(X);
  return X - std::as_const(Circle).Parts()[0].Points()[0].X();
}

TEST_F(GeoCircleTest, ZoneEdgesDoNotNarrowTheEllipse) {
  TMapLayer& Circles = Layer();
  // Two arc seconds west of 12, safely inside the zone to the west.
  const Extended Inside = HalfWidthAt(Circles, 12 - 2 * ArcSecond);
  // The same as the worked case half an arc second west of 12: 11.99986 minus 10.60477 is about
  // 1.39509.
  EXPECT_NEAR(Inside, 1.39509, 1e-5);
  // Points on or just west of the edges at 12, 18, 0 and 360 must all keep this width within 1e-6
  // degrees.
  for (const Extended X : {12 - ArcSecond / 2, 12 - ArcSecond / 100, 12.0L, 18 - ArcSecond / 2,
                           -ArcSecond / 2, 360 - ArcSecond / 2}) {
    SCOPED_TRACE(static_cast<double>(X));
    EXPECT_NEAR(HalfWidthAt(Circles, X), Inside, 1e-6);
  }
}

TEST_F(GeoCircleTest, BoundsFollowEverySetter) {
  TMapLayer& Circles = Layer();
  auto& Circle = static_cast<TGeoCircle&>(*Circles.NewObject(&NewMapObject<TGeoCircle>));
  // A new circle's corners are the unit square until a setter runs.
  ExpectGeometry(Circle, {0, 0, 1, 1}, 0);
  EXPECT_TRUE(Circle.ContainsPoint(0.5L, 0.5L)) << "the unit square's ellipse until a setter";
  EXPECT_FALSE(Circle.ContainsPoint(1.5L, 0.5L));
  Circle.SetX(15);
  // The radius is still zero, so the box shrinks to the centre.
  ExpectGeometry(Circle, {15, 0, 15, 0}, 0);
  Circle.SetY(50);
  ExpectGeometry(Circle, {15, 50, 15, 50}, 0);
  Circle.SetRadius(Radius);
  ExpectGeometry(Circle, WorkedCases[0].Corners, Tolerance);
  Circle.SetX(-57); // the central meridian of zone 51, as 15 is of zone 3
  // The same widths as at 15: 15 minus 13.6052404790 is 1.3947595210, so the corners lie at -57
  // minus and plus that, with unchanged latitudes.
  ExpectGeometry(Circle, {-58.3947595210L, 49.1009697559L, -55.6052404790L, 50.8990302441L},
                 Tolerance);

  // Zooming to the layer centres the map on the circle's box, so the box must be current after
  // SetX.
  Circles.Zoom();
  EXPECT_NEAR(Map->CenterX(), -57, Tolerance) << "the layer zoom sees where the circle is";
  EXPECT_NEAR(Map->CenterY(), 50, Tolerance);

  // Clearing the parts and recalculating must rebuild the same four corners from X, Y and the
  // radius.
  Circle.Parts().Clear();
  Circle.RecalculatePoints();
  ExpectGeometry(Circle, {-58.3947595210L, 49.1009697559L, -55.6052404790L, 50.8990302441L},
                 Tolerance);
}

TEST_F(GeoCircleTest, ZeroRadiusPutsEveryCornerOnTheCentre) {
  TMapLayer& Circles = Layer();
  // The poles pass here only because the radius is zero; a nonzero radius on a pole is refused in
  // the refusal test.
  const std::pair<Extended, Extended> Centres[] = {
      {15, 50}, {0, 90}, {-170, -90}, {12 - ArcSecond / 2, 50}};
  for (const auto& [X, Y] : Centres) {
    SCOPED_TRACE(std::to_string(static_cast<double>(X)) + " " +
                 std::to_string(static_cast<double>(Y)));
    TGeoCircle& Circle = AddGeoCircle(Circles, X, Y, 0);
    Circle.RecalculatePoints();
    ExpectGeometry(Circle, {X, Y, X, Y}, 0);
    // The degenerate ellipse contains nothing, not even its centre.
    EXPECT_FALSE(Circle.ContainsPoint(X, Y));
  }
  TGeoCircle& Shrunk = AddGeoCircle(Circles, 15, 50, Radius);
  // Shrinking a real circle to zero collapses its box back onto the centre.
  Shrunk.SetRadius(0);
  ExpectGeometry(Shrunk, {15, 50, 15, 50}, 0);
}

TEST_F(GeoCircleTest, ANegativeRadiusKeepsTheCornersInOrder) {
  // The radius keeps its sign, but the corners come out as for +100 km, west before east.
  const TGeoCircle& Circle = AddGeoCircle(Layer(), 15, 50, -Radius);
  EXPECT_EQ(Circle.Radius(), -Radius);
  ExpectGeometry(Circle, WorkedCases[0].Corners, Tolerance);
}

TEST_F(GeoCircleTest, ACircleWithoutFiniteExtentIsRefusedAndNothingChanges) {
  TMapLayer& Circles = Layer();
  TGeoCircle& Circle = AddGeoCircle(Circles, 15, 50, Radius);
  struct TRefusal {
    const char* Name;
    // A pointer to a member, so a single loop can call SetX, SetY or SetRadius.
    void (TGeoCircle::*Setter)(Extended);
    Extended Value;
    bool ZeroDivide; // else some other arithmetic error
  };
  // On a pole a degree of longitude spans no metres, hence the zero divide; NaN, infinite and
  // oversized values raise EMathError instead. The large literals carry the L suffix so they are
  // not parsed as double.
  const TRefusal Refusals[] = {
      {"north_pole", &TGeoCircle::SetY, 90, true},
      {"south_pole", &TGeoCircle::SetY, -90, true},
      {"latitude_nan", &TGeoCircle::SetY, NaN, false},
      {"longitude_infinite", &TGeoCircle::SetX, Infinity, false},
      {"longitude_beyond_a_double", &TGeoCircle::SetX, -1e400L, false},
      {"radius_infinite", &TGeoCircle::SetRadius, Infinity, false},
      {"radius_nan", &TGeoCircle::SetRadius, NaN, false},
      {"radius_beyond_a_double_in_degrees", &TGeoCircle::SetRadius, 1e4000L, false},
  };
  for (const TRefusal& Refusal : Refusals) {
    SCOPED_TRACE(Refusal.Name);
    if (Refusal.ZeroDivide)
      EXPECT_THROW((Circle.*Refusal.Setter)(Refusal.Value), EZeroDivide);
    else
      EXPECT_THROW((Circle.*Refusal.Setter)(Refusal.Value), EMathError);
    // After each refusal the centre, radius and corners are unchanged, so a setter that throws
    // leaves no partial update.
    EXPECT_EQ(Circle.X(), 15);
    EXPECT_EQ(Circle.Y(), 50);
    EXPECT_EQ(Circle.Radius(), Radius);
    ExpectGeometry(Circle, WorkedCases[0].Corners, Tolerance);
  }

  try {
    Circle.SetY(90);
    ADD_FAILURE() << "no error";
  } catch (const EZeroDivide& Error) {
    // The message gives the radius, the centre and the metres one arc second spans each way; 0 m
    // of longitude is the divisor that fails.
    EXPECT_EQ(Error.Message(), "A geodesic circle of radius 100000 m around (15, 90) has no extent "
                               "in degrees: an arc second spans 31.027 m of latitude and 0 m of "
                               "longitude there");
  }

  TGeoCircle& OnThePole = AddGeoCircle(Circles, 40, 90, 0);
  // The circle on the pole exists with radius zero, but giving it a radius throws and leaves it
  // collapsed on the pole.
  EXPECT_THROW(OnThePole.SetRadius(Radius), EZeroDivide);
  EXPECT_EQ(OnThePole.Radius(), 0);
  ExpectGeometry(OnThePole, {40, 90, 40, 90}, 0);

  TGeoCircle& NearThePole = AddGeoCircle(Circles, 40, 89.9L, Radius);
  const TMapBounds Near = NearThePole.GetBounds();
  EXPECT_TRUE(std::isfinite(Near.MinX) && std::isfinite(Near.MaxX));
  // At 89.9 degrees the width is still finite but exceeds 100 degrees of longitude.
  EXPECT_GT(Near.MaxX - Near.MinX, 100) << "close to a pole the ellipse is very wide";
}

struct TRectCase {
  const char* Name;
  Extended X0, Y0, X1, Y1;
  bool Intersects, Within, Contains;
};

// Around the circle of radius 100 km at (15, 50), whose rectangle spans
// about 13.6052..16.3948 by 49.1010..50.8990.
const TRectCase RectCases[] = {
    {"far_away", 100, 0, 110, 10, false, false, false},
    {"just_east", 16.3948L, 49, 20, 51, false, false, false},
    {"just_north", 13, 50.8991L, 17, 52, false, false, false},
    {"a_band_across", -180, 49.9L, 180, 50.1L, true, false, false},
    {"around_the_centre", 14.9L, 49.9L, 15.1L, 50.1L, true, false, true},
    {"in_a_corner_outside_the_ellipse", 13.61L, 49.11L, 13.7L, 49.2L, true, false, false},
    {"around_the_whole_circle", 10, 40, 20, 60, true, true, false},
    {"over_the_east_half", 15, 40, 20, 60, true, false, false},
};

// Intersects and Within use the enclosing rectangle, as the corner case outside the ellipse shows;
// Contains needs the whole rectangle inside the ellipse.
TEST_F(GeoCircleTest, RectangleQuestionsAnswerOnTheEnclosingRectangle) {
  const TGeoCircle& Circle = AddGeoCircle(Layer(), 15, 50, Radius);
  for (const TRectCase& Case : RectCases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(Circle.IntersectsRect(Case.X0, Case.Y0, Case.X1, Case.Y1), Case.Intersects);
    EXPECT_EQ(Circle.WithinRect(Case.X0, Case.Y0, Case.X1, Case.Y1), Case.Within);
    EXPECT_EQ(Circle.ContainsRect(Case.X0, Case.Y0, Case.X1, Case.Y1), Case.Contains);
  }
  const TMapBounds Own = Box(Circle);
  // Closed edges: a rectangle sharing only the north-east corner still intersects.
  EXPECT_TRUE(Circle.IntersectsRect(Own.MaxX, Own.MaxY, Own.MaxX + 1, Own.MaxY + 1))
      << "touching at a corner counts";
  EXPECT_TRUE(Circle.WithinRect(Own.MinX, Own.MinY, Own.MaxX, Own.MaxY)) << "closed";
  EXPECT_FALSE(Circle.ContainsRect(Own.MinX, Own.MinY, Own.MaxX, Own.MaxY))
      << "the rectangle's corners lie outside the ellipse";
}

TEST_F(GeoCircleTest, PointsAreInsideOrOnTheEllipse) {
  TMapLayer& Circles = Layer();
  const TGeoCircle& Circle = AddGeoCircle(Circles, 15, 50, Radius);
  const TMapBounds Own = Box(Circle);
  const Extended MidY = (Own.MinY + Own.MaxY) / 2;
  EXPECT_TRUE(Circle.ContainsPoint(15, 50));
  // ContainsPoint is closed, so the edge midpoint, which lies on the ellipse, counts.
  EXPECT_TRUE(Circle.ContainsPoint(Own.MaxX, MidY)) << "the east edge's midpoint is on it";
  EXPECT_FALSE(Circle.ContainsPoint(Own.MaxX, Own.MaxY)) << "a corner is outside";
  // The half width at 50 degrees north is 1.39476 degrees, so 16.3 lies inside even though it is
  // more than a degree east.
  EXPECT_TRUE(Circle.ContainsPoint(16.3, 50)) << "wider in longitude than a degree of latitude";
  // 50.95 lies past the north edge at 50.899.
  EXPECT_FALSE(Circle.ContainsPoint(15, 50.95L));

  TPolyline& Through = AddObject<TPolyline>(Circles, {{{0, 0}, {15.5L, 50.2L}}});
  TRegion& Apart = AddObject<TRegion>(Circles, {{{0, 0}, {10, 0}, {10, 10}}});
  TRegion& Around = AddObject<TRegion>(Circles, {{{0, 0}, {30, 0}, {30, 60}, {0, 60}}});
  // Through ends at a point inside the ellipse, Apart lies far south-west, and Around encloses the
  // whole box.
  EXPECT_TRUE(Circle.Intersects(Through));
  EXPECT_FALSE(Circle.Intersects(Apart));
  EXPECT_TRUE(Circle.Intersects(Around)) << "an area around the whole circle meets it";
  EXPECT_FALSE(Circle.Contains(Apart));
}

// The pixels that differ between two images, as a box with inclusive edges.
TRect ChangedPixels(const QImage& Before, const QImage& After) {
  // Starts inverted, with left and top at INT32_MAX and right and bottom at -1, so the first
  // changed pixel sets all four edges; identical images return this inverted box.
  TRect Changed = Rect(INT32_MAX, INT32_MAX, -1, -1);
  for (int Y = 0; Y < After.height(); ++Y)
    for (int X = 0; X < After.width(); ++X)
      if (After.pixel(X, Y) != Before.pixel(X, Y)) {
        Changed.Left = std::min(Changed.Left, X);
        Changed.Right = std::max(Changed.Right, X);
        Changed.Top = std::min(Changed.Top, Y);
        Changed.Bottom = std::max(Changed.Bottom, Y);
      }
  return Changed;
}

TEST_F(GeoCircleTest, DrawsTheEllipseInscribedInItsCornersOnTheWindow) {
  Map->SetColor(clWhite);
  Map->SetZoom(4); // four pixels per degree, the view showing -45..45 by -22.5..22.5
  Map->Paint();
  // copy() keeps a snapshot that the next paint cannot alter.
  const QImage Empty = Map->Canvas()->Image().copy();
  TMapLayer& Circles = Layer();
  // 1000 km is about nine degrees of latitude each way, so the box is about 72 pixels tall at four
  // pixels per degree.
  TGeoCircle& Circle = AddGeoCircle(Circles, 10, 10, 1000000);
  Circle.Brush().SetColor(clRed);
  Circle.Pen().SetColor(clBlue);
  Map->Paint();
  const QImage Drawn = Map->Canvas()->Image().copy();

  const TMapBounds Own = Box(Circle);
  const TPoint SouthWest = Map->View().MapToScreen(Own.MinX, Own.MinY, false);
  const TPoint NorthEast = Map->View().MapToScreen(Own.MaxX, Own.MaxY, false);
  // The right and bottom edges are one less than the mapped east and south edges, so the ellipse
  // fills up to those edges but not including them.
  EXPECT_EQ(ChangedPixels(Empty, Drawn),
            Rect(SouthWest.x, NorthEast.y, NorthEast.x - 1, SouthWest.y - 1))
      << "the ellipse touches every side of its box";
  const TPoint Centre = Map->View().MapToScreen(10, 10, false);
  EXPECT_EQ(PixelAt(Centre.x, Centre.y), Rgb(clRed));
  // The west edge on the centre's row lies on the outline, so it shows the pen colour.
  EXPECT_EQ(PixelAt(SouthWest.x, Centre.y), Rgb(clBlue)) << "the outline";
  EXPECT_EQ(PixelAt(SouthWest.x, NorthEast.y), Rgb(clWhite)) << "the box's corner stays";
  EXPECT_GT(NorthEast.x - SouthWest.x, 70);
  // The width may exceed the height by at most three pixels.
  EXPECT_LT(NorthEast.x - SouthWest.x, SouthWest.y - NorthEast.y + 4)
      << "near the equator the ellipse is nearly round";

  Circle.DrawSelection();
  EXPECT_NE(Map->Canvas()->Image(), Drawn) << "the highlight shows";
  Circle.DrawSelection();
  EXPECT_EQ(Map->Canvas()->Image(), Drawn) << "drawing it again removes it";
  // With highlights off, DrawSelection must draw nothing, so even a call that would otherwise
  // toggle the highlight leaves the image equal.
  Map->SetShowSelection(false);
  Circle.DrawSelection();
  EXPECT_EQ(Map->Canvas()->Image(), Drawn) << "no highlight, and no second drawing either";
}

TEST_F(GeoCircleTest, AnEllipseReachingOutOfTheWindowKeepsItsShape) {
  Map->SetColor(clWhite);
  Map->Paint();
  const QImage Empty = Map->Canvas()->Image().copy();
  TGeoCircle& Circle = AddGeoCircle(Layer(), 179, 60, 500000);
  Circle.Brush().SetColor(clRed);
  Map->Paint();
  EXPECT_EQ(Map->Displayed()->Count(), 1);
  const TMapBounds Own = Box(Circle);
  const TPoint SouthWest = Map->View().MapToScreen(Own.MinX, Own.MinY, false);
  const TPoint NorthEast = Map->View().MapToScreen(Own.MaxX, Own.MaxY, false);
  const TPoint Centre = Map->View().MapToScreen(179, 60, false);
  ASSERT_GT(NorthEast.x, 360) << "the ellipse crosses the east edge";
  // Longitude 179 maps to column 359, the last of the 360-pixel-wide window, so the east half lies
  // outside.
  ASSERT_EQ(Centre.x, 359);
  const QImage& Drawn = Map->Canvas()->Image();
  // The change stops at the window edge but still starts at the true west edge and spans the full
  // height.
  EXPECT_EQ(ChangedPixels(Empty, Drawn), Rect(SouthWest.x, NorthEast.y, 359, SouthWest.y - 1));
  // The copied column is one pixel wide, so its box sits at x 0 and must reach both the north and
  // south edges: the clipped ellipse keeps its full height at the centre.
  EXPECT_EQ(ChangedPixels(Empty.copy(359, 0, 1, 180), Drawn.copy(359, 0, 1, 180)),
            Rect(0, NorthEast.y, 0, SouthWest.y - 1))
      << "the column of the centre is the ellipse's tallest";
}

TEST_F(GeoCircleTest, PaintSkipsACircleOutsideTheView) {
  TGeoCircle& Circle = AddGeoCircle(Layer(), 15, 50, Radius);
  Map->Paint();
  EXPECT_EQ(Map->Displayed()->Count(), 1);
  // With the centre at 200 the whole box lies east of 180, so painting skips the circle.
  Circle.SetX(200);
  Map->Paint();
  EXPECT_EQ(Map->Displayed()->Count(), 0) << "east of the view's edge at 180";
}

} // namespace
