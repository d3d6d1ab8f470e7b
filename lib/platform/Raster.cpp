/*
 * Draws into 32-bit pixel buffers seen through TBufferView, clipping every shape to the buffer
 * itself. Drawing routines pick the pen mode's operation through WithRop, which compiles each
 * inner loop once per mode so the per-pixel combine is fixed at compile time. Fills go row by row
 * through FillSpan (solid, 8x8 hatch or tiled pattern, all anchored at the buffer's origin). Lines
 * use an exact integer stepper whose dash phase runs on across the segments of one path. Copies
 * and scaling place source rows through shared clipping helpers and OR OpaquePixel into what they
 * write, except the byte-for-byte copy of an opaque source.
 */
#include "Raster.h"

#include "Errors.h"
#include "Region.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

using TWide = __int128;

// Floor division for either sign of Den: the signs are moved so that Den is positive, then the
// truncating quotient is lowered by one when the remainder is negative. FloorDiv(-3, 2): -3 / 2 is
// -1 with remainder -1, so the answer is -2.
TWide FloorDiv(TWide Num, TWide Den) {
  if (Den < 0) {
    Num = -Num;
    Den = -Den;
  }
  TWide Quotient = Num / Den;
  if (Num % Den < 0) --Quotient;
  return Quotient;
}

// The pen modes as operations on a source (pen or brush) pixel S and the
// destination pixel D; the result is always opaque.
template <int Mode>
struct TRop {
  // Complements such as ~D flip every bit, including those of OpaquePixel; OR-ing it in at the end
  // sets them again whatever the mode did.
  std::uint32_t operator()(std::uint32_t S, std::uint32_t D) const {
    std::uint32_t Result = D;
    if constexpr (Mode == pmBlack)
      Result = 0;
    else if constexpr (Mode == pmWhite)
      Result = 0xFFFFFF;
    else if constexpr (Mode == pmNop)
      Result = D;
    else if constexpr (Mode == pmNot)
      Result = ~D;
    else if constexpr (Mode == pmCopy)
      Result = S;
    else if constexpr (Mode == pmNotCopy)
      Result = ~S;
    else if constexpr (Mode == pmMergePenNot)
      Result = S | ~D;
    else if constexpr (Mode == pmMaskPenNot)
      Result = S & ~D;
    else if constexpr (Mode == pmMergeNotPen)
      Result = ~S | D;
    else if constexpr (Mode == pmMaskNotPen)
      Result = ~S & D;
    else if constexpr (Mode == pmMerge)
      Result = S | D;
    else if constexpr (Mode == pmNotMerge)
      Result = ~(S | D);
    else if constexpr (Mode == pmMask)
      Result = S & D;
    else if constexpr (Mode == pmNotMask)
      Result = ~(S & D);
    else if constexpr (Mode == pmXor)
      Result = S ^ D;
    else if constexpr (Mode == pmNotXor)
      Result = ~(S ^ D);
    return Result | OpaquePixel;
  }
};

// Calls Fn with the operation of Mode; not at all for pmNop, which leaves
// every pixel as it is.
template <class TFn>
void WithRop(TPenMode Mode, TFn&& Fn) {
  // Each case hands Fn a distinct TRop type, so a generic lambda is compiled once per mode with
  // the operation inlined into its loop.
  switch (Mode) {
  case pmBlack:
    Fn(TRop<pmBlack>{});
    break;
  case pmWhite:
    Fn(TRop<pmWhite>{});
    break;
  case pmNop:
    break;
  case pmNot:
    Fn(TRop<pmNot>{});
    break;
  case pmCopy:
    Fn(TRop<pmCopy>{});
    break;
  case pmNotCopy:
    Fn(TRop<pmNotCopy>{});
    break;
  case pmMergePenNot:
    Fn(TRop<pmMergePenNot>{});
    break;
  case pmMaskPenNot:
    Fn(TRop<pmMaskPenNot>{});
    break;
  case pmMergeNotPen:
    Fn(TRop<pmMergeNotPen>{});
    break;
  case pmMaskNotPen:
    Fn(TRop<pmMaskNotPen>{});
    break;
  case pmMerge:
    Fn(TRop<pmMerge>{});
    break;
  case pmNotMerge:
    Fn(TRop<pmNotMerge>{});
    break;
  case pmMask:
    Fn(TRop<pmMask>{});
    break;
  case pmNotMask:
    Fn(TRop<pmNotMask>{});
    break;
  case pmXor:
    Fn(TRop<pmXor>{});
    break;
  case pmNotXor:
    Fn(TRop<pmNotXor>{});
    break;
  }
}

// Pixels [Left, Right) of row Y, all inside the buffer.
template <class TOp>
void FillSpan(std::uint32_t* Row, std::int64_t Y, std::int64_t Left, std::int64_t Right,
              const TFill& Fill, TOp Op) {
  // A local colour: the compiler need not read it again after every pixel
  // written, as it would have to from the fill the pixels might overlap.
  const std::uint32_t Color = Fill.Color;
  switch (Fill.Kind) {
  case fkNone:
    break;
  case fkSolid:
    for (std::int64_t X = Left; X < Right; ++X) Row[X] = Op(Color, Row[X]);
    break;
  case fkHatch: {
    // Hatch is an 8x8 bit pattern anchored at the buffer's origin: row Y & 7 picks the byte and
    // bit X & 7 says whether pixel X is painted. Clear bits leave the destination untouched, and
    // an all-clear byte skips the row.
    const std::uint8_t Bits = Fill.Hatch[static_cast<std::size_t>(Y & 7)];
    if (Bits == 0) break;
    for (std::int64_t X = Left; X < Right; ++X)
      if (((Bits >> (X & 7)) & 1) != 0) Row[X] = Op(Color, Row[X]);
    break;
  }
  case fkPattern: {
    const std::int64_t Width = Fill.Pattern.Width();
    // Patterns tile from the buffer's origin. Y and Left are non-negative inside the buffer, so
    // the remainders are valid indices. With Width 8 and Left 13, drawing starts at source column
    // 5 and wraps to 0 after column 7.
    const std::uint32_t* Source = Fill.Pattern.Row(Y % Fill.Pattern.Height());
    std::int64_t SourceX = Left % Width;
    for (std::int64_t X = Left; X < Right; ++X) {
      Row[X] = Op(Source[SourceX], Row[X]);
      if (++SourceX == Width) SourceX = 0;
    }
    break;
  }
  }
}

// An empty pattern has no pixel to tile with: it paints nothing.
bool Paints(const TFill& Fill) {
  return Fill.Kind != fkNone && (Fill.Kind != fkPattern || !Fill.Pattern.Empty());
}

// A thin pen's dash pattern in pixels (Qt's lengths, each run Stretch times
// as long for a pen that many pixels thick); the phase runs on along the
// lines of one drawing call.
struct TDash {
  // Period never exceeds 64 because of DashOf's clamp, so every bit index fits the mask.
  std::uint64_t Mask = 1; // bit I set: pixel I of the period is drawn
  int Period = 1;
  std::int64_t Phase = 0;
  [[nodiscard]] bool On(std::int64_t Step) const {
    // Step counts pixels from the start of the current segment and Phase carries what earlier
    // segments used, so the pattern does not restart at a corner.
    return ((Mask >> ((Phase + Step) % Period)) & 1) != 0;
  }
  void Advance(std::int64_t Steps) { Phase = (Phase + Steps) % Period; }
};

TDash DashOf(TPenStyle Style, int Stretch) {
  // Runs of on and off pixels, starting with on.
  auto Make = [Stretch](std::initializer_list<int> Runs) {
    int Total = 0;
    for (const int Run : Runs) Total += Run;
    // The longest pattern still fits the mask at any stretch.
    const int Factor = std::clamp(Stretch, 1, 64 / Total);
    TDash Dash;
    Dash.Mask = 0;
    Dash.Period = 0;
    bool On = true;
    for (const int Run : Runs) {
      for (int Index = 0; Index < Run * Factor; ++Index, ++Dash.Period)
        if (On) Dash.Mask |= std::uint64_t{1} << Dash.Period;
      On = !On;
    }
    return Dash;
  };
  switch (Style) {
  case psDash:
    return Make({4, 2});
  case psDot:
    return Make({1, 2});
  case psDashDot:
    return Make({4, 2, 1, 2});
  case psDashDotDot:
    return Make({4, 2, 1, 2, 1, 2});
  // Any other style gets the default TDash: a one-pixel period with its bit set, so every step is
  // drawn.
  default:
    return TDash{};
  }
}

// The pixels of the line From -> To without To itself, one per step along
// the longer axis (Thickness of them across it, from (Thickness - 1) / 2
// before the line's pixel on). Only the steps inside the buffer are walked.
template <class TOp>
void PlotLine(const TPixels& Pixels, TPoint From, TPoint To, std::uint32_t Color, TOp Op,
              TDash& Dash, int Thickness) {
  const std::int64_t DeltaX = std::int64_t{To.x} - From.x;
  const std::int64_t DeltaY = std::int64_t{To.y} - From.y;
  const std::int64_t Steps = std::max(std::abs(DeltaX), std::abs(DeltaY));
  if (Steps == 0) return;
  const bool XMajor = std::abs(DeltaX) >= std::abs(DeltaY);
  const std::int64_t Major0 = XMajor ? From.x : From.y;
  const std::int64_t Minor0 = XMajor ? From.y : From.x;
  const std::int64_t MajorStep = (XMajor ? DeltaX : DeltaY) > 0 ? 1 : -1;
  const std::int64_t MinorDelta = XMajor ? DeltaY : DeltaX;
  const std::int64_t MajorSize = XMajor ? Pixels.Width() : Pixels.Height();
  const std::int64_t MinorSize = XMajor ? Pixels.Height() : Pixels.Width();
  std::int64_t First = 0;
  std::int64_t Last = Steps;
  if (MajorStep > 0) {
    First = std::max(First, -Major0);
    Last = std::min(Last, MajorSize - Major0);
  } else {
    First = std::max(First, Major0 - MajorSize + 1);
    Last = std::min(Last, Major0 + 1);
  }
  if (First < Last) {
    // Minor(I) = Minor0 + floor((2 I MinorDelta + Steps) / (2 Steps)).
    const std::int64_t Den = 2 * Steps;
    // The numerator is formed in 128 bits because, for points far apart, the doubled product of
    // First and MinorDelta can exceed the 64-bit range.
    const TWide Num = 2 * static_cast<TWide>(First) * MinorDelta + Steps;
    const TWide Quotient = FloorDiv(Num, Den);
    std::int64_t Minor = Minor0 + static_cast<std::int64_t>(Quotient);
    // Error is the remainder Num - Quotient * Den and is kept in [0, Den) while stepping, so Minor
    // is I * MinorDelta / Steps rounded to nearest, halves going up.
    auto Error = static_cast<std::int64_t>(Num - Quotient * Den);
    std::int64_t Major = Major0 + First * MajorStep;
    for (std::int64_t Step = First; Step < Last; ++Step) {
      if (Thickness == 1) {
        if (Minor >= 0 && Minor < MinorSize && Dash.On(Step)) {
          std::uint32_t& Pixel = XMajor ? Pixels.Row(Minor)[Major] : Pixels.Row(Major)[Minor];
          Pixel = Op(Color, Pixel);
        }
      } else if (Dash.On(Step)) {
        // Thickness 3 covers Minor - 1 to Minor + 1; an even thickness such as 4 puts the extra
        // pixel after the line, Minor - 1 to Minor + 2. Pixels across the line that fall outside
        // the buffer are cut off, and the rest of the step is still drawn.
        const std::int64_t Low = std::max<std::int64_t>(0, Minor - (Thickness - 1) / 2);
        const std::int64_t High = std::min<std::int64_t>(MinorSize, Minor + Thickness / 2 + 1);
        for (std::int64_t Across = Low; Across < High; ++Across) {
          std::uint32_t& Pixel = XMajor ? Pixels.Row(Across)[Major] : Pixels.Row(Major)[Across];
          Pixel = Op(Color, Pixel);
        }
      }
      Major += MajorStep;
      // |MinorDelta| <= Steps, so one step moves Error by at most Den and needs at most one
      // correction. From (0, 0) to (4, 1): Den is 8 and Error goes 4, 6, then 8 -> 0 with Minor 1,
      // then 2, giving minors 0, 0, 1, 1.
      Error += 2 * MinorDelta;
      if (Error >= Den) {
        Error -= Den;
        ++Minor;
      } else if (Error < 0) {
        Error += Den;
        --Minor;
      }
    }
  }
  // The dash advances by the whole line, clipped steps included, so the next segment continues the
  // pattern where the unclipped line would have left it.
  Dash.Advance(Steps);
}

// The pixels of an ellipse inscribed in a box: those whose centres lie in
// the ellipse through the box's sides, and at least the middle pixel (or two)
// of every row and every column, so the shape reaches all four sides.
class TEllipseRows {
public:
  // FMinHalfX is 0.5 for an even width and 0 for an odd one. For width 4 starting at 0 the centre
  // is 2, and a half-width of 0.5 keeps pixels 1 and 2. For width 3 the centre is 1.5, and a
  // half-width of 0 keeps pixel 1 alone.
  TEllipseRows(std::int64_t X1, std::int64_t Y1, std::int64_t X2, std::int64_t Y2)
      : FX1(X1), FY1(Y1), FX2(X2), FY2(Y2), FCX((double(X1) + double(X2)) / 2),
        FCY((double(Y1) + double(Y2)) / 2), FA((double(X2) - double(X1)) / 2),
        FB((double(Y2) - double(Y1)) / 2), FMinHalfX((X2 - X1) % 2 == 0 ? 0.5 : 0.0),
        FMinHalfY((Y2 - Y1) % 2 == 0 ? 0.5 : 0.0) {}

  // [Left, Right) of row Y; Left >= Right when the row is empty.
  [[nodiscard]] std::pair<std::int64_t, std::int64_t> Row(std::int64_t Y) const {
    if (Y < FY1 || Y >= FY2) return {0, 0};
    const double DY = double(Y) + 0.5 - FCY;
    // The middle row, or the two middle rows of an even height, always spans the whole box, which
    // is how the shape reaches the left and right sides.
    if (std::abs(DY) <= FMinHalfY) return {FX1, FX2};
    const double T = DY / FB;
    const double Half = std::max(FA * std::sqrt(std::max(0.0, 1 - T * T)), FMinHalfX);
    // Pixel X is in the row when its centre X + 0.5 lies within FCX +/- Half. X >= FCX - Half -
    // 0.5 gives the ceiling for Left, and X <= FCX + Half - 0.5 gives the floor for the last
    // pixel, with Right one past it.
    const double Left = std::ceil(FCX - Half - 0.5);
    const double Right = std::floor(FCX + Half - 0.5) + 1;
    return {std::max(FX1, static_cast<std::int64_t>(std::max(Left, double(FX1)))),
            std::min(FX2, static_cast<std::int64_t>(std::min(Right, double(FX2))))};
  }

private:
  std::int64_t FX1, FY1, FX2, FY2;
  double FCX, FCY, FA, FB, FMinHalfX, FMinHalfY;
};

// The source index under the centre of each destination index in
// [Start, Start + Size) that lies in [0, Limit), and the first such index:
// S = SourceStart + floor((2 (D - Start) + 1) SourceSize / (2 Size)).
std::pair<std::int64_t, std::vector<std::int64_t>> ScaleMap(std::int64_t Start, std::int64_t Size,
                                                            std::int64_t Limit,
                                                            std::int64_t SourceStart,
                                                            std::int64_t SourceSize) {
  // A negative Size mirrors the destination, and Low and High are its ends in either order, cut to
  // [0, Limit). Start 4, Size -4, SourceSize 2: D = 0 gives floor(-14 / -8) = 1 and D = 3 gives
  // floor(-2 / -8) = 0, so the source runs backwards.
  const std::int64_t Low = std::max<std::int64_t>(std::min(Start, Start + Size), 0);
  const std::int64_t High = std::min<std::int64_t>(std::max(Start, Start + Size), Limit);
  std::vector<std::int64_t> Result;
  for (std::int64_t D = Low; D < High; ++D)
    Result.push_back(SourceStart + static_cast<std::int64_t>(FloorDiv(
                                       (2 * static_cast<TWide>(D - Start) + 1) * SourceSize,
                                       2 * static_cast<TWide>(Size))));
  // Indices may fall outside the source, and the caller checks them. The vector is empty when the
  // destination misses [0, Limit).
  return {Low, Result};
}

} // namespace

template <class TElement>
TBufferView<TElement>::TBufferView(std::span<TElement> Elements, int Width, int Height,
                                   std::ptrdiff_t Stride)
    : FBits(Elements.data()), FWidth(Width), FHeight(Height), FStride(Stride) {
  // A stride below the width is refused, so rows never overlap.
  if (Width < 0 || Height < 0 || Stride < Width)
    throw Exception("Pixel buffer: " + std::to_string(Width) + " x " + std::to_string(Height) +
                    " with a stride of " + std::to_string(Stride) + " is not a buffer shape");
  // The last row needs only Width elements, not a full stride: 10 x 3 with stride 16 needs 2 * 16
  // + 10 = 42.
  const auto Needed =
      Height == 0 ? std::size_t{0}
                  : static_cast<std::size_t>(Height - 1) * static_cast<std::size_t>(Stride) +
                        static_cast<std::size_t>(Width);
  if (Elements.size() < Needed)
    throw Exception("Pixel buffer: " + std::to_string(Width) + " x " + std::to_string(Height) +
                    " with a stride of " + std::to_string(Stride) + " needs " +
                    std::to_string(Needed) + " elements, given " + std::to_string(Elements.size()));
}

// The constructor is defined only in this file, so these three element types are the ones it can
// be used with elsewhere.
template class TBufferView<std::uint32_t>;
template class TBufferView<const std::uint32_t>;
template class TBufferView<const std::uint8_t>;

std::uint32_t PixelOfColor(TColor Color) {
  const TColor Rgb = ColorToRGB(Color);
  // Channels are packed with red in bits 16-23, green in 8-15 and blue in 0-7, over OpaquePixel.
  return OpaquePixel | (static_cast<std::uint32_t>(GetRValue(Rgb)) << 16) |
         (static_cast<std::uint32_t>(GetGValue(Rgb)) << 8) |
         static_cast<std::uint32_t>(GetBValue(Rgb));
}

std::uint32_t ApplyPenMode(TPenMode Mode, std::uint32_t S, std::uint32_t D) {
  std::uint32_t Result = D;
  // For pmNop, WithRop calls nothing and D comes back unchanged, without OpaquePixel forced in.
  WithRop(Mode, [&](auto Op) { Result = Op(S, D); });
  return Result;
}

TFill TFill::Solid(std::uint32_t Color, TPenMode Mode) {
  TFill Fill;
  // pmNop becomes fkNone, so Paints rejects the fill and no span loop runs for it.
  Fill.Kind = Mode == pmNop ? fkNone : fkSolid;
  Fill.Mode = Mode;
  Fill.Color = Color;
  return Fill;
}

void FillBox(const TPixels& Pixels, std::int64_t Left, std::int64_t Top, std::int64_t Right,
             std::int64_t Bottom, const TFill& Fill) {
  Left = std::max<std::int64_t>(Left, 0);
  Top = std::max<std::int64_t>(Top, 0);
  Right = std::min<std::int64_t>(Right, Pixels.Width());
  Bottom = std::min<std::int64_t>(Bottom, Pixels.Height());
  // Because clamping comes first, a box partly outside the buffer paints only its inside part;
  // reversed or empty boxes paint nothing.
  if (!Paints(Fill) || Left >= Right || Top >= Bottom) return;
  WithRop(Fill.Mode, [&](auto Op) {
    for (std::int64_t Y = Top; Y < Bottom; ++Y) FillSpan(Pixels.Row(Y), Y, Left, Right, Fill, Op);
  });
}

void FillRegion(const TPixels& Pixels, const TPolygonRegion& Region, const TFill& Fill) {
  if (!Paints(Fill) || Pixels.Empty()) return;
  WithRop(Fill.Mode, [&](auto Op) {
    // The region is scanned within the buffer's rectangle. Each band repeats its Count spans over
    // Height rows, and FillSpan writes those spans without any clipping of its own.
    Region.ScanBands(Rect(0, 0, Pixels.Width(), Pixels.Height()),
                     [&](std::int32_t Top, std::int32_t Height, const TSpan* Spans, int Count) {
                       for (std::int64_t Y = Top; Y < std::int64_t{Top} + Height; ++Y) {
                         std::uint32_t* Row = Pixels.Row(Y);
                         for (int Index = 0; Index < Count; ++Index)
                           FillSpan(Row, Y, Spans[Index].Left, Spans[Index].Right, Fill, Op);
                       }
                       return true;
                     });
  });
}

void FillEllipse(const TPixels& Pixels, std::int64_t X1, std::int64_t Y1, std::int64_t X2,
                 std::int64_t Y2, const TFill& Fill, const TFill* Outline, int OutlineThickness) {
  const TEllipseRows Rows(X1, Y1, X2, Y2);
  const std::int64_t Top = std::max<std::int64_t>(Y1, 0);
  const std::int64_t Bottom = std::min<std::int64_t>(Y2, Pixels.Height());
  const int Thickness = std::max(1, OutlineThickness);
  for (std::int64_t Y = Top; Y < Bottom; ++Y) {
    const auto Here = Rows.Row(Y);
    if (Outline == nullptr) {
      FillBox(Pixels, Here.first, Y, Here.second, Y + 1, Fill);
      continue;
    }
    // The outline is the ellipse's pixels fewer than Thickness steps along a
    // row or a column from a pixel outside it.
    std::int64_t InnerLeft = Here.first + Thickness;
    std::int64_t InnerRight = Here.second - Thickness;
    for (int Step = 1; Step <= Thickness; ++Step)
      for (const std::int64_t Other : {Y - Step, Y + Step}) {
        const auto Row = Rows.Row(Other);
        InnerLeft = std::max(InnerLeft, Row.first);
        InnerRight = std::min(InnerRight, Row.second);
      }
    // With no inner part left, the whole row goes to the first outline box and the second is
    // empty.
    if (InnerLeft >= InnerRight) InnerLeft = InnerRight = Here.second;
    FillBox(Pixels, InnerLeft, Y, InnerRight, Y + 1, Fill);
    FillBox(Pixels, Here.first, Y, InnerLeft, Y + 1, *Outline);
    FillBox(Pixels, InnerRight, Y, Here.second, Y + 1, *Outline);
  }
}

void ThinPath(const TPixels& Pixels, const TPoint* Points, int Count, bool Closed,
              const TThinPen& Pen) {
  const int Thickness = std::max(1, Pen.Thickness);
  // One TDash is shared by all segments, and PlotLine leaves out each segment's end point, so
  // every joint is plotted once, which matters for modes such as pmXor. An open path never plots
  // its last point.
  TDash Dash = DashOf(Pen.Style, Thickness);
  WithRop(Pen.Mode, [&](auto Op) {
    for (int Index = 0; Index + 1 < Count; ++Index)
      PlotLine(Pixels, Points[Index], Points[Index + 1], Pen.Color, Op, Dash, Thickness);
    if (Closed && Count > 1)
      PlotLine(Pixels, Points[Count - 1], Points[0], Pen.Color, Op, Dash, Thickness);
  });
}

void PaintMask(const TPixels& Pixels, const TConstMask& Mask, std::int64_t X, std::int64_t Y,
               std::uint32_t Color) {
  // Rows and columns are cut to those that land inside the buffer at offset (X, Y).
  const std::int64_t FirstRow = std::max<std::int64_t>(0, -Y);
  const std::int64_t LastRow = std::min<std::int64_t>(Mask.Height(), Pixels.Height() - Y);
  const std::int64_t FirstColumn = std::max<std::int64_t>(0, -X);
  const std::int64_t LastColumn = std::min<std::int64_t>(Mask.Width(), Pixels.Width() - X);
  for (std::int64_t Row = FirstRow; Row < LastRow; ++Row) {
    // Coverage of 128 or more sets the pixel to Color as it is, with no pen mode or blending;
    // lower coverage leaves the pixel unchanged.
    const std::uint8_t* Coverage = Mask.Row(Row);
    std::uint32_t* Target = Pixels.Row(Y + Row);
    // A select, not a branch: glyph pixels are inked in no predictable order.
    for (std::int64_t Column = FirstColumn; Column < LastColumn; ++Column)
      Target[X + Column] = Coverage[Column] >= 128 ? Color : Target[X + Column];
  }
}

void PaintInkRows(const TPixels& Pixels, const std::uint32_t* InkRows, int Rows, std::int64_t X,
                  std::int64_t Y, std::uint32_t Color) {
  const std::int64_t Top = std::max<std::int64_t>(Y, 0);
  const std::int64_t Bottom = std::min<std::int64_t>(Y + Rows, Pixels.Height());
  if (Top >= Bottom || X >= Pixels.Width() || X + MaxInkRowWidth <= 0) return;
  // Columns left of the image or right of it are masked off.
  std::uint32_t Inside = ~std::uint32_t{0};
  // X = -3 shifts the mask left by 3, clearing bits 0 to 2, whose columns lie left of the buffer.
  if (X < 0) Inside &= Inside << static_cast<unsigned>(-X);
  // With Room 5 only bits 0 to 4 stay, leaving 0x1F.
  if (const std::int64_t Room = Pixels.Width() - X; Room < MaxInkRowWidth)
    Inside &= (std::uint32_t{1} << static_cast<unsigned>(Room)) - 1;
  for (std::int64_t Row = Top; Row < Bottom; ++Row) {
    std::uint32_t Ink = InkRows[Row - Y] & Inside;
    std::uint32_t* Target = Pixels.Row(Row);
    // countr_zero finds the lowest inked column and Ink &= Ink - 1 clears it, so the loop runs
    // once per inked pixel.
    while (Ink != 0) {
      Target[X + std::countr_zero(Ink)] = Color;
      Ink &= Ink - 1;
    }
  }
}

namespace {

// Calls Copy(To, From, Left, Right) for every row Source shares with Pixels
// when placed at (X, Y): To[Column] takes From[Column - X] for Column in
// [Left, Right).
template <class TCopy>
void ForSharedRows(const TPixels& Pixels, const TConstPixels& Source, std::int64_t X,
                   std::int64_t Y, TCopy&& Copy) {
  // Source column Column - X exists exactly when Column is in [X, X + Source.Width()), so the
  // shared columns are that range cut to the buffer's width.
  const std::int64_t Left = std::max<std::int64_t>(X, 0);
  const std::int64_t Right = std::min<std::int64_t>(X + Source.Width(), Pixels.Width());
  const std::int64_t Top = std::max<std::int64_t>(Y, 0);
  const std::int64_t Bottom = std::min<std::int64_t>(Y + Source.Height(), Pixels.Height());
  if (Left >= Right) return;
  for (std::int64_t Row = Top; Row < Bottom; ++Row)
    Copy(Pixels.Row(Row), Source.Row(Row - Y), Left, Right);
}

} // namespace

void CopyPixels(const TPixels& Pixels, const TConstPixels& Source, std::int64_t X, std::int64_t Y,
                bool SourceOpaque) {
  ForSharedRows(
      Pixels, Source, X, Y,
      [&](std::uint32_t* To, const std::uint32_t* From, std::int64_t Left, std::int64_t Right) {
        // The opaque path copies pixels exactly as they are in Source; the other path ORs
        // OpaquePixel into each one.
        if (SourceOpaque)
          // A whole map image is copied this way at every paint.
          std::memcpy(To + Left, From + (Left - X),
                      static_cast<std::size_t>(Right - Left) * sizeof(std::uint32_t));
        else
          for (std::int64_t Column = Left; Column < Right; ++Column)
            To[Column] = From[Column - X] | OpaquePixel;
      });
}

void CopyPixelsExcept(const TPixels& Pixels, const TConstPixels& Source, std::int64_t X,
                      std::int64_t Y, std::uint32_t Key) {
  // Only the low 24 bits are compared, so a source pixel whose colour matches Key is skipped
  // whatever its top byte holds.
  Key &= 0xFFFFFF;
  ForSharedRows(
      Pixels, Source, X, Y,
      [&](std::uint32_t* To, const std::uint32_t* From, std::int64_t Left, std::int64_t Right) {
        for (std::int64_t Column = Left; Column < Right; ++Column)
          if (const std::uint32_t Pixel = From[Column - X]; (Pixel & 0xFFFFFF) != Key)
            To[Column] = Pixel | OpaquePixel;
      });
}

void ScalePixels(const TPixels& Pixels, const TRect& DestRect, const TConstPixels& Source,
                 const TRect& SourceRect) {
  const std::int64_t DestWidth = std::int64_t{DestRect.Right} - DestRect.Left;
  const std::int64_t DestHeight = std::int64_t{DestRect.Bottom} - DestRect.Top;
  const std::int64_t SourceWidth = std::int64_t{SourceRect.Right} - SourceRect.Left;
  const std::int64_t SourceHeight = std::int64_t{SourceRect.Bottom} - SourceRect.Top;
  // Any zero extent leaves the buffer untouched; negative extents mirror the image through
  // ScaleMap.
  if (DestWidth == 0 || DestHeight == 0 || SourceWidth == 0 || SourceHeight == 0) return;
  const auto [Left, Columns] =
      ScaleMap(DestRect.Left, DestWidth, Pixels.Width(), SourceRect.Left, SourceWidth);
  const auto [Top, Rows] =
      ScaleMap(DestRect.Top, DestHeight, Pixels.Height(), SourceRect.Top, SourceHeight);
  for (std::size_t Row = 0; Row < Rows.size(); ++Row) {
    // Each destination pixel takes the source pixel under its centre (nearest neighbour).
    // Destination rows or columns that map outside Source keep their old pixels.
    if (Rows[Row] < 0 || Rows[Row] >= Source.Height()) continue;
    const std::uint32_t* Line = Source.Row(Rows[Row]);
    std::uint32_t* To = Pixels.Row(Top + static_cast<std::int64_t>(Row));
    for (std::size_t Column = 0; Column < Columns.size(); ++Column)
      if (Columns[Column] >= 0 && Columns[Column] < Source.Width())
        To[Left + static_cast<std::int64_t>(Column)] = Line[Columns[Column]] | OpaquePixel;
  }
}
