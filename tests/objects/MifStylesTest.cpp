// The styles as a MIF file wrote them: the codes, how a map in StyleMode
// smFull draws pens, fills and symbols, and that the plain look and the
// exclusive-or highlights stay exact.
#include "MifStyles.h"
#include "MifPaintFixture.h"

#include <QApplication>
#include <QImage>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAreArray;

namespace {

// Pixel colours as a QImage holds them (0xRRGGBB). A MIF colour is written
// the same way: 255 is blue.
constexpr QRgb Background = 0xFFFFFF;
constexpr QRgb Blue = 0x0000FF;
constexpr QRgb Red = 0xFF0000;
constexpr QRgb Green = 0x00FF00;

// ---------------------------------------------------------------------------
// The codes

TEST(WrittenStyles, PenWidthsArePixelsOrTenthsOfAPoint) {
  // Each case gives a written width, a resolution and the pixels expected. Widths 1 to 7 stay
  // pixels at any resolution (3 at 192 dpi is still 3). From 11 upwards the rows fit tenths of a
  // point above 10: 40 is 30 tenths, so 3 points, and 3 × 96 / 72 = 4 pixels (8 at 192 dpi); 100
  // is 9 points, so 12 pixels. Every other width, including 0, 8, 10 and negatives, ends at one
  // pixel.
  const struct {
    int Width;
    double Dpi;
    int Pixels;
  } Cases[] = {
      {1, 96, 1},  {7, 96, 7},  {0, 96, 1},    {8, 96, 1},   {10, 96, 1}, {11, 96, 1},
      {20, 96, 1}, {40, 96, 4}, {100, 96, 12}, {40, 192, 8}, {3, 192, 3}, {-5, 96, 1},
  };
  // The message names the failing width and resolution, since all cases share one test.
  for (const auto& Case : Cases)
    EXPECT_EQ(MifStyles::PenPixels(Case.Width, Case.Dpi), Case.Pixels)
        << Case.Width << " at " << Case.Dpi << " dpi";
}

TEST(WrittenStyles, PenPatternsDrawAsNothingSolidOrDashes) {
  // Pattern 1 keeps its code, which draws nothing; pattern 2 keeps its code, which draws solid.
  EXPECT_EQ(MifStyles::DrawnPenPattern(1), 1);
  EXPECT_EQ(MifStyles::DrawnPenPattern(2), 2);
  // Every dashed pattern keeps its code and has a non-empty list of runs. The list has an even
  // length, so it alternates on and off and each repeat starts with a dash.
  for (int Pattern = 3; Pattern <= 25; ++Pattern) {
    EXPECT_EQ(MifStyles::DrawnPenPattern(Pattern), Pattern);
    const std::vector<int> Runs = MifStyles::DashRuns(Pattern);
    EXPECT_EQ(Runs.size() % 2, 0u) << Pattern;
    EXPECT_FALSE(Runs.empty()) << Pattern;
  }
  // Codes outside 1 to 25, whether too high, zero or negative, fall back to solid.
  for (int Pattern : {26, 60, 118, 0, 119, -3}) EXPECT_EQ(MifStyles::DrawnPenPattern(Pattern), 2);
  // Pattern 24's list comes back doubled to ten entries; pattern 14's four entries stay as they
  // are.
  EXPECT_THAT(MifStyles::DashRuns(24), ElementsAreArray({4, 1, 1, 1, 1, 4, 1, 1, 1, 1}))
      << "an odd list repeats with on and off swapped";
  EXPECT_THAT(MifStyles::DashRuns(14), ElementsAreArray({8, 2, 1, 2}));
}

TEST(WrittenStyles, FillMasksAreDistinctAndTheHatchesPointTheirWay) {
  // Seen maps each mask to the first pattern that produced it, so a repeat reports which earlier
  // pattern it copies.
  std::map<MifStyles::TFillMask, int> Seen;
  std::vector<int> Patterns{3, 4, 5, 6, 7, 8};
  for (int Pattern = 12; Pattern <= 71; ++Pattern) Patterns.push_back(Pattern);
  for (int Pattern : Patterns) {
    const MifStyles::TFillMask Mask = MifStyles::FillMask(Pattern);
    // Emplace leaves the map unchanged on a duplicate mask, and Where then points at the earlier
    // entry.
    const auto [Where, New] = Seen.emplace(Mask, Pattern);
    EXPECT_TRUE(New) << Pattern << " looks like " << Where->second;
    EXPECT_NE(Mask, MifStyles::TFillMask{}) << Pattern << " draws nothing";
    // Pattern 2's mask is the solid one; no hatch may equal it.
    EXPECT_NE(Mask, MifStyles::FillMask(2)) << Pattern << " fills solid";
  }
  // Row Y of the 8 × 8 mask is one integer, and bit X of it is column X, counted from the left.
  const auto Bit = [](int Pattern, int X, int Y) {
    return (MifStyles::FillMask(Pattern)[static_cast<std::size_t>(Y)] >> X & 1) != 0;
  };
  // 3 horizontal, 4 vertical, 5 falling (\), 6 rising (/).
  EXPECT_TRUE(Bit(3, 0, 0) && Bit(3, 7, 0) && !Bit(3, 0, 1));
  // For the vertical hatch the whole first column is set, but not the second.
  EXPECT_TRUE(Bit(4, 0, 0) && Bit(4, 0, 7) && !Bit(4, 1, 0));
  // For the falling hatch the diagonal runs from (0,0) to (1,1), and (1,0) beside it stays clear.
  EXPECT_TRUE(Bit(5, 0, 0) && Bit(5, 1, 1) && !Bit(5, 1, 0));
  // For the rising hatch the diagonal starts at the right end of row 0 and steps left on row 1.
  EXPECT_TRUE(Bit(6, 7, 0) && Bit(6, 6, 1) && !Bit(6, 0, 0));
}

// ---------------------------------------------------------------------------
// Drawing

class StylePaintTest : public TMifPaintTest {
protected:
  // Every test of this fixture starts in the full look; tests needing the plain one switch it
  // themselves.
  StylePaintTest() : TMifPaintTest("styles") { Map->SetStyleMode(smFull); }
  // The colours of row Y from X0 to X1 - 1.
  std::vector<QRgb> Row(const QImage& Image, int Y, int X0, int X1) {
    std::vector<QRgb> Result;
    // The alpha byte is masked off so pixels compare with the 0xRRGGBB constants.
    for (int X = X0; X < X1; ++X) Result.push_back(Image.pixel(X, Y) & 0xFFFFFF);
    return Result;
  }
};

// Lengths of the runs of equal colour along a row, starting with a run of
// Colour.
std::vector<int> RunsOf(const std::vector<QRgb>& Pixels, QRgb Colour) {
  // The first run counts pixels of Colour. A row that begins with another colour therefore gives a
  // leading 0; for example {B, B, W, B} with Colour B gives {2, 1, 1}.
  std::vector<int> Runs;
  bool On = true;
  int Length = 0;
  for (QRgb Pixel : Pixels) {
    // A pixel that matches the current state lengthens the run; any other pixel closes it and
    // starts a run of the opposite state.
    if ((Pixel == Colour) == On) {
      ++Length;
      continue;
    }
    Runs.push_back(Length);
    On = !On;
    Length = 1;
  }
  // The final run is always pushed, even if the row ends mid-run.
  Runs.push_back(Length);
  return Runs;
}

TEST_F(StylePaintTest, DashedPensDrawTheirRunsFromTheStart) {
  for (int Pattern = 3; Pattern <= 25; ++Pattern) {
    SCOPED_TRACE(Pattern);
    Fresh();
    // A line 200 pixels long along row 90, from pixel 0 to 200.
    Read("Pline 2\n-180 0\n20 0\nPen (1," + std::to_string(Pattern) + ",255)\n");
    const QImage Image = Painted();
    // Map x runs to pixel x + 180, so the line covers pixels 0 to 200. Pixels from 199 on are left
    // out so the line's end cap cannot lengthen the last run.
    const std::vector<int> Runs = RunsOf(Row(Image, 90, 0, 199), Blue);
    const std::vector<int> Expected = MifStyles::DashRuns(Pattern);
    // Every run but the last (cut by the line's end) repeats the list.
    ASSERT_GT(Runs.size(), Expected.size());
    for (std::size_t Index = 0; Index + 1 < Runs.size(); ++Index)
      EXPECT_EQ(Runs[Index], Expected[Index % Expected.size()])
          << "run " << Index << " of " << ::testing::PrintToString(Runs);
    // Row 89, just above the line, stays empty, so a width-1 pen draws exactly one pixel.
    EXPECT_EQ(Row(Image, 89, 0, 200), std::vector<QRgb>(200, Background)) << "one pixel wide";
  }
}

TEST_F(StylePaintTest, PenWidthPatternOneAndScaledDashes) {
  Read("Pline 2\n-170 40\n170 40\nPen (1,1,0)\n"    // nothing
       "Pline 2\n-170 0\n-10 0\nPen (5,2,0)\n"      // solid, 5 pixels
       "Pline 2\n10 0\n170 0\nPen (40,2,0)\n"       // 3 points: 4 pixels at 96 dpi
       "Pline 2\n-180 -40\n20 -40\nPen (4,8,0)\n"); // runs of 96 and 16
  const QImage Image = Painted();
  // Map y 40 is pixel row 50, since row = 90 − y. Pixels 10 to 349 cover the first line, which
  // pattern 1 must leave undrawn.
  EXPECT_EQ(Row(Image, 50, 10, 350), std::vector<QRgb>(340, Background)) << "pattern 1";
  // Counts the black pixels in column X over rows 80 to 99, across the lines at map y 0.
  const auto Thickness = [&](int X) {
    int Thick = 0;
    for (int Y = 80; Y < 100; ++Y) Thick += (Image.pixel(X, Y) & 0xFFFFFF) == 0;
    return Thick;
  };
  // Column 100 is map x −80, on the 5-pixel line; column 260 is map x 80, on the width-40 line.
  EXPECT_EQ(Thickness(100), 5);
  EXPECT_EQ(Thickness(260), 4);
  // Row 130 is map y −40, the dashed line of width 4. Its runs are the pattern's runs scaled by
  // that width.
  const std::vector<int> Runs = RunsOf(Row(Image, 130, 0, 199), 0);
  ASSERT_GE(Runs.size(), 3u);
  EXPECT_EQ(Runs[0], 96) << "dashes scale with the width";
  EXPECT_EQ(Runs[1], 16);
}

TEST_F(StylePaintTest, FillsTileTheirMaskOnTheirBackgroundOrOnNothing) {
  std::vector<int> Patterns{2, 3, 4, 5, 6, 7, 8};
  for (int Pattern = 12; Pattern <= 71; ++Pattern) Patterns.push_back(Pattern);
  for (int Pattern : Patterns)
    for (bool Back : {false, true}) {
      SCOPED_TRACE(std::to_string(Pattern) + (Back ? " on green" : " on nothing"));
      Fresh();
      // Under the region, a red one shows where the fill leaves gaps.
      Read("Region 1\n5\n-160 30\n-100 30\n-100 -30\n-160 -30\n-160 30\nPen (1,1,0)\n"
           "Brush (2,16711680)\n"
           "Region 1\n5\n-150 20\n-110 20\n-110 -20\n-150 -20\n-150 20\nPen (1,1,0)\n"
           "Brush (" +
           std::to_string(Pattern) + ",255" + (Back ? ",65280)\n" : ")\n"));
      const QImage Image = Painted();
      const MifStyles::TFillMask Mask = MifStyles::FillMask(Pattern);
      int Wrong = 0;
      for (int Y = 75; Y < 105; ++Y)
        for (int X = 35; X < 65; ++X) {
          // The mask is tiled from the image origin, so pixel (X, Y) reads row Y % 8, bit X % 8.
          // Pattern 2 is solid everywhere.
          const bool Fore =
              Pattern == 2 || ((Mask[static_cast<std::size_t>(Y % 8)] >> (X % 8) & 1) != 0);
          // Gaps show the brush's background colour if one is written; otherwise the fill is
          // transparent and the red region beneath shows.
          const QRgb Expected = Fore ? Blue : Back ? Green : Red;
          Wrong += (Image.pixel(X, Y) & 0xFFFFFF) != Expected;
        }
      EXPECT_EQ(Wrong, 0);
    }
}

TEST_F(StylePaintTest, PatternOneFillsNothingButKeepsTheOutline) {
  Read("Region 1\n5\n-160 30\n-100 30\n-100 -30\n-160 -30\n-160 30\nPen (1,2,0)\n"
       "Brush (1,255,65280)\n");
  const QImage Image = Painted();
  // Pixel (50, 90) is map (−130, 0), inside the region. It stays background even though the brush
  // names two colours.
  EXPECT_EQ(Image.pixel(50, 90) & 0xFFFFFF, Background);
  // Pixel 20 is map x −160, the region's west edge, drawn by the solid black pen.
  EXPECT_EQ(Image.pixel(20, 90) & 0xFFFFFF, 0u) << "the outline";
}

TEST_F(StylePaintTest, ClassicSymbolsAreDistinctShapesInTheirColour) {
  // Each shape's coverage of the 60 × 60 window centred on the origin pixel (180, 90) is the key,
  // so two shapes that draw alike collide.
  std::map<std::vector<bool>, int> Seen;
  for (int Shape = 31; Shape <= 67; ++Shape) {
    SCOPED_TRACE(Shape);
    Fresh();
    Read("Point 0 0\nSymbol (" + std::to_string(Shape) + ",255,18)\n");
    const QImage Image = Painted();
    std::vector<bool> Covered;
    int Count = 0;
    // A symbol may draw only in its colour or in the grey 0x808080; any other colour fails the
    // shape.
    bool OnlyColourOrShadow = true;
    for (int Y = 60; Y < 120; ++Y)
      for (int X = 150; X < 210; ++X) {
        const QRgb Pixel = Image.pixel(X, Y) & 0xFFFFFF;
        Covered.push_back(Pixel != Background);
        Count += Pixel != Background;
        OnlyColourOrShadow =
            OnlyColourOrShadow && (Pixel == Background || Pixel == Blue || Pixel == 0x808080);
      }
    EXPECT_TRUE(OnlyColourOrShadow);
    if (Shape == 31) {
      EXPECT_EQ(Count, 0) << "an invisible point";
      continue;
    }
    EXPECT_GT(Count, 20);
    // 18 points are 24 pixels: the shape stays within a box of that size.
    int Outside = 0;
    // The allowed box is ±14 pixels around the centre, a little wider than the 24 pixels the size
    // gives.
    for (int Y = 60; Y < 120; ++Y)
      for (int X = 150; X < 210; ++X)
        if (std::abs(X - 180) > 14 || std::abs(Y - 90) > 14)
          Outside += (Image.pixel(X, Y) & 0xFFFFFF) != Background;
    EXPECT_EQ(Outside, 0);
    const auto [Where, New] = Seen.emplace(Covered, Shape);
    EXPECT_TRUE(New) << "looks like " << Where->second;
  }
}

TEST_F(StylePaintTest, FontSymbolsTakeTheirStyleBitsAndRotation) {
  // Draws the font marker 76 at size 24 with the clause as its style bits and rotation, and
  // returns the image.
  const auto Draw = [&](const char* Clause) {
    Fresh();
    Read(std::string("Point 0 0\nSymbol (76,255,24,\"DejaVu Sans\",") + Clause + ")\n");
    return Painted();
  };
  // Counts the pixels of one colour in the 100 × 100 window around the marker.
  const auto Count = [](const QImage& Image, QRgb Colour) {
    int Result = 0;
    for (int Y = 40; Y < 140; ++Y)
      for (int X = 130; X < 230; ++X) Result += (Image.pixel(X, Y) & 0xFFFFFF) == Colour;
    return Result;
  };
  const QImage Plain = Draw("0,0");
  Map->SetStyleMode(smBasic);
  // The basic look must give exactly the image the full look gave when no style bits and no
  // rotation are written.
  EXPECT_EQ(Draw("0,0"), Plain) << "no style bits and no turn: the plain marker";
  Map->SetStyleMode(smFull);
  EXPECT_GT(Count(Draw("1,0"), Blue), Count(Plain, Blue)) << "bold";
  EXPECT_GT(Count(Draw("16,0"), 0), 10) << "border";
  EXPECT_GT(Count(Draw("32,0"), 0x808080), 10) << "shadow";
  // A white halo only stands out against a map that is not white, so the map turns silver for this
  // check and back to white after it.
  Map->SetColor(clSilver);
  EXPECT_GT(Count(Draw("256,0"), 0xFFFFFF), 10) << "halo";
  Map->SetColor(clWhite);
  // An L turned a quarter counter-clockwise has its foot at the left, so
  // the marker's extent swaps.
  const auto Extent = [&](const QImage& Image, int& Width, int& Height) {
    // If no blue pixel is found, the extremes stay at their starting values and the width and
    // height come out negative.
    int MinX = 1000, MaxX = -1, MinY = 1000, MaxY = -1;
    for (int Y = 40; Y < 140; ++Y)
      for (int X = 130; X < 230; ++X)
        if ((Image.pixel(X, Y) & 0xFFFFFF) == Blue) {
          MinX = std::min(MinX, X);
          MaxX = std::max(MaxX, X);
          MinY = std::min(MinY, Y);
          MaxY = std::max(MaxY, Y);
        }
    Width = MaxX - MinX + 1;
    Height = MaxY - MinY + 1;
  };
  int Width = 0, Height = 0, TurnedWidth = 0, TurnedHeight = 0;
  Extent(Plain, Width, Height);
  Extent(Draw("0,90"), TurnedWidth, TurnedHeight);
  EXPECT_EQ(TurnedWidth, Height);
  EXPECT_EQ(TurnedHeight, Width);
}

// Files give no rectangles or circles, but a program may give them written
// styles: the full look draws those too, and plain pens and brushes as ever.
TEST_F(StylePaintTest, RectanglesAndCirclesTakeWrittenStyles) {
  // Map x maps to pixel x + 180 and map y to row 90 − y. The box covers pixels 20 to 80 by 60 to
  // 120; the circle is centred on pixel (240, 90) with radius 40.
  auto& Box = static_cast<TRectangle&>(*Layer().NewObject(&NewMapObject<TRectangle>));
  Box.SetX0(-160);
  Box.SetY0(-30);
  Box.SetX1(-100);
  Box.SetY1(30);
  auto& Circle = static_cast<TCircle&>(*Layer().NewObject(&NewMapObject<TCircle>));
  Circle.SetX(60);
  Circle.SetY(0);
  Circle.SetRadius(40);
  Map->SetStyleMode(smBasic);
  // The reference image uses the basic look and the layer's default styles.
  const QImage Plain = Painted();
  Map->SetStyleMode(smFull);
  for (TCustomMapObject* Shape :
       {static_cast<TCustomMapObject*>(&Box), static_cast<TCustomMapObject*>(&Circle)}) {
    Shape->Brush().SetColor(clBlue);
    // Pattern 3 is the horizontal hatch, whose row 0 alone is set. Pen pattern 1 removes the
    // outline.
    Shape->Brush().SetMifPattern(3);
    Shape->Pen().SetMifPattern(1);
  }
  const QImage Written = Painted();
  // Inside each, the rows of the horizontal hatch and the map between them.
  for (const QPoint Inside : {QPoint(50, 90), QPoint(240, 90)})
    for (int Y = Inside.y(); Y < Inside.y() + 8; ++Y)
      EXPECT_EQ(Written.pixel(Inside.x(), Y) & 0xFFFFFF, Y % 8 == 0 ? Blue : Background)
          << Inside.x() << "," << Y;
  EXPECT_EQ(Written.pixel(20, 70) & 0xFFFFFF, Background) << "pen pattern 1: no outline";
  // The same pixel shows an outline in the plain image, so the check above is not empty.
  EXPECT_NE(Plain.pixel(20, 70) & 0xFFFFFF, Background);
  for (TCustomMapObject* Shape :
       {static_cast<TCustomMapObject*>(&Box), static_cast<TCustomMapObject*>(&Circle)}) {
    // Restoring the layer's defaults must bring back exactly the basic image, even though the full
    // look stays on.
    Shape->Brush() = Layer().DefaultBrush();
    Shape->Pen() = Layer().DefaultPen();
  }
  EXPECT_EQ(Painted(), Plain) << "plain styles draw as in the basic look";
}

// A map in the plain look draws what it always drew, whatever the file wrote.
TEST_F(StylePaintTest, TheBasicLookIgnoresWrittenStyles) {
  const std::string Objects = "Region 1\n5\n-160 30\n-100 30\n-100 -30\n-160 -30\n-160 30\n"
                              "Pline 3\n0 0\n50 50\n100 0\n"
                              "Point 40 -40\n";
  Read(Objects + "");
  Map->SetStyleMode(smBasic);
  const QImage Plain = Painted();
  Fresh();
  // The same geometry as Objects, now with written pens, brush and symbol.
  Read("Region 1\n5\n-160 30\n-100 30\n-100 -30\n-160 -30\n-160 30\nPen (5,8,0)\n"
       "Brush (5,0,255)\nPline 3\n0 0\n50 50\n100 0\nPen (40,3,0)\nPoint 40 -40\n"
       "Symbol (35,0,8)\n");
  // Colours as the plain file has them, so that only the written styles differ.
  for (int Index = 0; Index < Layer().GetObjectCount(); ++Index) {
    TCustomMapObject& Object = *Layer().GetObjects(Index);
    Object.Pen().SetColor(Layer().DefaultPen().Color());
    Object.Brush().SetColor(Layer().DefaultBrush().Color());
    Object.Font().SetSize(Layer().DefaultFont().Size());
    Object.Font().SetColor(Layer().DefaultFont().Color());
  }
  // Object 2 is the point; even with its shape changed it must draw as the plain point in the
  // basic look.
  static_cast<TSymbol&>(*Layer().GetObjects(2)).SetShape(31);
  EXPECT_EQ(Painted(), Plain);
  Map->SetStyleMode(smFull);
  // The full look must show the written styles, which proves they were read.
  EXPECT_NE(Painted(), Plain);
}

// Without fast selection a selected region is filled with the selection
// pattern, in either look; the pattern stays within the region, also on the
// paints that follow (switching the look paints again).
TEST_F(StylePaintTest, SelectedRegionsShowTheSelectionPattern) {
  Read("Region 1\n5\n-160 30\n-100 30\n-100 -30\n-160 -30\n-160 30\nPen (1,2,0)\n"
       "Brush (7,255)\n");
  Map->SetFastSelection(false);
  Layer().GetObjects(0)->Select();
  const QImage Full = Painted();
  // Pixel (200, 90) is map (20, 0), outside the region, so the selection pattern must not reach
  // it.
  EXPECT_EQ(Full.pixel(200, 90) & 0xFFFFFF, Background);
  EXPECT_EQ(Painted(), Full) << "the second paint";
  Map->SetStyleMode(smBasic);
  // Switching the look repaints, and the selected region must give the same image in the basic
  // look as in the full one.
  EXPECT_EQ(Painted(), Full);
}

TEST_F(StylePaintTest, HighlightsDrawnTwiceRestoreEveryPixel) {
  // The objects cover a dashed wide pen, a hatch on a background, a wide dashed red line and a
  // classic symbol, so each drawing path is highlighted.
  Read("Region 1\n5\n-160 30\n-100 30\n-100 -30\n-160 -30\n-160 30\nPen (3,5,0)\n"
       "Brush (7,255,65280)\nPline 3\n0 0\n50 50\n100 0\nPen (25,16,16711680)\n"
       "Point 40 -40\nSymbol (35,255,18)\n");
  // With fast selection on, DrawSelection draws the highlight directly instead of repainting the
  // map.
  Map->SetFastSelection(true);
  const QImage Before = Painted();
  for (int Index = 0; Index < Layer().GetObjectCount(); ++Index) {
    SCOPED_TRACE(Index);
    TCustomMapObject& Object = *Layer().GetObjects(Index);
    Map->SetIsBusy(true); // draw on the picture the test reads
    Object.DrawSelection();
    EXPECT_NE(Map->MapBitmap()->Image(), Before) << "the highlight shows";
    // A second draw of the same highlight must cancel the first pixel for pixel; that holds only
    // if it is drawn by exclusive-or.
    Object.DrawSelection();
    Map->SetIsBusy(false);
    EXPECT_EQ(Map->MapBitmap()->Image(), Before);
  }
}

TEST(WrittenStyles, SwitchingTheModeRepaintsOnce) {
  QWidget Window;
  Window.resize(200, 200);
  // The map is parented to Window, which deletes it.
  auto* Map = new TLumara(&Window);
  Window.show();
  Map->Layers()->Add("", "empty");
  TPaintCounter Paints(*Map);
  EXPECT_EQ(Map->StyleMode(), smBasic);
  // Only a real change of look repaints; setting the current look again paints nothing.
  EXPECT_EQ(Paints.After([&] { Map->SetStyleMode(smFull); }), 1);
  EXPECT_EQ(Paints.After([&] { Map->SetStyleMode(smFull); }), 0);
  // The look can also be set by name through Qt's property system, and it repaints once.
  EXPECT_EQ(Paints.After([&] { Map->setProperty("StyleMode", "smBasic"); }), 1);
  EXPECT_EQ(Map->StyleMode(), smBasic);
}

} // namespace
