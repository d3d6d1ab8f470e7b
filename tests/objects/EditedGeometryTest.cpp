// Shapes that cross the edge of the view, and vertices moved in place after
// their list's bounds were taken: every answer follows the points as they
// are now, whatever shortcut the bounds allow.
#include "MapFixture.h"
#include "ModelPrinters.h"

#include <vector>

namespace {

QRgb Rgb(TColor Color) {
  return static_cast<QRgb>(GetRValue(Color) << 16 | GetGValue(Color) << 8 | GetBValue(Color));
}

struct TMovedPoint {
  int Index;
  Extended X, Y;
};

struct TConversionCase {
  const char* Name;
  TRing Points;
  std::vector<TMovedPoint> Moves;
};

// One pixel per map unit; the view shows x -180..180, y -90..90.
const TConversionCase ConversionCases[] = {
    {"ring_partly_outside_the_view", {{-400, 0}, {0, 0}, {0, 80}}, {}},
    {"ring_around_the_view", {{-400, -200}, {400, -200}, {400, 200}, {-400, 200}}, {}},
    {"vertex_moved_far_east", {{0, 0}, {10, 10}}, {{1, 1e9L, 10}}},
    {"vertex_moved_past_the_int_range", {{0, 0}, {10, 10}}, {{1, 3e9L, -3e9L}}},
    {"vertex_moved_out_and_back", {{0, 0}, {10, 10}}, {{1, 500, 10}, {1, 20, 10}}},
    {"first_vertex_moved_south", {{0, 0}, {10, 10}}, {{0, 0, -95}}},
};

class EditedGeometryTest : public TMapTest {
protected:
  TMapLayer& Layer() { return *Map->Layers()->Add("", ""); }
};

TEST_F(EditedGeometryTest, ConversionClipsEveryPointThatIsOutsideTheView) {
  Map->SetUseGeneralization(false);
  for (const TConversionCase& Case : ConversionCases) {
    SCOPED_TRACE(Case.Name);
    TMapPoints Points;
    for (const auto& [X, Y] : Case.Points) Points.Add(X, Y, 0);
    for (const TMovedPoint& Move : Case.Moves) {
      Points[Move.Index].SetX(Move.X);
      Points[Move.Index].SetY(Move.Y);
    }
    TPixels Expected;
    for (const TMapPoint& Point : std::as_const(Points)) {
      TPoint Pixel;
      Map->MapToScreen(Point.X(), Point.Y(), Pixel.x, Pixel.y, true);
      Expected.push_back(Pixel);
    }
    TPixels Pixels;
    PointsToPixels(Points, *Map, Pixels);
    EXPECT_EQ(Pixels, Expected);
  }
}

TEST_F(EditedGeometryTest, ARegionCrossingTheEdgeIsPaintedThroughItsClippedCorners) {
  Map->SetColor(clWhite);
  // The west corner lies 220 pixels outside; clipped, it sits at pixel -1, so
  // the slanted side runs steeper than the true one.
  TRegion& Region = AddObject<TRegion>(Layer(), {{{0, 0}, {-400, 0}, {0, 80}}});
  Region.Brush().SetColor(clRed);
  Region.Pen().SetColor(clRed);
  Map->Paint();
  EXPECT_EQ(PixelAt(100, 60), Rgb(clRed));
  EXPECT_EQ(PixelAt(100, 30), Rgb(clWhite)) << "inside the true triangle, outside the clipped one";
  EXPECT_EQ(PixelAt(190, 60), Rgb(clWhite));
}

TEST_F(EditedGeometryTest, HitsFollowVerticesMovedInPlace) {
  TMapLayer& Shapes = Layer();
  TPolyline& Line = AddObject<TPolyline>(Shapes, {{{0, 0}, {10, 0}}});
  Line.Parts()[0].Points()[1].SetX(100);
  EXPECT_TRUE(Line.ContainsPoint(50, 0)) << "the line now reaches x = 100";

  TRegion& Square = AddObject<TRegion>(Shapes, {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
  TMapPoints& Ring = Square.Parts()[0].Points();
  Ring[1].SetX(20);
  Ring[2].SetX(20);
  EXPECT_TRUE(Square.ContainsPoint(15, 5)) << "the east side moved to x = 20";
  Ring[1].SetX(5);
  Ring[2].SetX(5);
  EXPECT_FALSE(Square.ContainsPoint(7, 5)) << "and back, inside the old bounds";

  Map->Paint();
  Map->SelectObjectAt(15, 5, true);
  EXPECT_EQ(Map->Selection()->Count(), 0) << "nothing lies at (15, 5) any more";
  Line.Parts()[0].Points()[0].SetY(-60);
  Map->SelectObjectAt(0, -60, true);
  ASSERT_EQ(Map->Selection()->Count(), 1);
  EXPECT_EQ(Map->Selection()->GetItem(0), &Line);
}

} // namespace
