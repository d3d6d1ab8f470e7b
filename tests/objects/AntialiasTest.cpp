// Smooth edges: with Antialiasing on, the layers' lines, area edges, circles
// and symbol shapes blend into what is below, in either look; highlights
// drawn in an exclusive-or mode stay exact, so that drawing them twice
// restores every pixel; and switching it off draws as before.
#include "MifPaintFixture.h"

#include <QApplication>
#include <QImage>

#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

// DrawnBox treats a pixel as undrawn only when its colour, with alpha masked off, is exactly this
// value.
constexpr QRgb Background = 0xFFFFFF;

// Adds one helper for the cases whose Mif text is empty, which draw a circle made in code instead
// of one read from text.
class SmoothEdgeTest : public TMifPaintTest {
protected:
  SmoothEdgeTest() : TMifPaintTest("smooth") {}
  // Sets centre and radius, then a blue pen and a red brush, so the exact drawing of the circle
  // has a small, known set of colours.
  TCircle& AddCircle(Extended X, Extended Y, Extended Radius) {
    auto& Circle = static_cast<TCircle&>(*Layer().NewObject(&NewMapObject<TCircle>));
    Circle.SetX(X);
    Circle.SetY(Y);
    Circle.SetRadius(Radius);
    Circle.Pen().SetColor(clBlue);
    Circle.Brush().SetColor(clRed);
    return Circle;
  }
};

// Collects each distinct colour with alpha masked off, the same masking OtherColoured uses for its
// lookups; a red disc with a blue outline on the background gives three entries.
std::set<QRgb> ColoursOf(const QImage& Image) {
  std::set<QRgb> Result;
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X) Result.insert(Image.pixel(X, Y) & 0xFFFFFF);
  return Result;
}

// Pixels of Image whose colour is none of Known.
int OtherColoured(const QImage& Image, const std::set<QRgb>& Known) {
  // A pixel counts only when its RGB is absent from Known, such as a blended shade between a blue
  // outline and a red fill.
  int Result = 0;
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X)
      Result += Known.count(Image.pixel(X, Y) & 0xFFFFFF) == 0;
  return Result;
}

// Compares full ARGB values over A's size, so B must be at least as large; zero means the two
// images match pixel for pixel.
int DifferingPixels(const QImage& A, const QImage& B) {
  int Result = 0;
  for (int Y = 0; Y < A.height(); ++Y)
    for (int X = 0; X < A.width(); ++X) Result += A.pixel(X, Y) != B.pixel(X, Y);
  return Result;
}

// The box of the pixels that are not the background.
QRect DrawnBox(const QImage& Image) {
  // Starts as a null rectangle, which the first union replaces by that pixel; an image of
  // background only returns a null box.
  QRect Box;
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X)
      if ((Image.pixel(X, Y) & 0xFFFFFF) != Background) Box |= QRect(X, Y, 1, 1);
  return Box;
}

// One shape to draw both ways, read from its Mif text or made by AddCircle, in the given look.
struct TShapeCase {
  const char* Name;
  const char* Mif; // empty: a circle made in code
  TStyleMode Look;
  // {0, 0} counts as no point because QPoint::isNull is true for it, so such cases skip the inside
  // check.
  QPoint Inside; // a pixel well inside the shape (or on a wide line)
};

const TShapeCase ShapeCases[] = {
    {"slanted line", "Pline 2\n-150 -60\n-60 50\nPen (5,2,255)\n", smBasic, {0, 0}},
    {"slanted line, full look", "Pline 2\n-150 -60\n-60 50\nPen (5,2,255)\n", smFull, {75, 95}},
    {"dashed line", "Pline 2\n-150 -60\n-60 50\nPen (5,5,255)\n", smFull, {0, 0}},
    {"triangle",
     "Region 1\n4\n0 60\n60 -50\n-20 -40\n0 60\nPen (1,2,255)\nBrush (2,16711680)\n",
     smBasic,
     {193, 100}},
    {"hatched triangle",
     "Region 1\n4\n0 60\n60 -50\n-20 -40\n0 60\nPen (1,2,255)\nBrush (5,16711680,65280)\n",
     smFull,
     {0, 0}},
    {"circle", "", smBasic, {280, 90}},
    {"circle, full look", "", smFull, {280, 90}},
    {"classic symbol", "Point 120 40\nSymbol (34,65280,24)\n", smFull, {300, 50}},
    {"hollow classic symbol", "Point 120 40\nSymbol (40,65280,24)\n", smFull, {0, 0}},
};

// Each case starts from Fresh(), then sets the look and adds its shape, so the shapes of earlier
// cases do not stay in the picture.
TEST_F(SmoothEdgeTest, SmoothEdgesBlendWhereExactOnesHaveNoInBetweenColours) {
  for (const TShapeCase& Case : ShapeCases) {
    SCOPED_TRACE(Case.Name);
    Fresh();
    Map->SetStyleMode(Case.Look);
    // Tests only the first character, so an empty Mif string selects the circle.
    if (*Case.Mif)
      Read(Case.Mif);
    else
      AddCircle(100, 0, 40);
    Map->SetAntialiasing(false);
    const QImage Exact = Painted();
    const std::set<QRgb> ExactColours = ColoursOf(Exact);
    // The background plus at most three colours of the shape; more would mean the exact drawing
    // already blends.
    EXPECT_LE(ExactColours.size(), 4u) << "the exact shape draws in its own colours only";
    Map->SetAntialiasing(true);
    const QImage Smooth = Painted();
    // More than 20 pixels with colours that the exact image lacks: the blended edge shades.
    EXPECT_GT(OtherColoured(Smooth, ExactColours), 20) << "smooth edges blend";
    if (!Case.Inside.isNull()) {
      // Compared in full ARGB, so smoothing may change the edges only.
      EXPECT_EQ(Smooth.pixel(Case.Inside), Exact.pixel(Case.Inside)) << "inside stays as it was";
    }
    const QRect ExactBox = DrawnBox(Exact), SmoothBox = DrawnBox(Smooth);
    // Each edge of the smooth box may lie at most two pixels from the same edge of the exact box,
    // in either direction.
    for (const auto& [Exactly, Smoothly] :
         {std::pair{ExactBox.left(), SmoothBox.left()}, std::pair{ExactBox.top(), SmoothBox.top()},
          std::pair{ExactBox.right(), SmoothBox.right()},
          std::pair{ExactBox.bottom(), SmoothBox.bottom()}})
      EXPECT_NEAR(Smoothly, Exactly, 2) << "in the same place (faint corners of wide lines reach "
                                           "a little further)";
    // Painting exactly again must reproduce the first image, so nothing from the smooth drawing
    // remains.
    Map->SetAntialiasing(false);
    EXPECT_EQ(DifferingPixels(Painted(), Exact), 0) << "switched off, every pixel as before";
  }
}

// A smooth fill combines the rings as the exact one does: a hole stays open,
// and with every ring filled on its own it is filled.
TEST_F(SmoothEdgeTest, RingsCombineAsInTheExactFill) {
  Read("Region 2\n5\n-80 -60\n80 -60\n80 60\n-80 60\n-80 -60\n5\n-30 -30\n30 -30\n30 30\n"
       "-30 30\n-30 -30\nPen (1,2,255)\nBrush (2,16711680)\n");
  // Hole is meant to lie inside the inner ring and Ring between the two rings.
  const QPoint Hole(180, 90), Ring(120, 90);
  for (const bool EachRingFilled : {false, true}) {
    SCOPED_TRACE(EachRingFilled);
    // With each ring filled on its own the hole becomes red; otherwise it stays the background.
    Map->SetLumaraDraw(EachRingFilled);
    Map->SetAntialiasing(false);
    const QImage Exact = Painted();
    Map->SetAntialiasing(true);
    const QImage Smooth = Painted();
    EXPECT_EQ(Smooth.pixel(Hole), Exact.pixel(Hole));
    EXPECT_EQ(Smooth.pixel(Ring), Exact.pixel(Ring));
    // The exact hole pixel with alpha masked off: 0xFF0000 when each ring is filled, else the
    // background.
    EXPECT_EQ(Exact.pixel(Hole) & 0xFFFFFF, EachRingFilled ? 0xFF0000 : Background);
  }
}

TEST_F(SmoothEdgeTest, ExclusiveOrHighlightsOverSmoothLayersRestoreEveryPixel) {
  for (const TStyleMode Look : {smBasic, smFull}) {
    SCOPED_TRACE(Look);
    Fresh();
    Map->SetStyleMode(Look);
    Map->SetAntialiasing(true);
    Read("Region 1\n4\n-160 60\n-90 -50\n-120 -40\n-160 60\nPen (3,2,0)\n"
         "Brush (5,255,65280)\nPline 3\n-40 -60\n10 50\n40 -20\nPen (4,5,16711680)\n"
         "Point 40 -40\nSymbol (34,255,18)\n");
    AddCircle(110, 20, 35);
    // Switched on before painting, so the DrawSelection calls below draw the exclusive-or
    // highlight this test checks.
    Map->SetFastSelection(true);
    const QImage Before = Painted();
    for (int Index = 0; Index < Layer().GetObjectCount(); ++Index) {
      SCOPED_TRACE(Index);
      TCustomMapObject& Object = *Layer().GetObjects(Index);
      Map->SetIsBusy(true); // draw on the picture the test reads
      Object.DrawSelection();
      EXPECT_GT(DifferingPixels(Map->MapBitmap()->Image(), Before), 0) << "the highlight shows";
      // Exclusive-or with the same value twice gives back each original value, so the second
      // drawing undoes the first.
      Object.DrawSelection();
      Map->SetIsBusy(false);
      EXPECT_EQ(DifferingPixels(Map->MapBitmap()->Image(), Before), 0);
    }
  }
}

// Counts paints on a shown widget: switching on repaints once, setting the same value again does
// not repaint, and switching off through the property repaints once.
TEST(SmoothEdges, SwitchingRepaintsOnce) {
  QWidget Window;
  Window.resize(200, 200);
  auto* Map = new TLumara(&Window);
  Window.show();
  Map->Layers()->Add("", "empty");
  TPaintCounter Paints(*Map);
  EXPECT_FALSE(Map->Antialiasing());
  EXPECT_EQ(Paints.After([&] { Map->SetAntialiasing(true); }), 1);
  EXPECT_EQ(Paints.After([&] { Map->SetAntialiasing(true); }), 0);
  // Goes through QObject::setProperty, so switching by the property name must act like the setter.
  EXPECT_EQ(Paints.After([&] { Map->setProperty("Antialiasing", false); }), 1);
  EXPECT_FALSE(Map->Antialiasing());
}

} // namespace
