// Narrow glyphs (map markers) are drawn from a word of ink per row; the
// picture must be the one their coverage mask gives, for every font, size,
// style and colour, overlapping and across or beyond the image's edges.
#include "Bitmap.h"
#include "Canvas.h"
#include "GlyphCache.h"
#include "Raster.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

constexpr int Width = 240;
constexpr int Height = 160;

QImage Background() {
  QImage Image(Width, Height, QImage::Format_RGB32);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X)
      Image.setPixel(X, Y, qRgb(X * 37 + Y * 11, (X * 5 ^ Y * 29) & 0xFF, (X + Y) * 13 + 7));
  return Image;
}

TEST(CanvasMarkers, MarkersLeaveThePictureTheirCoverageMasksGive) {
  QImage Drawn = Background();
  QImage Expected = Background();
  TCanvas Canvas(&Drawn);
  TGlyphCache Reference;
  const TPixels ExpectedPixels =
      TPixels::Unchecked(reinterpret_cast<std::uint32_t*>(Expected.bits()), Width, Height,
                         Expected.bytesPerLine() / 4);

  std::mt19937 Random(20261213);
  const auto Below = [&](int Count) {
    return static_cast<int>(Random() % static_cast<unsigned>(Count));
  };
  const char* const Names[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", "NoSuchFont"};
  const int Sizes[] = {6, 8, 11, 14, 20, 30}; // some glyphs of the largest are wider than a word
  int Narrow = 0, Wide = 0;
  for (int Step = 0; Step < 5000; ++Step) {
    TFont Font;
    Font.SetName(Names[Below(4)]);
    Font.SetSize(Sizes[Below(6)]);
    Font.SetStyle(static_cast<TFontStyles>(Below(4)));
    Font.SetColor(static_cast<TColor>(Random() & 0xFFFFFF));
    // Crowded round a few places, or anywhere across and beyond the edges.
    const int X = Below(2) == 0 ? 60 + Below(12) * 10 - Below(5) : Below(Width + 80) - 40;
    const int Y = Below(2) == 0 ? 80 - Below(9) + Below(9) : Below(Height + 80) - 40;
    const char Marker = static_cast<char>(31 + Below(225));

    Canvas.SetFont(Font);
    Canvas.Brush().SetStyle(Step % 7 == 0 ? bsCross : bsClear); // no cell behind either
    Canvas.TextOut(X, Y, std::string(1, Marker));

    const TFontFace::TRun& Run = Reference.Face(Font).ByteRun(Marker);
    ASSERT_EQ(Canvas.PenPos(), (TPoint{X + Run.Advance, Y}));
    if (Run.Mask.isNull()) continue;
    (Run.Mask.width() <= MaxInkRowWidth ? Narrow : Wide) += 1;
    PaintMask(ExpectedPixels, Run.MaskPixels(), std::int64_t{X} + Run.Left,
              std::int64_t{Y} + Run.Top, PixelOfColor(Font.Color()));
  }
  Canvas.Release();
  int Different = 0;
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X)
      Different += (Drawn.pixel(X, Y) & 0xFFFFFF) != (Expected.pixel(X, Y) & 0xFFFFFF);
  EXPECT_EQ(Different, 0);
  EXPECT_GT(Narrow, 1000);
  EXPECT_GT(Wide, 10) << "glyphs too wide for a word of ink are drawn from the mask";
}

} // namespace
