// The map on a high-density screen: pictures in device pixels, answers in
// window pixels. The offscreen platform keeps one ratio for the whole
// process, so the tests fix the map's ratio through SetPixelRatio, the same
// path a window moved to another screen takes.

#include "Canvas.h"
#include "MapFixture.h"
#include "PointerEvents.h"
#include "Sprite.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr QRgb White = 0xFFFFFF;
constexpr QRgb Red = 0xFF0000;
constexpr QRgb Blue = 0x0000FF;

// Some ratios a screen gives, with an integer and a fractional one among them.
const double Ratios[] = {1.25, 1.5, 1.75, 2};

std::string RatioName(double Ratio) { return "ratio " + std::to_string(Ratio); }

QRgb Rgb(const QImage& Image, int X, int Y) { return Image.pixel(X, Y) & 0xFFFFFF; }

// The first column from Left on, in row Y, that is not white; -1 when none is.
int FirstInk(const QImage& Image, int Y, int Left = 0) {
  for (int X = Left; X < Image.width(); ++X)
    if (Rgb(Image, X, Y) != White) return X;
  return -1;
}

// The columns of row Y holding Color, as a count.
int ColumnsOf(const QImage& Image, int Y, QRgb Color) {
  int Count = 0;
  for (int X = 0; X < Image.width(); ++X) Count += Rgb(Image, X, Y) == Color;
  return Count;
}

// Whether some aligned 2 x 2 block holds two colours: a picture drawn at half
// the resolution and scaled up has none.
bool HasMixedBlocks(const QImage& Image) {
  for (int Y = 0; Y + 1 < Image.height(); Y += 2)
    for (int X = 0; X + 1 < Image.width(); X += 2) {
      const QRgb First = Rgb(Image, X, Y);
      if (Rgb(Image, X + 1, Y) != First || Rgb(Image, X, Y + 1) != First ||
          Rgb(Image, X + 1, Y + 1) != First)
        return true;
    }
  return false;
}

// How many pixels differ between two pictures of the same size.
int Differing(const QImage& A, const QImage& B) {
  if (A.size() != B.size()) return -1;
  int Count = 0;
  for (int Y = 0; Y < A.height(); ++Y)
    for (int X = 0; X < A.width(); ++X) Count += Rgb(A, X, Y) != Rgb(B, X, Y);
  return Count;
}

// The map of the fixture (360 x 180 window pixels, one degree a pixel) with a
// blue vertical line at x = 10.5 and a red square from -40.5 to -20.5 across.
class HighDensityTest : public TMapTest {
protected:
  HighDensityTest() {
    Map->SetColor(clWhite);
    TMapLayer& Layer = *Map->Layers()->Add("", "shapes");
    Line = &AddObject<TPolyline>(Layer, {{{10.5, -60}, {10.5, 60}}});
    Line->Pen().SetColor(clBlue);
    Square = &AddObject<TRegion>(Layer, {{{-40.5, -10}, {-20.5, -10}, {-20.5, 10}, {-40.5, 10}}});
    Square->Pen().SetStyle(psClear);
    Square->Brush().SetColor(clRed);
    Diagonal = &AddObject<TPolyline>(Layer, {{{40, -30}, {100, 30}}});
  }

  void PaintAt(double Ratio) {
    Map->SetPixelRatio(Ratio);
    Map->Paint();
  }
  QImage Shown() { return Map->Canvas()->Image().copy(); }

  TPolyline* Line = nullptr;
  TRegion* Square = nullptr;
  TPolyline* Diagonal = nullptr;
};

TEST_F(HighDensityTest, TheImagesCoverTheDevicePixelsAndAnswersStayInWindowPixels) {
  for (const double Ratio : Ratios) {
    SCOPED_TRACE(RatioName(Ratio));
    PaintAt(Ratio);
    const int W = DeviceLength(360, Ratio), H = DeviceLength(180, Ratio);
    EXPECT_EQ(Map->MapBitmap()->Width(), W);
    EXPECT_EQ(Map->MapBitmap()->Height(), H);
    EXPECT_EQ(Map->Canvas()->Width(), W);
    EXPECT_EQ(Map->Canvas()->Height(), H);
    EXPECT_EQ(Map->Canvas()->PixelRatio(), Ratio);
    EXPECT_EQ(Map->MapBitmap()->PixelRatio(), Ratio);

    int PX = 0, PY = 0;
    Map->MapToScreen(10, 20, PX, PY, false);
    EXPECT_EQ(PX, 190);
    EXPECT_EQ(PY, 70);
    Extended MX = 0, MY = 0;
    Map->ScreenToMap(190, 70, MX, MY);
    EXPECT_EQ(MX, 10);
    EXPECT_EQ(MY, 20);
    EXPECT_EQ(Map->View().ClientWidth(), 360);
    TPixels Pixels;
    PointsToPixels(Line->Parts()[0].Points(), *Map, Pixels);
    ASSERT_EQ(Pixels.size(), 2u);
    EXPECT_EQ(Pixels[0].y, 150) << "the library's own conversion stays in window pixels";

    TBitmap Logical, Device;
    Map->AssignToBitmap(Logical);
    Map->AssignToBitmap(Device, true);
    EXPECT_EQ(Logical.Width(), 360);
    EXPECT_EQ(Logical.Height(), 180);
    EXPECT_EQ(Device.Width(), W);
    EXPECT_EQ(Device.Height(), H);
    EXPECT_EQ(Device.PixelRatio(), Ratio);
    EXPECT_EQ(Logical.Pixel(30, 100), clWhite);
    EXPECT_EQ(Logical.Pixel(150, 90), clRed) << "the logical copy shows the same map";
    EXPECT_EQ(Device.Pixel(DevicePosition(150, Ratio), DevicePosition(90, Ratio)), clRed);
  }
}

// x = 10.5 lies on the boundary of window pixels 190 and 191: at ratio 1 the
// line rounds to 190 (half to even); on a finer grid it lands on the device
// pixel nearest to 190.5 windows pixels, between the window's pixels.
TEST_F(HighDensityTest, LinesAndEdgesLandOnDevicePixelsBetweenTheWindowGrid) {
  const struct {
    double Ratio;
    int LineColumn; // the first device column of the line
    int LineWidth;  // device pixels across a one-pixel pen
    int SquareLeft; // the first device column of the square's fill
  } Cases[] = {
      {1, 190, 1, 140},
      {2, 381, 2, 279},
      {1.5, 286, 2, 209},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(RatioName(Case.Ratio));
    PaintAt(Case.Ratio);
    const QImage Picture = Shown();
    const int Row = DevicePosition(100, Case.Ratio); // below the square, across the line
    const int Line = FirstInk(Picture, Row);
    EXPECT_EQ(Line, Case.LineColumn);
    EXPECT_EQ(ColumnsOf(Picture, Row, Blue), Case.LineWidth);
    const int Middle = DevicePosition(90, Case.Ratio); // across the square
    EXPECT_EQ(FirstInk(Picture, Middle), Case.SquareLeft);
    EXPECT_EQ(ColumnsOf(Picture, Middle, Red), DevicePosition(20, Case.Ratio));
    if (Case.Ratio == 2) {
      EXPECT_EQ(Line % 2, 1) << "between window pixels 190 and 191";
      EXPECT_TRUE(HasMixedBlocks(Picture)) << "not a window-sized picture scaled up";
    }
  }
}

TEST_F(HighDensityTest, TextIsMadeAtTheDeviceSize) {
  TBitmap Bitmap(200, 100);
  TCanvas& Canvas = *Bitmap.Canvas();
  Canvas.Font().SetSize(12);
  const int Height = Canvas.TextHeight("Ag");
  const int Width = Canvas.TextWidth("Lumara");
  for (const double Ratio : {2.0, 1.0, 1.5, 2.0}) {
    SCOPED_TRACE(RatioName(Ratio));
    // The same font at another ratio is another face: the cache must not
    // hand back the one made for the last ratio.
    Canvas.SetPixelRatio(Ratio);
    EXPECT_NEAR(Canvas.TextHeight("Ag"), Height * Ratio, Ratio + 1);
    EXPECT_NEAR(Canvas.TextWidth("Lumara"), Width * Ratio, 2 * Ratio + 2);
  }
}

// Exclusive-or and not-xor overlays must take back exactly what they drew,
// whatever the thickness of their lines on the device grid.
TEST_F(HighDensityTest, OverlaysDrawnTwiceRestoreEveryDevicePixel) {
  TMapLayer& Towns = *Map->Layers()->Add("", "towns");
  TSymbol& Town = AddSymbol(Towns, -100, 40);
  const struct {
    const char* Name;
    std::function<void()> Draw;
  } Overlays[] = {
      {"zoom frame", [&] { DrawRubberBand(*Map->Canvas(), 13, 17, 301, 150); }},
      {"thin frame", [&] { DrawRubberBand(*Map->Canvas(), 20, 20, 21, 90); }},
      {"line highlight", [&] { Line->DrawSelection(); }},
      {"diagonal highlight", [&] { Diagonal->DrawSelection(); }},
      {"area highlight", [&] { Square->DrawSelection(); }},
      {"marker highlight", [&] { Town.DrawSelection(); }},
  };
  for (const double Ratio : Ratios) {
    PaintAt(Ratio);
    const QImage Before = Shown();
    for (const auto& Overlay : Overlays) {
      SCOPED_TRACE(RatioName(Ratio) + ", " + Overlay.Name);
      Overlay.Draw();
      EXPECT_GT(Differing(Before, Shown()), 0) << "the overlay shows";
      Overlay.Draw();
      EXPECT_EQ(Differing(Before, Shown()), 0);
    }
  }
}

TEST_F(HighDensityTest, TheZoomFrameIsAsThickAsOneWindowPixel) {
  for (const double Ratio : Ratios) {
    SCOPED_TRACE(RatioName(Ratio));
    PaintAt(Ratio);
    DrawRubberBand(*Map->Canvas(), 200, 120, 300, 170);
    const QImage Picture = Shown();
    const int Row = DevicePosition(150, Ratio);
    const int Left = DevicePosition(200, Ratio);
    const int Thick = Ratio < 1.5 ? 1 : 2;
    for (int X = Left; X < Left + Thick; ++X) EXPECT_EQ(Rgb(Picture, X, Row), 0u) << X;
    EXPECT_EQ(Rgb(Picture, Left + Thick, Row), White);
    EXPECT_EQ(Rgb(Picture, Left - 1, Row), White);
    // The right edge stays inside the frame's box, like the left one.
    const int Right = DevicePosition(300, Ratio);
    EXPECT_EQ(Rgb(Picture, Right - 1, Row), 0u);
    EXPECT_EQ(Rgb(Picture, Right, Row), White);
  }
}

// A sprite covers its glyph's size in window pixels; its saved patch is the
// device pixels it covers and nothing of the map stays changed after moves.
TEST_F(HighDensityTest, ASpriteMovesCleanlyOnTheDeviceGrid) {
  TMapLayer& Sprites = *Map->Layers()->Add("", "sprites");
  for (const double Ratio : Ratios) {
    SCOPED_TRACE(RatioName(Ratio));
    PaintAt(Ratio);
    const QImage Before = Shown();
    auto& Sprite = static_cast<TSprite&>(*Sprites.NewObject(&NewMapObject<TSprite>));
    TBitmap Glyph(7, 5);
    Glyph.Canvas()->Brush().SetColor(clLime);
    Glyph.Canvas()->FillRect(Rect(0, 0, 7, 4)); // the bottom row is the transparent colour
    Sprite.SetGlyph(Glyph);
    Sprite.Move(-30, 0); // over the square's edge
    const QImage WithGlyph = Shown();
    int Lime = 0;
    for (int Y = 0; Y < WithGlyph.height(); ++Y)
      for (int X = 0; X < WithGlyph.width(); ++X) Lime += Rgb(WithGlyph, X, Y) == 0x00FF00;
    EXPECT_EQ(Lime, DeviceLength(7, Ratio) * (DeviceLength(5, Ratio) - DevicePosition(1, Ratio)))
        << "the glyph keeps its size in window pixels";
    for (int Step = 0; Step < 12; ++Step) Sprite.Move(-30 + Step * 0.7, Step * 0.45);
    Sprite.SetVisible(false);
    EXPECT_EQ(Differing(Before, Shown()), 0) << "the window is back as it was";
    Sprites.DeleteObjects();
  }
}

// What the tools do is measured in window pixels: a click, a zoom frame and a
// pan give the same selection and the same views at any ratio.
TEST_F(HighDensityTest, ToolsHitTheSameObjectsAndViewsAtAnyRatio) {
  struct TResult {
    bool LineSelected, SquareSelected, AtReach, BeyondReach;
    Extended Zoom, CenterX, CenterY, PannedX, PannedY;
    bool operator==(const TResult&) const = default;
  };
  const auto Run = [&](double Ratio) {
    PaintAt(Ratio);
    TResult Result{};
    Map->SetCurrentTool(mtSelector);
    Pointer::Click(*Map, {191, 120}); // one window pixel right of the line
    Result.LineSelected = Line->Selected();
    // A line is picked up to three window pixels away, at any ratio.
    Pointer::Click(*Map, {193, 120});
    Result.AtReach = Line->Selected();
    Pointer::Click(*Map, {194, 120});
    Result.BeyondReach = Line->Selected();
    Pointer::Click(*Map, {150, 95});
    Result.SquareSelected = Square->Selected();
    Map->SetCurrentTool(mtZoomIn);
    Pointer::DragFromTo(*Map, {100, 40}, {190, 100});
    Result.Zoom = Map->Zoom();
    Result.CenterX = Map->CenterX();
    Result.CenterY = Map->CenterY();
    Map->SetCurrentTool(mtPan);
    Map->Paint();
    Pointer::Press(*Map, {100, 100});
    Pointer::Drag(*Map, {130, 80});
    Pointer::Release(*Map, {137, 71});
    Result.PannedX = Map->CenterX();
    Result.PannedY = Map->CenterY();
    Map->SetCurrentTool(mtArrow);
    Map->Selection()->Clear();
    Map->SetZoom(1);
    Map->SetCenterX(0);
    Map->SetCenterY(0);
    return Result;
  };
  const TResult AtOne = Run(1);
  EXPECT_TRUE(AtOne.LineSelected);
  EXPECT_TRUE(AtOne.SquareSelected);
  EXPECT_TRUE(AtOne.AtReach);
  EXPECT_FALSE(AtOne.BeyondReach);
  EXPECT_NE(AtOne.Zoom, 1);
  for (const double Ratio : Ratios) {
    SCOPED_TRACE(RatioName(Ratio));
    EXPECT_TRUE(Run(Ratio) == AtOne);
  }
}

// The pan shows the picture shifted by the drag in device pixels, with the
// background where it uncovers the window, and the release puts it right.
TEST_F(HighDensityTest, ThePanShiftsTheDevicePicture) {
  for (const double Ratio : {1.5, 2.0}) {
    SCOPED_TRACE(RatioName(Ratio));
    PaintAt(Ratio);
    const QImage Before = Shown();
    Map->SetCurrentTool(mtPan);
    Pointer::Press(*Map, {100, 100});
    Pointer::Drag(*Map, {110, 100});
    const QImage During = Shown();
    const int Shift = DevicePosition(10, Ratio);
    const int Row = DevicePosition(90, Ratio);
    EXPECT_EQ(FirstInk(During, Row), FirstInk(Before, Row) + Shift);
    EXPECT_EQ(Rgb(During, Shift - 1, Row), White);
    Pointer::Release(*Map, {110, 100});
    Map->Paint();
    EXPECT_EQ(FirstInk(Shown(), Row), FirstInk(Before, Row) + Shift);
    Map->SetCurrentTool(mtArrow);
    Map->SetCenterX(0);
  }
}

// A window moved to a screen of another ratio gets images of the new size and
// a fresh paint, not the old picture stretched; a drag in progress ends.
TEST_F(HighDensityTest, AWindowMovedToAnotherRatioRepaintsSharp) {
  Window->show();
  TPaintCounter Paints(*Map);
  Map->SetPixelRatio(1);
  QApplication::processEvents();
  Map->SetCurrentTool(mtZoomIn);
  Pointer::Press(*Map, {50, 50});
  Pointer::Drag(*Map, {80, 70});
  EXPECT_EQ(Paints.After([&] { Map->SetPixelRatio(2); }), 1);
  EXPECT_EQ(Map->Canvas()->Width(), 720);
  EXPECT_EQ(Map->MapBitmap()->Width(), 720);
  const QImage Sharp = Shown();
  EXPECT_TRUE(HasMixedBlocks(Sharp));
  EXPECT_EQ(FirstInk(Sharp, 200), 381);
  const Extended Zoom = Map->Zoom();
  Pointer::Release(*Map, {80, 70});
  EXPECT_EQ(Map->Zoom(), Zoom) << "the drag ended with the old picture";

  EXPECT_EQ(Paints.After([&] { Map->SetPixelRatio(2); }), 0) << "the same ratio changes nothing";
  EXPECT_EQ(Paints.After([&] { Map->SetPixelRatio(0); }), 1) << "back to the screen's";
  EXPECT_EQ(Map->Canvas()->Width(), 360);
  EXPECT_EQ(FirstInk(Shown(), 100), 190);
}

// A thin pen on a canvas at a ratio: outlines as thick as one window pixel
// (rounded to whole device pixels) on each side, inside the shape's box, and
// drawn twice in exclusive-or the pixels come back.
TEST(DeviceCanvasTest, ThinOutlinesKeepTheirWeightAndUndoExactly) {
  const struct {
    const char* Name;
    std::function<void(TCanvas&)> Draw;
  } Shapes[] = {
      {"rectangle", [](TCanvas& Canvas) { Canvas.Rectangle(10, 10, 51, 41); }},
      {"ellipse", [](TCanvas& Canvas) { Canvas.Ellipse(10, 10, 51, 41); }},
      {"square path",
       [](TCanvas& Canvas) {
         const TPoint Ring[] = {{10, 10}, {50, 10}, {50, 40}, {10, 40}};
         Canvas.Polygon(Ring, 4);
       }},
  };
  for (const double Ratio : Ratios) {
    const int Thick = Ratio < 1.5 ? 1 : 2;
    for (const auto& Shape : Shapes) {
      SCOPED_TRACE(RatioName(Ratio) + ", " + Shape.Name);
      TBitmap Bitmap(64, 52);
      TCanvas& Canvas = *Bitmap.Canvas();
      Canvas.SetPixelRatio(Ratio);
      Canvas.Brush().SetStyle(bsClear);
      Canvas.Pen().SetColor(clBlack);
      Shape.Draw(Canvas);
      const QImage Drawn = Bitmap.Image().copy();
      EXPECT_EQ(ColumnsOf(Drawn, 25, 0), 2 * Thick) << "one band each side of the middle row";
      EXPECT_EQ(FirstInk(Drawn, 25), 10);
      EXPECT_LT(FirstInk(Drawn, 25, 11 + Thick), 51) << "the right side stays inside the box";

      Canvas.Brush().SetStyle(bsSolid);
      Canvas.Brush().SetColor(clWhite);
      Canvas.FillRect(Rect(0, 0, 64, 52));
      Canvas.Brush().SetStyle(bsClear);
      const QImage Blank = Bitmap.Image().copy();
      Canvas.Pen().SetMode(pmXor);
      Shape.Draw(Canvas);
      Shape.Draw(Canvas);
      EXPECT_EQ(Differing(Blank, Bitmap.Image()), 0);
    }
  }
}

// A text too long for the glyph cache goes through the canvas's painter,
// which keeps the font it was last given: a ratio changed while it is open
// must reach it too.
TEST(DeviceCanvasTest, LongTextFollowsARatioChangedWhileThePainterIsOpen) {
  const std::string Text = "Long texts go through the painter";
  const auto Blank = [](TCanvas& Canvas) {
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.Brush().SetColor(clWhite);
    Canvas.FillRect(Rect(0, 0, 400, 60));
    Canvas.Brush().SetStyle(bsClear);
    Canvas.Font().SetSize(12);
  };
  TBitmap Fresh(400, 60), Reused(400, 60);
  Fresh.Canvas()->SetPixelRatio(2);
  Blank(*Fresh.Canvas());
  Fresh.Canvas()->TextOut(5, 5, Text);
  Blank(*Reused.Canvas());
  Reused.Canvas()->TextOut(5, 5, Text); // at ratio 1, with the painter left open
  Reused.Canvas()->SetPixelRatio(2);
  Blank(*Reused.Canvas());
  Reused.Canvas()->TextOut(5, 5, Text);
  EXPECT_EQ(Differing(Fresh.Image(), Reused.Image()), 0);
}

TEST(DeviceGridTest, LengthsCoverTheWindowAndPositionsRoundToTheNearest) {
  const struct {
    int Logical;
    double Ratio;
    int Length, Position;
  } Cases[] = {
      {100, 1, 100, 100}, {101, 1.5, 152, 152}, {100, 1.1, 110, 110}, {3, 1.25, 4, 4},
      {1, 1.5, 2, 2},     {5, 1.5, 8, 8},       {0, 2, 0, 0},         {-3, 2, -6, -6},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.Logical) + " at " + std::to_string(Case.Ratio));
    EXPECT_EQ(DeviceLength(Case.Logical, Case.Ratio), Case.Length);
    EXPECT_EQ(DevicePosition(Case.Logical, Case.Ratio), Case.Position);
  }
}

} // namespace
