// The raster kernels on plain pixel arrays: no image, no painter.
#include "Raster.h"
#include "Errors.h"
#include "Region.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

// A pixel array with padding after every row, so that a kernel writing past
// the end of a row or above or below the buffer shows up as changed padding.
class TBuffer {
public:
  // Every word of the array starts as this value and the picture is then written over it;
  // PaddingIntact expects every word outside the picture still to hold it.
  static constexpr std::uint32_t Padding = 0x5EADBEEFu;

  // Allocates Height + 2 rows of Stride words, so one padding row lies above the picture and one
  // below, then writes the Width x Height picture through At. Stride must be at least Width, and
  // columns Width to Stride - 1 of each row stay padding. For example, TBuffer(10, 6, 13) holds
  // 104 words, 60 of them picture.
  TBuffer(int Width, int Height, int Stride)
      : FWidth(Width), FHeight(Height), FStride(Stride),
        FPixels(static_cast<std::size_t>(Stride) * static_cast<std::size_t>(Height + 2), Padding) {
    for (int Y = 0; Y < Height; ++Y)
      for (int X = 0; X < Width; ++X) At(X, Y) = Background(X, Y);
  }

  // Every pixel differs from its neighbours in every byte.
  static std::uint32_t Background(int X, int Y) {
    // The result is opaque, with each colour byte masked to 0..255 from a different mix of X and
    // Y; tests compare against it to tell drawn pixels from untouched ones.
    return OpaquePixel | static_cast<std::uint32_t>(((X * 37 + Y * 11) & 0xFF) << 16) |
           static_cast<std::uint32_t>(((X * 5 ^ Y * 29) & 0xFF) << 8) |
           static_cast<std::uint32_t>(((X + Y) * 13 + 7) & 0xFF);
  }

  // The rows start one stride into the array: a row of padding lies above and below.
  [[nodiscard]] TPixels View() {
    // The span runs on to the end of the array, so it also covers the bottom padding row. A kernel
    // must therefore keep to Width, Height and Stride, and a write into that row shows up only as
    // changed padding.
    return TPixels(std::span(FPixels).subspan(static_cast<std::size_t>(FStride)), FWidth, FHeight,
                   FStride);
  }
  // Width x Height pixels from (Left, Top), with this buffer's stride.
  [[nodiscard]] TPixels Window(int Left, int Top, int Width, int Height) {
    // Starts at buffer pixel (Left, Top) and keeps the buffer's stride, so window pixel (X, Y) is
    // buffer pixel (Left + X, Top + Y). The pixels to the right of the window on each row are real
    // picture that a kernel must not touch.
    return TPixels(std::span(FPixels).subspan(Index(Left, Top)), Width, Height, FStride);
  }
  // Takes buffer coordinates with no bounds check; row -1 and row Height are the padding rows.
  std::uint32_t& At(int X, int Y) { return FPixels[Index(X, Y)]; }

  [[nodiscard]] int Width() const { return FWidth; }
  [[nodiscard]] int Height() const { return FHeight; }
  // Maps each word back to a picture row (one less than its array row, because of the top padding)
  // and a column. With stride 13 and width 10, word 23 is row 0, column 10, which is outside the
  // picture, so it must still be Padding.
  [[nodiscard]] bool PaddingIntact() const {
    for (std::size_t I = 0; I < FPixels.size(); ++I) {
      const auto Row = static_cast<int>(I / static_cast<std::size_t>(FStride)) - 1;
      const auto Column = static_cast<int>(I % static_cast<std::size_t>(FStride));
      const bool Inside = Row >= 0 && Row < FHeight && Column < FWidth;
      if (!Inside && FPixels[I] != Padding) return false;
    }
    return true;
  }
  // The pixels that differ from the background, as "x,y" strings.
  [[nodiscard]] std::vector<std::string> Changed() {
    std::vector<std::string> Result;
    for (int Y = 0; Y < FHeight; ++Y)
      for (int X = 0; X < FWidth; ++X)
        if (At(X, Y) != Background(X, Y))
          Result.push_back(std::to_string(X) + "," + std::to_string(Y));
    return Result;
  }

private:
  // Adds one row for the padding above the picture.
  std::size_t Index(int X, int Y) const {
    return static_cast<std::size_t>(Y + 1) * static_cast<std::size_t>(FStride) +
           static_cast<std::size_t>(X);
  }

  int FWidth, FHeight, FStride;
  // Holds Stride x (Height + 2) words: the picture rows with a padding row on each side.
  std::vector<std::uint32_t> FPixels;
};

// Each pen mode's truth table as a byte: bit 7 is the result for source and
// destination bits 1 and 1, bit 6 for 1 and 0, bit 5 for 0 and 1, bit 4 for
// 0 and 0 (bits 3..0 repeat them), i.e. the mode applied to 0xCC and 0xAA.
struct TTruthCase {
  TPenMode Mode;
  std::uint8_t Table;
};

// Each table is the mode applied to source 0xCC and destination 0xAA: pmCopy gives the source
// 0xCC, pmNop the destination 0xAA, and pmXor 0xCC ^ 0xAA = 0x66.
const TTruthCase TruthTables[] = {
    {pmBlack, 0x00},       {pmWhite, 0xFF},      {pmNop, 0xAA},         {pmNot, 0x55},
    {pmCopy, 0xCC},        {pmNotCopy, 0x33},    {pmMergePenNot, 0xDD}, {pmMaskPenNot, 0x44},
    {pmMergeNotPen, 0xBB}, {pmMaskNotPen, 0x22}, {pmMerge, 0xEE},       {pmNotMerge, 0x11},
    {pmMask, 0x88},        {pmNotMask, 0x77},    {pmXor, 0x66},         {pmNotXor, 0x99},
};

// The colour bits of S under D by a truth table, bit by bit; opaque.
std::uint32_t ByTruthTable(std::uint8_t Table, std::uint32_t S, std::uint32_t D) {
  // Starts from OpaquePixel, so the result is opaque whatever the inputs' alpha; only the 24
  // colour bits are computed.
  std::uint32_t Result = OpaquePixel;
  for (int Bit = 0; Bit < 24; ++Bit) {
    const unsigned SBit = (S >> Bit) & 1, DBit = (D >> Bit) & 1;
    // Picks one of bits 4 to 7 of the table: source 1 over destination 1 gives bit 7, and 0 over 0
    // gives bit 4. For pmXor (0x66), bit 7 is 0 and bit 6 is 1, so 1 over 1 gives 0 and 1 over 0
    // gives 1.
    const unsigned Index = 4 + 2 * SBit + DBit;
    Result |= static_cast<std::uint32_t>((Table >> Index) & 1) << Bit;
  }
  return Result;
}

TEST(RasterPenModes, EveryModeFollowsItsTruthTableAndWritesOpaquePixels) {
  for (const TTruthCase& Case : TruthTables) {
    SCOPED_TRACE(static_cast<int>(Case.Mode));
    // Every byte of 0xCCCCCC and 0xAAAAAA holds the same bits, so the expected colour is the table
    // repeated in all three colour bytes.
    const std::uint32_t Spread = Case.Table * 0x010101u;
    // Transparent inputs too: what a pen mode writes is always opaque, and
    // pmNop writes nothing.
    for (const std::uint32_t D : {0x00AAAAAAu, 0x80AAAAAAu})
      EXPECT_EQ(ApplyPenMode(Case.Mode, 0x00CCCCCCu, D),
                Case.Mode == pmNop ? D : OpaquePixel | Spread);
    // Opaque black, white and mixed colours, checked bit by bit against ByTruthTable.
    for (const std::uint32_t S : {0xFF000000u, 0xFFFFFFFFu, 0xFF12F00Fu})
      for (const std::uint32_t D : {0xFF000000u, 0xFFFFFFFFu, 0xFF5A3C96u})
        EXPECT_EQ(ApplyPenMode(Case.Mode, S, D), ByTruthTable(Case.Table, S, D))
            << std::hex << S << " on " << D;
  }
}

TEST(RasterPenModes, FillsApplyTheModeToEveryPixelOfTheBoxAndNoOther) {
  const std::uint32_t Source = 0xFF0FF033u;
  for (const TTruthCase& Case : TruthTables) {
    SCOPED_TRACE(static_cast<int>(Case.Mode));
    TBuffer Buffer(12, 9, 16);
    // Right and bottom are exclusive, so the box covers columns 2 to 9 and rows 3 to 6; the stride
    // of 16 leaves four padding columns on each row.
    FillBox(Buffer.View(), 2, 3, 10, 7, TFill::Solid(Source, Case.Mode));
    for (int Y = 0; Y < Buffer.Height(); ++Y)
      for (int X = 0; X < Buffer.Width(); ++X) {
        const bool Inside = X >= 2 && X < 10 && Y >= 3 && Y < 7;
        const std::uint32_t Background = TBuffer::Background(X, Y);
        ASSERT_EQ(Buffer.At(X, Y),
                  Inside ? ByTruthTable(Case.Table, Source, Background) : Background)
            << X << "," << Y;
      }
    EXPECT_TRUE(Buffer.PaddingIntact());
  }
}

TEST(RasterPenModes, ExclusiveOrFillsUndoThemselvesAndNopChangesNothing) {
  // The pattern fill tiles this 4 x 2 background picture.
  TBuffer Pattern(4, 2, 4);
  TFill Fills[3];
  Fills[0] = TFill::Solid(0xFF00FFFFu, pmXor);
  Fills[1].Kind = fkHatch;
  Fills[1].Color = 0xFF808080u;
  Fills[1].Hatch = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
  Fills[2].Kind = fkPattern;
  Fills[2].Pattern = Pattern.View();
  // The fill is taken by value, so setting Mode below leaves the array's fills unchanged.
  for (TFill Fill : Fills) {
    SCOPED_TRACE(static_cast<int>(Fill.Kind));
    // Applying xor twice gives back the destination, and so does not-xor, since ~(S ^ ~(S ^ D)) =
    // D; pixels the hatch leaves unset are left alone on both passes.
    for (const TPenMode Mode : {pmXor, pmNotXor}) {
      Fill.Mode = Mode;
      TBuffer Buffer(20, 20, 20);
      FillBox(Buffer.View(), 1, 2, 17, 19, Fill);
      // The first pass must change something, so that the second pass has something to undo.
      EXPECT_FALSE(Buffer.Changed().empty());
      FillBox(Buffer.View(), 1, 2, 17, 19, Fill);
      EXPECT_TRUE(Buffer.Changed().empty());
    }
    // pmNop over the whole buffer must change nothing, for each kind of fill.
    Fill.Mode = pmNop;
    TBuffer Buffer(20, 20, 20);
    FillBox(Buffer.View(), 0, 0, 20, 20, Fill);
    EXPECT_TRUE(Buffer.Changed().empty());
  }
}

TEST(RasterFills, HatchesTileFromTheBufferOriginAndLeaveTheirBackground) {
  TFill Fill;
  Fill.Kind = fkHatch;
  Fill.Mode = pmCopy;
  Fill.Color = 0xFF000000u;
  Fill.Hatch = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}; // a diagonal
  TBuffer Buffer(30, 21, 32);
  // The box starts at (3, 5), yet the hatch keeps the phase of the buffer's origin. Row Y's byte
  // is 1 << (Y & 7), and bit n inks columns n mod 8, so pixels with (X & 7) == (Y & 7) are inked
  // and all others keep their background.
  FillBox(Buffer.View(), 3, 5, 27, 20, Fill);
  for (int Y = 0; Y < Buffer.Height(); ++Y)
    for (int X = 0; X < Buffer.Width(); ++X) {
      const bool Inked = X >= 3 && X < 27 && Y >= 5 && Y < 20 && (X & 7) == (Y & 7);
      ASSERT_EQ(Buffer.At(X, Y), Inked ? 0xFF000000u : TBuffer::Background(X, Y)) << X << "," << Y;
    }
}

TEST(RasterFills, PatternsTileFromTheBufferOriginWhateverTheirStride) {
  // A 3 x 2 pattern with rows 5 pixels apart; the padding must never show.
  std::vector<std::uint32_t> Tile = {0x00000001, 0x00000002, 0x00000003, 0xDEAD,
                                     0xDEAD,     0x00000011, 0x00000012, 0x00000013};
  TFill Fill;
  Fill.Kind = fkPattern;
  Fill.Mode = pmCopy;
  // Width 3, height 2 and stride 5: the two words after each row's three pixels are not part of
  // the pattern.
  Fill.Pattern = TConstPixels(Tile, 3, 2, 5);
  TBuffer Buffer(14, 9, 14);
  FillBox(Buffer.View(), 4, 3, 13, 8, Fill);
  for (int Y = 0; Y < Buffer.Height(); ++Y)
    for (int X = 0; X < Buffer.Width(); ++X) {
      const bool Inside = X >= 4 && X < 13 && Y >= 3 && Y < 8;
      // The phase comes from the buffer origin, not from the box corner: pixel (4, 3) takes
      // pattern row 1, column 1, value 0x12, made opaque although the tile's alpha is 0.
      const std::uint32_t Expected =
          OpaquePixel | static_cast<std::uint32_t>((Y % 2) * 0x10 + X % 3 + 1);
      ASSERT_EQ(Buffer.At(X, Y), Inside ? Expected : TBuffer::Background(X, Y)) << X << "," << Y;
    }
}

// A default TFill's pattern has no pixels, so box, region and ellipse painting with it must all
// leave the buffer as it was.
TEST(RasterFills, AnEmptyPatternPaintsNothing) {
  TFill Fill;
  Fill.Kind = fkPattern; // without pixels to tile with
  Fill.Mode = pmCopy;
  TBuffer Buffer(6, 4, 6);
  const TPoint Triangle[] = {{0, 0}, {6, 0}, {0, 4}};
  FillBox(Buffer.View(), 0, 0, 6, 4, Fill);
  FillRegion(Buffer.View(), TPolygonRegion(Triangle, 3), Fill);
  FillEllipse(Buffer.View(), 0, 0, 6, 4, Fill, nullptr);
  EXPECT_TRUE(Buffer.Changed().empty());
}

// Boxes reaching past every edge, beyond any int, inverted or empty.
struct TBoxCase {
  const char* Name;
  std::int64_t Left, Top, Right, Bottom;
  int Changed; // pixels of the 10 x 6 buffer
};

// over_every_edge covers all 60 pixels, beyond_int fills one full row of 10 although its ends lie
// 2^40 away, and inverted or zero-width boxes paint nothing.
const TBoxCase BoxCases[] = {
    {"inside", 2, 1, 5, 4, 9},
    {"over_every_edge", -3, -2, 14, 9, 60},
    {"beyond_int", -(std::int64_t{1} << 40), 2, std::int64_t{1} << 40, 3, 10},
    {"left_of_the_buffer", -5, 0, 0, 6, 0},
    {"below_the_buffer", 0, 6, 10, 8, 0},
    {"inverted", 5, 4, 2, 1, 0},
    {"empty", 3, 3, 3, 5, 0},
    {"last_pixel", 9, 5, 10, 6, 1},
};

TEST(RasterFills, BoxesClipToTheBuffer) {
  for (const TBoxCase& Case : BoxCases) {
    SCOPED_TRACE(Case.Name);
    TBuffer Buffer(10, 6, 13);
    // pmNot inverts the destination, so every pixel of the clipped box changes whatever the
    // colour, and the count of changed pixels equals the clipped area.
    FillBox(Buffer.View(), Case.Left, Case.Top, Case.Right, Case.Bottom,
            TFill::Solid(0xFF00FF00u, pmNot));
    EXPECT_EQ(static_cast<int>(Buffer.Changed().size()), Case.Changed);
    EXPECT_TRUE(Buffer.PaddingIntact());
  }
}

TEST(RasterLines, LinesLeaveOutTheirLastPixelAndDashesRunOnAcrossCorners) {
  TBuffer Buffer(24, 4, 24);
  const TPoint Path[] = {{0, 1}, {7, 1}, {20, 1}};
  // The path turns at x = 7 without restarting the dash, so pixels 10 and 11 stay off as they
  // would on a straight line; the last point, (20, 1), is not drawn.
  ThinPath(Buffer.View(), Path, 3, false, {0xFF000000u, pmCopy, psDash});
  std::vector<std::string> Expected;
  for (int X = 0; X < 20; ++X)
    if (X % 6 < 4) Expected.push_back(std::to_string(X) + ",1"); // four on, two off
  EXPECT_EQ(Buffer.Changed(), Expected);
}

TEST(RasterLines, ClosedPathsDrawEveryPixelOnceSoXorTwiceRestores) {
  const TPoint Box[] = {{2, 2}, {9, 2}, {9, 7}, {2, 7}};
  TBuffer Buffer(12, 10, 12);
  // The sides hold 7, 5, 7 and 5 pixels because each segment leaves out its end point, where the
  // next segment starts; the second xor restores every pixel only if no pixel was drawn twice.
  ThinPath(Buffer.View(), Box, 4, true, {0xFFFFFFFFu, pmXor, psSolid});
  EXPECT_EQ(Buffer.Changed().size(), 2u * 7 + 2u * 5) << "each corner once";
  ThinPath(Buffer.View(), Box, 4, true, {0xFFFFFFFFu, pmXor, psSolid});
  EXPECT_TRUE(Buffer.Changed().empty());
}

// A line's pixels inside the buffer do not depend on how far outside it starts.
struct TLineCase {
  const char* Name;
  TPoint From, To;
  std::vector<std::string> Pixels;
};

// Some endpoints lie so far apart that their difference exceeds int, yet the pixels inside the 6 x
// 6 buffer must be those of the plain lines listed.
TEST(RasterLines, LinesFromFarOutsideMeetTheSamePixels) {
  const std::vector<std::string> Diagonal = {"0,0", "1,1", "2,2", "3,3", "4,4", "5,5"};
  // passing_by runs along x + y = -2 and never enters the buffer; column_up lists its pixels in
  // drawing order, from row 5 up.
  const std::vector<TLineCase> Cases = {
      {"diagonal_in", {-1000, -1000}, {6, 6}, Diagonal},
      {"diagonal_out", {0, 0}, {1 << 30, 1 << 30}, Diagonal},
      {"diagonal_back", {INT32_MAX, INT32_MAX}, {-1, -1}, Diagonal},
      {"row_across_the_ints",
       {INT32_MIN, 2},
       {INT32_MAX, 2},
       {"0,2", "1,2", "2,2", "3,2", "4,2", "5,2"}},
      {"column_up", {4, 100}, {4, -100}, {"4,5", "4,4", "4,3", "4,2", "4,1", "4,0"}},
      {"passing_by", {-5, 3}, {3, -5}, {}},
      {"on_the_last_row", {5, 5}, {-3, 5}, {"0,5", "1,5", "2,5", "3,5", "4,5", "5,5"}},
  };
  for (const TLineCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // A stride of 9 leaves three padding columns to the right of each row.
    TBuffer Buffer(6, 6, 9);
    const TPoint Line[] = {Case.From, Case.To};
    ThinPath(Buffer.View(), Line, 2, false, {0xFF000000u, pmCopy, psSolid});
    std::vector<std::string> Expected = Case.Pixels;
    // Sorts by numeric row, then column, to match the order Changed gives, because the cases list
    // pixels in drawing order.
    std::sort(Expected.begin(), Expected.end(), [](const std::string& A, const std::string& B) {
      const auto Key = [](const std::string& P) {
        const auto Comma = P.find(',');
        return std::pair(std::stoi(P.substr(Comma + 1)), std::stoi(P.substr(0, Comma)));
      };
      return Key(A) < Key(B);
    });
    EXPECT_EQ(Buffer.Changed(), Expected);
    EXPECT_TRUE(Buffer.PaddingIntact());
  }
}

TEST(RasterEllipses, EllipsesReachEverySideOfTheirBoxSymmetrically) {
  // Widths and heights of 1 and 2 are included; the stride equals the width, so padding lies only
  // above and below the picture.
  for (const auto& [Width, Height] :
       {std::pair(9, 7), std::pair(10, 6), std::pair(1, 5), std::pair(2, 2), std::pair(15, 3)}) {
    SCOPED_TRACE(std::to_string(Width) + "x" + std::to_string(Height));
    TBuffer Buffer(Width, Height, Width);
    const TFill Outline = TFill::Solid(0xFF0000FFu, pmCopy);
    // The fill and outline colours differ, so fill pixels can be told apart, and every drawn pixel
    // must be mirrored in both directions.
    FillEllipse(Buffer.View(), 0, 0, Width, Height, TFill::Solid(0xFFFF0000u, pmCopy), &Outline);
    bool Top = false, Bottom = false, Left = false, Right = false;
    for (int Y = 0; Y < Height; ++Y)
      for (int X = 0; X < Width; ++X) {
        const bool Drawn = Buffer.At(X, Y) != TBuffer::Background(X, Y);
        if (Drawn) {
          Top |= Y == 0;
          Bottom |= Y == Height - 1;
          Left |= X == 0;
          Right |= X == Width - 1;
        }
        const int MirrorX = Width - 1 - X, MirrorY = Height - 1 - Y;
        EXPECT_EQ(Drawn, Buffer.At(MirrorX, Y) != TBuffer::Background(MirrorX, Y));
        EXPECT_EQ(Drawn, Buffer.At(X, MirrorY) != TBuffer::Background(X, MirrorY));
        // The outline is the ellipse's edge: no fill pixel touches a pixel outside.
        if (Buffer.At(X, Y) == 0xFFFF0000u)
          for (const auto& [DX, DY] :
               {std::pair(-1, 0), std::pair(1, 0), std::pair(0, -1), std::pair(0, 1)}) {
            const int NX = X + DX, NY = Y + DY;
            // A fill pixel on the box's border would have a neighbour outside the box, so the fill
            // must be ringed by outline.
            ASSERT_TRUE(NX >= 0 && NY >= 0 && NX < Width && NY < Height);
            EXPECT_NE(Buffer.At(NX, NY), TBuffer::Background(NX, NY)) << X << "," << Y;
          }
      }
    // Some drawn pixel must touch each of the four sides.
    EXPECT_TRUE(Top && Bottom && Left && Right);
  }
}

TEST(RasterText, MasksWriteTheirInkClippedToTheBuffer) {
  // Coverage below 128 is no ink; the mask's rows are 4 bytes apart.
  const std::vector<std::uint8_t> Coverage = {255, 0,   128, 9, //
                                              127, 200, 0,   9, //
                                              0,   0,   255};
  // The 9 at the end of each row lies outside the 3 x 3 mask. The inked mask pixels are (0, 0),
  // (2, 0), (1, 1) and (2, 2), since 128 counts as ink and 127 does not.
  const TConstMask Mask(Coverage, 3, 3, 4);
  struct TCase {
    std::int64_t X, Y;
    std::vector<std::string> Ink;
  };
  // At (1, 1) the inked mask pixels land at (1, 1), (3, 1), (2, 2) and (3, 3). At (-1, -1) only
  // the last two fall inside, at (0, 0) and (1, 1). At (4, 0) the mask lies wholly to the right of
  // the 4-wide buffer.
  const TCase Cases[] = {
      {1, 1, {"1,1", "3,1", "2,2", "3,3"}},
      {-1, -1, {"0,0", "1,1"}},
      {3, 3, {"3,3"}},
      {-(std::int64_t{1} << 40), 0, {}},
      {4, 0, {}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.X) + "," + std::to_string(Case.Y));
    TBuffer Buffer(4, 4, 6);
    PaintMask(Buffer.View(), Mask, Case.X, Case.Y, 0xFF123456u);
    EXPECT_EQ(Buffer.Changed(), Case.Ink);
    for (const std::string& Pixel : Buffer.Changed()) {
      const auto Comma = Pixel.find(',');
      // Ink is written as the exact colour, with no blending by coverage.
      EXPECT_EQ(Buffer.At(std::stoi(Pixel.substr(0, Comma)), std::stoi(Pixel.substr(Comma + 1))),
                0xFF123456u);
    }
    EXPECT_TRUE(Buffer.PaddingIntact());
  }
}

TEST(RasterCopies, CopiesClipAndLeaveOutTheKeyColourWhateverItsAlpha) {
  // Source pixels: 0x00RRGGBB with alpha 0, one of them the key colour.
  std::vector<std::uint32_t> Source = {0x00000010, 0x00ABCDEF, 0x00000012, //
                                       0x00000021, 0x80ABCDEF, 0x00000022};
  const TConstPixels From(Source, 3, 2, 3);
  TBuffer Copied(4, 3, 5);
  // Placed at (2, -1), source row 0 falls above the buffer and column 2 past its right edge, so
  // only (2, 0) and (3, 0) change, taking source row 1, columns 0 and 1.
  CopyPixels(Copied.View(), From, 2, -1, false);
  EXPECT_EQ(Copied.Changed(), (std::vector<std::string>{"2,0", "3,0"}));
  EXPECT_EQ(Copied.At(2, 0), 0xFF000021u) << "made opaque";
  EXPECT_EQ(Copied.At(3, 0), 0xFFABCDEFu);
  TBuffer Keyed(4, 3, 5);
  // Placed at (-1, 1), source column 0 falls off the left and column 1 holds the key colour in
  // both rows (alpha 0 and 0x80, while the key's alpha is 0xFF), so it is skipped; only column 2
  // lands, at x = 1.
  CopyPixelsExcept(Keyed.View(), From, -1, 1, 0xFFABCDEFu);
  EXPECT_EQ(Keyed.Changed(), (std::vector<std::string>{"1,1", "1,2"}));
  EXPECT_EQ(Keyed.At(1, 1), 0xFF000012u);
  EXPECT_EQ(Keyed.At(1, 2), 0xFF000022u);
  EXPECT_TRUE(Copied.PaddingIntact() && Keyed.PaddingIntact());
}

// Each destination pixel takes the source pixel under its centre. When halving 3 x 2 to 2 x 1,
// destination centre x 0.5 maps to source 0.75 and 1.5 maps to 2.25, and the row centre maps to
// source y 1, giving 4 and 6.
TEST(RasterCopies, ScaledCopiesTakeThePixelUnderEachCentre) {
  std::vector<std::uint32_t> Source = {0xFF000001, 0xFF000002, 0xFF000003, //
                                       0xFF000004, 0xFF000005, 0xFF000006};
  const TConstPixels From(Source, 3, 2, 3);
  struct TCase {
    const char* Name;
    TRect Dest, SourceRect;
    std::vector<std::uint32_t> Row0; // destination row 0, pixels 0..5; 0 = untouched
  };
  // A source rectangle with Left greater than Right mirrors. source_beyond_the_image maps
  // destination x to source x - 1, so pixel 0 and pixels 4 and 5 fall outside the image and stay
  // untouched.
  const TCase Cases[] = {
      {"doubled", {0, 0, 6, 4}, {0, 0, 3, 2}, {1, 1, 2, 2, 3, 3}},
      {"mirrored", {0, 0, 3, 2}, {3, 0, 0, 2}, {3, 2, 1, 0, 0, 0}},
      {"halved", {0, 0, 2, 1}, {0, 0, 3, 2}, {4, 6, 0, 0, 0, 0}},
      {"source_beyond_the_image", {0, 0, 6, 1}, {-1, 0, 5, 1}, {0, 1, 2, 3, 0, 0}},
      {"dest_off_the_left", {-2, 0, 4, 1}, {0, 0, 3, 1}, {2, 2, 3, 3, 0, 0}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TBuffer Buffer(6, 4, 7);
    ScalePixels(Buffer.View(), Case.Dest, From, Case.SourceRect);
    // Only row 0 is checked.
    for (int X = 0; X < 6; ++X)
      EXPECT_EQ(Buffer.At(X, 0),
                Case.Row0[X] == 0 ? TBuffer::Background(X, 0) : OpaquePixel | Case.Row0[X])
          << X;
    EXPECT_TRUE(Buffer.PaddingIntact());
  }
}

// Drawing into a window of a larger buffer gives exactly the window of the
// same drawing on the larger buffer, and nothing outside it: clipping crops.
TEST(RasterClipping, DrawingOnAWindowCropsTheSameDrawing) {
  std::vector<std::uint32_t> Tile = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0,
                                     0xFF0A0B0C, 0xFF0D0E0F, 0xFF010203, 0xFF040506};
  TFill Pattern;
  Pattern.Kind = fkPattern;
  Pattern.Mode = pmXor;
  Pattern.Pattern = TConstPixels(Tile, 4, 2, 4); // divides the window's offset
  TFill Hatch;
  Hatch.Kind = fkHatch;
  Hatch.Mode = pmMaskPenNot;
  Hatch.Color = 0xFF33CC99u;
  Hatch.Hatch = {0xFF, 0x11, 0x11, 0x11, 0xFF, 0x11, 0x11, 0x11};
  const TFill Outline = TFill::Solid(0xFFFFFF00u, pmNotXor);
  // The star reaches past the 32 x 28 buffer on every side.
  const TPoint Star[] = {{15, -3}, {22, 30}, {-4, 8}, {33, 8}, {6, 30}};
  std::vector<std::uint8_t> Coverage(7 * 5, 0);
  // Every third coverage byte is full ink, and the rest have none.
  for (std::size_t I = 0; I < Coverage.size(); I += 3) Coverage[I] = 255;
  std::vector<std::uint32_t> Sprite(5 * 4);
  for (std::size_t I = 0; I < Sprite.size(); ++I)
    Sprite[I] = static_cast<std::uint32_t>(I * 0x0B0A09u) | (I % 2 == 0 ? 0xFF000000u : 0u);
  const TConstPixels SpritePixels(Sprite, 5, 4, 5);

  using TDraw = std::function<void(const TPixels&, int DX, int DY)>;
  struct TDrawing {
    const char* Name;
    bool Tiled; // hatches and patterns keep their phase only at offsets of 8
    TDraw Draw;
  };
  const std::vector<TDrawing> Drawings = {
      {"box_pattern", true,
       [&](const TPixels& P, int DX, int DY) {
         FillBox(P, 3 + DX, 5 + DY, 29 + DX, 22 + DY, Pattern);
       }},
      {"ellipse_hatch", true,
       [&](const TPixels& P, int DX, int DY) {
         FillEllipse(P, 1 + DX, 2 + DY, 30 + DX, 25 + DY, Hatch, &Outline);
       }},
      {"region", true,
       [&](const TPixels& P, int DX, int DY) {
         TPoint Moved[5];
         for (int I = 0; I < 5; ++I) Moved[I] = {Star[I].x + DX, Star[I].y + DY};
         FillRegion(P, TPolygonRegion(Moved, 5, pfAlternate), Pattern);
       }},
      {"dashed_path", false,
       [&](const TPixels& P, int DX, int DY) {
         TPoint Moved[5];
         for (int I = 0; I < 5; ++I) Moved[I] = {Star[I].x + DX, Star[I].y + DY};
         ThinPath(P, Moved, 5, true, {0xFF0000FFu, pmXor, psDashDotDot});
       }},
      {"mask", false,
       [&](const TPixels& P, int DX, int DY) {
         PaintMask(P, TConstMask(Coverage, 7, 5, 7), 6 + DX, 7 + DY, 0xFF00FF00u);
       }},
      {"copy", false,
       [&](const TPixels& P, int DX, int DY) {
         CopyPixels(P, SpritePixels, 6 + DX, 9 + DY, false);
       }},
      {"copy_keyed", false,
       [&](const TPixels& P, int DX, int DY) {
         CopyPixelsExcept(P, SpritePixels, 6 + DX, 9 + DY, Sprite[3]);
       }},
      {"scaled_mirrored", false,
       [&](const TPixels& P, int DX, int DY) {
         // Left 25 and Right 4 give a mirrored, stretched copy of the 5 x 4 sprite.
         ScalePixels(P, Rect(25 + DX, 2 + DY, 4 + DX, 27 + DY), SpritePixels, Rect(0, 0, 5, 4));
       }},
  };
  // Among these are a one-pixel window, a one-pixel-wide column, and a window at (3, 5).
  const TRect Windows[] = {{8, 8, 20, 18}, {0, 0, 32, 8},  {16, 8, 32, 28},
                           {8, 16, 9, 17}, {3, 5, 30, 19}, {1, 7, 2, 27}};
  for (const auto& [Name, Tiled, Draw] : Drawings)
    for (const TRect& Window : Windows) {
      // Hatches and patterns tile from the origin of the view they are given, so a window corner
      // that is not a multiple of 8 would shift their phase; such pairs are skipped.
      if (Tiled && (Window.Left % 8 != 0 || Window.Top % 8 != 0)) continue;
      SCOPED_TRACE(std::string(Name) + " in " + std::to_string(Window.Left) + "," +
                   std::to_string(Window.Top));
      TBuffer Whole(32, 28, 32);
      Draw(Whole.View(), 0, 0);
      TBuffer Cropped(32, 28, 32);
      // Coordinates are shifted by minus the window's corner, so the drawing lands on the same
      // buffer pixels as on Whole.
      Draw(Cropped.Window(Window.Left, Window.Top, Window.Width(), Window.Height()), -Window.Left,
           -Window.Top);
      for (int Y = 0; Y < 28; ++Y)
        for (int X = 0; X < 32; ++X) {
          const bool Inside =
              X >= Window.Left && X < Window.Right && Y >= Window.Top && Y < Window.Bottom;
          // Inside the window every pixel must match the whole drawing, and every pixel outside
          // must keep its background.
          ASSERT_EQ(Cropped.At(X, Y), Inside ? Whole.At(X, Y) : TBuffer::Background(X, Y))
              << X << "," << Y;
        }
      EXPECT_TRUE(Cropped.PaddingIntact());
    }
}

TEST(RasterBuffers, ViewsRefuseBuffersTooShortForTheirShape) {
  // A 3 x 3 view with stride 5 needs 2 x 5 + 3 = 13 words, because the last row needs only its
  // width.
  std::vector<std::uint32_t> Pixels(2 * 5 + 3);
  EXPECT_NO_THROW(TPixels(Pixels, 3, 3, 5)) << "the last row needs no padding";
  // Width 4 would need 14 words, and height 4 below would need 18.
  EXPECT_THROW(TPixels(Pixels, 4, 3, 5), Exception);
  EXPECT_THROW(TPixels(Pixels, 3, 4, 5), Exception);
  EXPECT_THROW(TPixels(Pixels, 6, 2, 5), Exception) << "rows overlap";
  EXPECT_THROW(TPixels(Pixels, -1, 2, 5), Exception);
  // An empty shape over an empty span is accepted.
  EXPECT_NO_THROW(TPixels(std::span<std::uint32_t>(), 0, 0, 0));
}

} // namespace
