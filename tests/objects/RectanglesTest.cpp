// Rectangles and circles answer by their exact geometry, draw at their true
// size in pixels, and keep their bounds on where they are.
#include "Rectangles.h"
#include "Canvas.h"
#include "MapFixture.h"

#include <algorithm>
#include <vector>

namespace {

QRgb Rgb(TColor Color) {
  // Packs the colour's red, green and blue channels as 0xRRGGBB, the form PixelAt returns.
  return static_cast<QRgb>(GetRValue(Color) << 16 | GetGValue(Color) << 8 | GetBValue(Color));
}

// Selects which of the four geometric queries Ask puts to a shape.
enum TQuestion { qContainsPoint, qContainsRect, qIntersectsRect, qWithinRect };

// A question about one shape: a point (X0, Y0) or a rectangle (X0..X1, Y0..Y1).
struct TQuestionCase {
  const char* Name;
  TQuestion Question;
  // A point question reads only X0 and Y0; rectangle questions read all four.
  Extended X0, Y0, X1, Y1;
  bool Answer;
};

bool Ask(const TCustomMapObject& Shape, const TQuestionCase& Case) {
  switch (Case.Question) {
  case qContainsPoint:
    return Shape.ContainsPoint(Case.X0, Case.Y0);
  case qContainsRect:
    return Shape.ContainsRect(Case.X0, Case.Y0, Case.X1, Case.Y1);
  case qIntersectsRect:
    return Shape.IntersectsRect(Case.X0, Case.Y0, Case.X1, Case.Y1);
  case qWithinRect:
    return Shape.WithinRect(Case.X0, Case.Y0, Case.X1, Case.Y1);
  }
  // Reached only for a value outside the enum.
  return false;
}

void ExpectAnswers(const TCustomMapObject& Shape, const std::vector<TQuestionCase>& Cases) {
  for (const TQuestionCase& Case : Cases) {
    // Names the failing case, since every case shares one loop.
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(Ask(Shape, Case), Case.Answer);
  }
}

// The rectangle (0, 0)-(10, 10); every question is closed but WithinRect of circles.
const std::vector<TQuestionCase> SquareCases = {
    {"point_inside", qContainsPoint, 5, 5, 0, 0, true},
    {"point_on_the_west_edge", qContainsPoint, 0, 5, 0, 0, true},
    {"point_on_the_north_east_corner", qContainsPoint, 10, 10, 0, 0, true},
    {"point_just_west", qContainsPoint, -0.001L, 5, 0, 0, false},
    {"point_just_north", qContainsPoint, 5, 10.001L, 0, 0, false},
    {"contains_a_rectangle_inside", qContainsRect, 2, 2, 8, 8, true},
    {"contains_itself", qContainsRect, 0, 0, 10, 10, true},
    {"does_not_contain_one_reaching_out", qContainsRect, 2, 2, 12, 8, false},
    {"within_itself", qWithinRect, 0, 0, 10, 10, true},
    {"within_a_larger_one", qWithinRect, -1, -1, 11, 11, true},
    {"not_within_one_cutting_its_west_side", qWithinRect, 1, 0, 10, 10, false},
    {"meets_a_rectangle_inside_it", qIntersectsRect, 2, 2, 8, 8, true},
    {"meets_a_rectangle_around_it", qIntersectsRect, -5, -5, 15, 15, true},
    {"meets_a_band_across_it", qIntersectsRect, -5, 2, 15, 8, true},
    {"meets_a_rectangle_along_its_east_edge", qIntersectsRect, 10, 0, 20, 10, true},
    {"meets_a_rectangle_at_its_corner", qIntersectsRect, 10, 10, 20, 20, true},
    {"misses_one_just_east", qIntersectsRect, 10.001L, 0, 20, 10, false},
    {"misses_one_north_of_it", qIntersectsRect, -5, 11, 15, 20, false},
};

// The circle at (0, 0) with radius 5.
const std::vector<TQuestionCase> DiscCases = {
    {"point_on_the_rim", qContainsPoint, 3, 4, 0, 0, true},
    {"point_just_outside", qContainsPoint, 3.1L, 4, 0, 0, false},
    {"point_at_the_west_end", qContainsPoint, -5, 0, 0, 0, true},
    {"contains_a_small_square", qContainsRect, -3, -3, 3, 3, true},
    {"contains_corners_on_the_rim", qContainsRect, -3, -4, 3, 4, true},
    {"does_not_contain_corners_beyond_the_rim", qContainsRect, -4, -4, 4, 4, false},
    {"within_a_larger_square", qWithinRect, -6, -6, 6, 6, true},
    {"not_within_one_touching_the_west_side", qWithinRect, -5, -6, 6, 6, false},
    {"not_within_one_cutting_it", qWithinRect, -4, -6, 6, 6, false},
    {"meets_a_rectangle_around_it", qIntersectsRect, -10, -10, 10, 10, true},
    {"meets_a_band_across_it", qIntersectsRect, -10, -1, 10, 1, true},
    {"meets_a_rectangle_inside_it", qIntersectsRect, -1, -1, 1, 1, true},
    {"meets_a_rectangle_touching_its_east_end", qIntersectsRect, 5, -1, 6, 1, true},
    {"misses_one_just_east", qIntersectsRect, 5.001L, -1, 6, 1, false},
    {"meets_a_corner_on_its_rim", qIntersectsRect, 3, 4, 10, 10, true},
    {"misses_a_corner_inside_its_bounding_square", qIntersectsRect, 4, 4, 10, 10, false},
};

class RectanglesTest : public TMapTest {
protected:
  // Adds a single unnamed layer on first use; every shape a test adds goes into it.
  TMapLayer& Layer() {
    if (!FLayer) FLayer = Map->Layers()->Add("", "");
    return *FLayer;
  }

  TRectangle& AddRectangle(Extended X0, Extended Y0, Extended X1, Extended Y1) {
    // The corners are set one at a time in any order, since corners are read back normalised.
    auto& Shape = static_cast<TRectangle&>(*Layer().NewObject(&NewMapObject<TRectangle>));
    Shape.SetX0(X0);
    Shape.SetY0(Y0);
    Shape.SetX1(X1);
    Shape.SetY1(Y1);
    return Shape;
  }

  TCircle& AddCircle(Extended X, Extended Y, Extended Radius) {
    auto& Shape = static_cast<TCircle&>(*Layer().NewObject(&NewMapObject<TCircle>));
    Shape.SetX(X);
    Shape.SetY(Y);
    Shape.SetRadius(Radius);
    return Shape;
  }

  // Red fill, black outline, on a white map.
  static void Colour(TCustomMapObject& Shape) {
    Shape.Brush().SetColor(clRed);
    Shape.Pen().SetColor(clBlack);
  }

  // The pixels of a row (or column) that are not white, as [first, last].
  std::pair<int, int> PaintedRun(int Fixed, bool Row) const {
    // The window is 360 × 180 pixels, so a row is read over 360 pixels and a column over 180.
    const int Length = Row ? 360 : 180;
    int First = -1, Last = -1;
    for (int Index = 0; Index < Length; ++Index) {
      const QRgb Pixel = Row ? PixelAt(Index, Fixed) : PixelAt(Fixed, Index);
      if (Pixel == Rgb(clWhite)) continue;
      // First and Last stay −1 when the whole line is white.
      if (First < 0) First = Index;
      Last = Index;
    }
    return {First, Last};
  }

  TMapLayer* FLayer = nullptr;
};

TEST_F(RectanglesTest, RectangleAnswersByItsClosedArea) {
  ExpectAnswers(AddRectangle(0, 0, 10, 10), SquareCases);
  // Corners given the other way round describe the same rectangle.
  ExpectAnswers(AddRectangle(10, 10, 0, 0), SquareCases);
}

TEST_F(RectanglesTest, CircleAnswersByItsDisc) {
  ExpectAnswers(AddCircle(0, 0, 5), DiscCases);
  // A circle in no layer, given a negative radius, must answer like the radius-5 disc.
  TCircle Unattached;
  Unattached.SetRadius(-5);
  ExpectAnswers(Unattached, DiscCases);
}

TEST_F(RectanglesTest, CornersReadNormalisedAndAreMadeOnDemand) {
  TRectangle Shape;
  EXPECT_EQ(Shape.X0(), 0);
  EXPECT_EQ(Shape.Y1(), 0);
  Shape.SetX0(10);
  Shape.SetX1(5);
  // The Get accessors return the smaller coordinate as X0 and the larger as X1, whichever order
  // they were set in.
  EXPECT_EQ(Shape.GetX0(), 5);
  EXPECT_EQ(Shape.GetX1(), 10);

  // With the parts cleared, reading a corner rebuilds one part of two points.
  Shape.Parts().Clear();
  EXPECT_EQ(Shape.GetY0(), 0);
  ASSERT_EQ(Shape.Parts().Count(), 1);
  EXPECT_EQ(Shape.Parts()[0].Points().Count(), 2);
  Shape.SetY1(-3);
  // Bounds read as {min x, min y, max x, max y}, so setting Y1 to −3 makes −3 the minimum y.
  EXPECT_EQ(Shape.GetBounds(), (TMapBounds{0, -3, 0, 0}));

  TCircle Circle;
  Circle.Parts().Clear();
  EXPECT_EQ(Circle.GetX(), 0);
  // A circle's single part holds one point.
  EXPECT_EQ(Circle.Parts()[0].Points().Count(), 1);
}

TEST_F(RectanglesTest, BoundsFollowTheGeometry) {
  TRectangle& Box = AddRectangle(0, 0, 0, 0);
  EXPECT_EQ(Box.GetBounds(), (TMapBounds{0, 0, 0, 0}));
  Box.SetX0(40);
  Box.SetY0(30);
  Box.SetX1(50);
  Box.SetY1(35);
  EXPECT_EQ(Box.GetBounds(), (TMapBounds{40, 30, 50, 35}));
  Box.SetX0(60);
  // Moving X0 past X1 makes the old X1 of 50 the new minimum, so the bounds drop 40 as well as
  // reach 60.
  EXPECT_EQ(Box.GetBounds(), (TMapBounds{50, 30, 60, 35})) << "shrinks as well as grows";
  EXPECT_EQ(Box.Parts()[0].Points().Bounds(), Box.GetBounds());

  TCircle& Ring = AddCircle(0, 0, 0);
  Ring.SetX(40);
  EXPECT_EQ(Ring.GetBounds(), (TMapBounds{40, 0, 40, 0}));
  Ring.SetY(-20);
  Ring.SetRadius(5);
  // Centre (40, −20) with radius 5 gives x 35 to 45 and y −25 to −15.
  EXPECT_EQ(Ring.GetBounds(), (TMapBounds{35, -25, 45, -15}));
  Ring.SetRadius(-2);
  // A radius of −2 gives the same bounds as 2.
  EXPECT_EQ(Ring.GetBounds(), (TMapBounds{38, -22, 42, -18})) << "a radius is a distance";
  EXPECT_TRUE(Ring.Parts()[0].Points().BoundsCoverPoints());
}

TEST_F(RectanglesTest, ContainmentSeesWhereObjectsAreNow) {
  TRectangle& Frame = AddRectangle(-10, -10, 10, 10);
  TCircle& Inside = AddCircle(5, 0, 3);
  TCircle& Across = AddCircle(8, 0, 3);
  TSymbol& Far = AddSymbol(Layer(), 20, 20);
  EXPECT_TRUE(Frame.Contains(Inside));
  // Centre x 8 plus radius 3 reaches x 11, past the frame's edge at 10.
  EXPECT_FALSE(Frame.Contains(Across)) << "its disc reaches x = 11";
  EXPECT_FALSE(Frame.Contains(Far));
  EXPECT_TRUE(Frame.Contains(AddRectangle(-10, 0, 0, 10)));
  EXPECT_FALSE(Frame.Contains(AddRectangle(5, 5, 15, 8)));

  TCircle& Disc = AddCircle(0, 0, 5);
  EXPECT_TRUE(Disc.Contains(AddCircle(1, 0, 3)));
  // Centre x 3 plus radius 3 reaches x 6, beyond the disc's rim at 5.
  EXPECT_FALSE(Disc.Contains(AddCircle(3, 0, 3))) << "its centre is inside, its disc is not";
  EXPECT_TRUE(Disc.Contains(AddRectangle(-3, -4, 3, 4)));
  // (−3, −4) and (4, 3) are 5 from the centre, but (4, −4) is √32 ≈ 5.66 away.
  EXPECT_FALSE(Disc.Contains(AddRectangle(-3, -4, 4, 3)))
      << "both corner points lie on the rim, the corner (4, -4) outside";
  EXPECT_TRUE(Disc.Contains(AddObject<TPolyline>(Layer(), {{{0, 0}, {1, 1}}})));
  EXPECT_FALSE(Disc.Contains(AddObject<TPolyline>(Layer(), {{{0, 0}, {100, 0}}})))
      << "one vertex in the disc does not make the line inside";
}

TEST_F(RectanglesTest, ShapesIntersectByTheirAreas) {
  TCircle& Disc = AddCircle(0, 0, 5);
  // The centres are 10 apart, exactly the sum of the radii, so touching discs do not intersect,
  // unlike the closed questions above.
  EXPECT_FALSE(Disc.Intersects(AddCircle(10, 0, 5))) << "discs that touch";
  EXPECT_TRUE(Disc.Intersects(AddCircle(9.9L, 0, 5)));
  EXPECT_TRUE(Disc.Intersects(AddObject<TPolyline>(Layer(), {{{-1, -1}, {100, 100}}})));
  // The line at y 4.9 cuts the disc, yet neither vertex lies in it, so it does not count.
  EXPECT_FALSE(Disc.Intersects(AddObject<TPolyline>(Layer(), {{{-100, 4.9L}, {100, 4.9L}}})))
      << "other objects meet a disc by their vertices";

  TRectangle& Square = AddRectangle(0, 0, 10, 10);
  TRectangle& Cross = AddRectangle(-5, 4, 15, 6);
  EXPECT_TRUE(Square.Intersects(Cross)) << "no corner of either lies in the other";
  EXPECT_TRUE(Cross.Intersects(Square));
  EXPECT_FALSE(Square.Intersects(AddRectangle(11, 0, 20, 10)));
  TCircle& EastOfSquare = AddCircle(12, 5, 3);
  EXPECT_TRUE(Square.Intersects(EastOfSquare)) << "the centre lies outside, the disc reaches in";
  EXPECT_TRUE(EastOfSquare.Intersects(Square));
  // The corner (10, 10) is √32 ≈ 5.66 from the centre (14, 14), beyond radius 5.
  EXPECT_FALSE(AddCircle(14, 14, 5).Intersects(Square)) << "near the corner, but apart";
  EXPECT_TRUE(Square.Intersects(AddObject<TPolyline>(Layer(), {{{5, 5}, {100, 100}}})));
}

// The view covers map x −180 to 180 and y −90 to 90.
TEST_F(RectanglesTest, ShapesInsideOrAcrossTheViewArePainted) {
  AddRectangle(-20, -20, 20, 20); // inside, covering no corner of the view
  AddRectangle(-500, -5, 500, 5); // a band across the view
  AddCircle(100, 50, 10);         // a disc inside
  AddCircle(0, 0, 1000);          // a disc around the whole view
  AddCircle(185, 0, 10);          // centre outside, disc reaching in
  AddRectangle(200, 0, 210, 10);  // outside
  // The view's corner (180, 90) is √128 ≈ 11.3 from this centre, beyond radius 10.
  AddCircle(188, 98, 10);         // beyond the north-east corner
  Map->Paint();
  // The first five shapes are displayed; the last two are not.
  EXPECT_EQ(Map->Displayed()->Count(), 5);
}

TEST_F(RectanglesTest, RectangleCoversItsExtentInPixels) {
  Map->SetColor(clWhite);
  Colour(AddRectangle(0, 0, 10, 10)); // pixels 180..189 by 80..89
  Map->Paint();
  EXPECT_EQ(PaintedRun(85, true), std::make_pair(180, 189));
  EXPECT_EQ(PaintedRun(185, false), std::make_pair(80, 89));
  EXPECT_EQ(PixelAt(180, 85), Rgb(clBlack)) << "outline";
  EXPECT_EQ(PixelAt(185, 85), Rgb(clRed)) << "fill";

  // At zoom 2 the same square covers pixels 180 to 199 by rows 70 to 89.
  Map->SetZoom(2); // two pixels per map unit
  Map->Paint();
  EXPECT_EQ(PaintedRun(75, true), std::make_pair(180, 199));
  EXPECT_EQ(PaintedRun(185, false), std::make_pair(70, 89));
}

TEST_F(RectanglesTest, RectangleEdgesOutsideTheWindowAreNotOutlined) {
  Map->SetColor(clWhite);
  // The rectangle maps to pixels 350 to 480 by rows 80 to 190, cut by the window at 359 and 179.
  Colour(AddRectangle(170, -100, 300, 10)); // reaching past the east and south sides
  Map->Paint();
  EXPECT_EQ(PixelAt(350, 85), Rgb(clBlack)) << "the west side shows";
  EXPECT_EQ(PixelAt(359, 85), Rgb(clRed)) << "no outline along the window's east side";
  EXPECT_EQ(PixelAt(355, 179), Rgb(clRed)) << "nor along its south side";
  // The rectangle maps to pixels −120 to 10 by rows −110 to 10. Its east edge lands on pixel 9,
  // inside the window.
  Colour(AddRectangle(-300, 80, -170, 200)); // past the west and north sides
  Map->Paint();
  EXPECT_EQ(PixelAt(0, 5), Rgb(clRed));
  EXPECT_EQ(PixelAt(5, 0), Rgb(clRed));
  EXPECT_EQ(PixelAt(9, 5), Rgb(clBlack)) << "the east side shows";
}

TEST_F(RectanglesTest, CircleSpansTwiceItsRadiusInPixels) {
  Map->SetColor(clWhite);
  Colour(AddCircle(0, 0, 20)); // centre at pixel (180, 90)
  Map->Paint();
  // Radius 20 spans 40 pixels around the centre: 160 to 199 by rows 70 to 109.
  EXPECT_EQ(PaintedRun(90, true), std::make_pair(160, 199));
  EXPECT_EQ(PaintedRun(180, false), std::make_pair(70, 109));
  EXPECT_EQ(PixelAt(180, 90), Rgb(clRed));

  Map->SetZoom(0.5L); // radius 10 pixels
  Map->Paint();
  EXPECT_EQ(PaintedRun(90, true), std::make_pair(170, 189));
}

TEST_F(RectanglesTest, CircleCentredOutsideTheWindowKeepsItsSize) {
  Map->SetColor(clWhite);
  Colour(AddCircle(200, 0, 30)); // centre at pixel (380, 90): box 350..409
  Map->Paint();
  // Only the part inside the window is painted, up to the window's east edge at 359.
  EXPECT_EQ(PaintedRun(90, true), std::make_pair(350, 359));
  EXPECT_EQ(PixelAt(359, 90), Rgb(clRed));
}

TEST_F(RectanglesTest, CircleFarLargerThanTheWindowFillsIt) {
  Map->SetColor(clWhite);
  // The circle must still fill every pixel even though its box lies far outside any pixel range.
  Colour(AddCircle(0, 0, 1e12L)); // a box far beyond the pixel range
  Map->Paint();
  EXPECT_EQ(PaintedRun(0, true), std::make_pair(0, 359));
  EXPECT_EQ(PaintedRun(179, true), std::make_pair(0, 359));
  EXPECT_EQ(PixelAt(0, 0), Rgb(clRed));
}

TEST_F(RectanglesTest, HighlightDrawnTwiceLeavesThePixels) {
  TRectangle& Box = AddRectangle(-30, -20, 10, 15);
  TCircle& Disc = AddCircle(60, 10, 25);
  Colour(Box);
  Colour(Disc);
  Map->Paint();
  // A copy, so the reference cannot change with the canvas.
  const QImage Before = Map->Canvas()->Image().copy();
  for (TCustomMapObject* Shape : std::initializer_list<TCustomMapObject*>{&Box, &Disc}) {
    Shape->DrawSelection();
    EXPECT_NE(Map->Canvas()->Image(), Before) << "the highlight shows";
    Shape->DrawSelection();
    // The highlight is drawn by exclusive-or, so drawing it twice restores every pixel.
    EXPECT_EQ(Map->Canvas()->Image(), Before) << "drawing it again removes it";
  }
  Map->SetShowSelection(false);
  Box.DrawSelection();
  // With the selection hidden, DrawSelection changes nothing.
  EXPECT_EQ(Map->Canvas()->Image(), Before) << "no highlight when the selection is hidden";
}

TEST_F(RectanglesTest, SelectedShapesAreFilledWithThePatternInFullRepaintMode) {
  Map->SetColor(clWhite);
  TRectangle& Box = AddRectangle(-10, -10, 10, 10); // pixels 170..189 by 80..99
  TCircle& Disc = AddCircle(100, 0, 10);            // centred on pixel (280, 90)
  Colour(Box);
  Colour(Disc);
  Map->SetFastSelection(false);
  for (TCustomMapObject* Shape : std::initializer_list<TCustomMapObject*>{&Box, &Disc}) {
    Shape->Select();
    Map->Paint();
    // Both points lie well inside their shape, away from its outline.
    const int X = Shape == &Box ? 176 : 276;
    EXPECT_EQ(PixelAt(X, 88), Rgb(clBlue)) << "the pattern is tiled from the image origin";
    EXPECT_EQ(PixelAt(X + 1, 89), Rgb(clBlack));
  }
  // Selecting the disc leaves the box unselected, so its red fill shows again at the point checked
  // before.
  EXPECT_EQ(PixelAt(176, 88), Rgb(clRed)) << "no longer selected";
}

TEST_F(RectanglesTest, PaintCullingAndZoomsSeeMovedShapes) {
  TCircle& Moved = AddCircle(0, 0, 5);
  // The circle moves after it was added; culling must use its new place.
  Moved.SetX(300); // out of the view now
  Map->Paint();
  EXPECT_EQ(Map->Displayed()->Count(), 0);
  Moved.SetX(100);
  Map->Paint();
  EXPECT_EQ(Map->Displayed()->Count(), 1);

  TRectangle& Box = AddRectangle(0, 0, 0, 0);
  Box.SetX0(40);
  Box.SetY0(20);
  Box.SetX1(76);
  Box.SetY1(29);
  Map->ZoomToObjects({&Box});
  // The zoom centres on the box 40 to 76 by 20 to 29, whose middle is (58, 24.5).
  EXPECT_EQ(Map->CenterX(), 58);
  EXPECT_EQ(Map->CenterY(), 24.5L);
  EXPECT_EQ(Map->Zoom(), 20);
}

} // namespace
