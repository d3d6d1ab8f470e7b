#pragma once
// The canvas's per-pixel work on a bare buffer of 32-bit pixels (0xAARRGGBB,
// as Qt's RGB32 images hold them): pen modes as raster operations, fills with
// a colour, a hatch or a pattern, one-pixel lines with their dashes, ellipses,
// glyph masks and copies between buffers. Everything clips to the buffer, so
// coordinates may lie anywhere; every pixel written is opaque.
//
// Nothing here knows about Qt's painter or widgets: the canvas binds these
// kernels to its image, and tests run them on plain arrays.

#include "Graphics.h"
#include "Types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

class TPolygonRegion;

// Height rows of Width elements, the rows Stride elements apart (Stride >= Width).
template <class TElement>
class TBufferView {
public:
  TBufferView() = default;
  // Raises Exception when the sizes are negative, Stride is less than Width,
  // or Elements is too short to hold the rows.
  TBufferView(std::span<TElement> Elements, int Width, int Height, std::ptrdiff_t Stride);
  // Over memory the caller vouches for, as an image hands out its scan lines.
  static TBufferView Unchecked(TElement* Bits, int Width, int Height, std::ptrdiff_t Stride) {
    TBufferView View;
    View.FBits = Bits;
    View.FWidth = Width;
    View.FHeight = Height;
    View.FStride = Stride;
    return View;
  }

  // A view of pixels to write is a view of pixels to read as well.
  template <class TOther, class = std::enable_if_t<std::is_same_v<const TOther, TElement> &&
                                                   !std::is_same_v<TOther, TElement>>>
  TBufferView(const TBufferView<TOther>& Other)
      : FBits(Other.Row(0)), FWidth(Other.Width()), FHeight(Other.Height()),
        FStride(Other.Stride()) {}

  [[nodiscard]] int Width() const { return FWidth; }
  [[nodiscard]] int Height() const { return FHeight; }
  [[nodiscard]] std::ptrdiff_t Stride() const { return FStride; }
  [[nodiscard]] bool Empty() const { return FWidth <= 0 || FHeight <= 0; }
  [[nodiscard]] TElement* Row(std::int64_t Y) const { return FBits + Y * FStride; }

private:
  TElement* FBits = nullptr;
  int FWidth = 0;
  int FHeight = 0;
  std::ptrdiff_t FStride = 0;
};

using TPixels = TBufferView<std::uint32_t>;
using TConstPixels = TBufferView<const std::uint32_t>;
// Coverage of a glyph run: 128 and more is ink.
using TConstMask = TBufferView<const std::uint8_t>;

inline constexpr std::uint32_t OpaquePixel = 0xFF000000u;

// The opaque pixel of a colour (system colours resolved).
[[nodiscard]] std::uint32_t PixelOfColor(TColor Color);
// What pen mode Mode makes of the destination pixel D under the source
// (pen or brush) pixel S: opaque, except that pmNop leaves D as it is.
[[nodiscard]] std::uint32_t ApplyPenMode(TPenMode Mode, std::uint32_t S, std::uint32_t D);

// An 8 x 8 hatch tiled from the buffer's origin: row Y & 7 has bit X & 7 set
// where a hatch line runs.
using THatch = std::array<std::uint8_t, 8>;

enum TFillKind : std::uint8_t { fkNone, fkSolid, fkHatch, fkPattern };

// What a fill paints and in which pen mode. A pattern is not owned: its
// pixels must outlive the fill.
struct TFill {
  TFillKind Kind = fkNone;
  TPenMode Mode = pmCopy;
  std::uint32_t Color = OpaquePixel; // fkSolid, fkHatch
  THatch Hatch{};                    // fkHatch
  TConstPixels Pattern;              // fkPattern, tiled from the origin; empty paints nothing

  [[nodiscard]] static TFill Solid(std::uint32_t Color, TPenMode Mode);
};

// Fills [Left, Right) x [Top, Bottom).
void FillBox(const TPixels& Pixels, std::int64_t Left, std::int64_t Top, std::int64_t Right,
             std::int64_t Bottom, const TFill& Fill);
void FillRegion(const TPixels& Pixels, const TPolygonRegion& Region, const TFill& Fill);

// The pixels of an ellipse inscribed in [X1, X2) x [Y1, Y2): Fill inside,
// and Outline, when given, on the ellipse's pixels next to a pixel outside it
// (fewer than OutlineThickness steps along a row or column from one).
void FillEllipse(const TPixels& Pixels, std::int64_t X1, std::int64_t Y1, std::int64_t X2,
                 std::int64_t Y2, const TFill& Fill, const TFill* Outline,
                 int OutlineThickness = 1);

// How a thin pen draws: one pixel thick, or a few on a finer image where the
// line must look as heavy as one pixel at the window's own scale.
struct TThinPen {
  std::uint32_t Color = OpaquePixel;
  TPenMode Mode = pmCopy;
  TPenStyle Style = psSolid; // dashes run on along the lines of one path
  int Thickness = 1;         // pixels across the line; dashes stretch with it
};

// Lines through the points (closed: back to the first), each without its last
// pixel, so paths joined end to start draw every pixel once (at thickness 1;
// thicker lines may cover a pixel twice where they turn).
void ThinPath(const TPixels& Pixels, const TPoint* Points, int Count, bool Closed,
              const TThinPen& Pen);

// Writes Color where Mask holds ink, with the mask's pixel (0, 0) at (X, Y).
void PaintMask(const TPixels& Pixels, const TConstMask& Mask, std::int64_t X, std::int64_t Y,
               std::uint32_t Color);

// The same for a mask of at most 32 columns held as a word per row (bit C set
// where column C holds ink): writes the inked pixels only, without reading
// the others.
inline constexpr int MaxInkRowWidth = 32;
void PaintInkRows(const TPixels& Pixels, const std::uint32_t* InkRows, int Rows, std::int64_t X,
                  std::int64_t Y, std::uint32_t Color);

// Copies Source with its top-left corner at (X, Y). SourceOpaque says its
// pixels are opaque already (they are copied as they are).
void CopyPixels(const TPixels& Pixels, const TConstPixels& Source, std::int64_t X, std::int64_t Y,
                bool SourceOpaque);
// The same, leaving out source pixels whose colour (alpha aside) is Key.
void CopyPixelsExcept(const TPixels& Pixels, const TConstPixels& Source, std::int64_t X,
                      std::int64_t Y, std::uint32_t Key);

// Copies SourceRect of Source onto DestRect, scaled to the nearest pixel (the
// source pixel under each destination pixel's centre); rectangles of opposite
// orientation mirror. Destination pixels whose source pixel lies outside
// Source keep what they hold. Source must not overlap Pixels.
void ScalePixels(const TPixels& Pixels, const TRect& DestRect, const TConstPixels& Source,
                 const TRect& SourceRect);
