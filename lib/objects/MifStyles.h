#pragma once
// Drawing the styles a MIF file wrote: pen widths and dash patterns, fill
// patterns on a background or on nothing, the classic point symbols as
// vector shapes, and font symbols with their style bits and rotation. Maps
// draw this way when their StyleMode is smFull. Smooth (antialiased) lines,
// area edges, circles and symbol shapes, which maps draw when their
// Antialiasing is on, take the same paths. The plain drawing of the objects
// stays as it is and calls in here from one place each.
//
// Only drawing in copy mode takes these paths: highlights drawn in an
// exclusive-or mode keep the plain, exact shapes, so that drawing them twice
// still restores every pixel.

#include "Graphics.h"
#include "Types.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

class TCanvas;
class TParts;
class TPolygonRegion;
struct TPaintContext;

namespace MifStyles {

// Resolution of the images the map draws on when they do not say (the
// screen's).
inline constexpr double ScreenDpi = 96;

// Pen widths 1-7 are pixels; 11-2047 are tenths of a point above 10. Other
// widths are not valid and draw one pixel wide.
[[nodiscard]] int PenPixels(int MifWidth, double Dpi);
// Symbol and font sizes in points, as pixels (at least one).
[[nodiscard]] int PointPixels(double Points, double Dpi);

// The plain pattern a pen pattern draws as: 1 (nothing), 2 (solid) or a
// dashed pattern 3-25. The decorated patterns 26-118 have no public
// geometry and draw solid, as do codes outside the chart.
[[nodiscard]] int DrawnPenPattern(int MifPattern);
// On and off runs in pixels at width 1, an even count (a list of odd length
// repeats with on and off swapped); empty for patterns that are not dashed.
[[nodiscard]] std::vector<int> DashRuns(int MifPattern);

// An 8 x 8 fill mask: bit X of row Y is a foreground pixel. Tiled from the
// image origin.
using TFillMask = std::array<std::uint8_t, 8>;
// The mask of a fill pattern 3-71: 3-8 the hatches (horizontal, vertical,
// falling diagonal \, rising diagonal /, cross, diagonal cross); 12-19 dots
// from 1/64 to 7/8 of the pixels; 20-67 the six hatch directions at closer
// spacing or with thicker lines (eight of each, in that order); 68-71 bricks, weave, checks and a
// grid of crosses. Codes 9-11 and those outside the chart fill solid (all bits).
[[nodiscard]] TFillMask FillMask(int MifPattern);

// Whether the written pen, brush or symbol takes part in drawing on a
// canvas set up with it.
[[nodiscard]] bool DrawsWrittenPen(const TPen& Pen);
[[nodiscard]] bool DrawsWrittenBrush(const TBrush& Brush, TPenMode Mode);
[[nodiscard]] bool DrawsClassicSymbol(const TFont& Font, TPenMode Mode);
[[nodiscard]] bool DrawsStyledFontSymbol(const TFont& Font, TPenMode Mode);
// Whether the pen or brush can be drawn with smooth edges: only what
// replaces the pixels below (copy mode, solid, no bitmap) can, since the
// partly covered pixels blend with what is there.
[[nodiscard]] bool DrawsSmoothPen(const TPen& Pen);
[[nodiscard]] bool DrawsSmoothBrush(const TBrush& Brush, TPenMode Mode);

// What the painter paths draw: the styles as written, smooth edges, or both.
struct TLook {
  bool Written = false;
  bool Smooth = false;
};
[[nodiscard]] TLook LookOf(const TPaintContext& Context);

// Draws the line string through the points with the canvas's pen as
// written (closed: back to the first point); smooth-edged when Smooth.
void StrokeWritten(TCanvas& Canvas, const TPoint* Points, int Count, bool Closed = false,
                   bool Smooth = false);
// Fills the region with the canvas's brush as written: the background
// first when one was written, then the pattern's foreground.
void FillWritten(TCanvas& Canvas, const TPolygonRegion& Region);
// The classic symbol Shape (31-67) centred on Centre in the font's colour
// at the font's size in points. Unknown codes draw as 32 (a square).
void DrawClassicSymbol(TCanvas& Canvas, TPoint Centre, int Shape, const TFont& Font,
                       bool Smooth = false);
// The marker character of a font symbol centred on Centre, with the font's
// written style bits (bold, border, shadow, halo) and rotation.
void DrawFontSymbol(TCanvas& Canvas, TPoint Centre, std::string_view Marker, const TFont& Font,
                    bool Smooth = false);

// The objects in the context's look, on its canvas set up with the object's
// pen, brush and font. Parts without a written style draw as they do in the
// plain look; what cannot be smooth (highlights, bitmap fills) stays exact.
void DrawWrittenPolyline(const TPaintContext& Context, const TParts& Parts);
void DrawWrittenRegion(const TPaintContext& Context, const TParts& Parts);
// A box as the canvas's Rectangle takes it, and a circle about Centre of
// Radius pixels, filled and outlined in the context's look.
void DrawWrittenBox(const TPaintContext& Context, int X1, int Y1, int X2, int Y2);
void DrawWrittenEllipse(const TPaintContext& Context, TPoint Centre, std::int64_t Radius);
// A point's marker, whose plain cell has its top-left corner at CellCorner.
void DrawWrittenMarker(const TPaintContext& Context, TPoint Centre, TPoint CellCorner, int Shape,
                       std::string_view Marker);

} // namespace MifStyles
