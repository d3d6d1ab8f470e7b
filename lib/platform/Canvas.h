#pragma once
// The framework's canvas: drawing on a QImage with the framework's pen, brush
// and font, without antialiasing. Pen modes map to raster operations (copy,
// exclusive-or, not-xor) and apply to lines and fills alike, so drawing a
// shape twice in an exclusive-or mode restores the pixels exactly.
//
// Coordinates are pixels; rectangles take (X1, Y1, X2, Y2) with the right and
// bottom edge exclusive, like the framework. A canvas keeps one painter open
// on its image between drawing calls; Release closes it (the bitmap does that
// before anyone reads or resizes the picture).
//
// A canvas may draw for a window shown at a device pixel ratio other than 1
// (a high-density screen): its image then holds the window's device pixels,
// and coordinates are those pixels, while pen widths and font sizes keep
// their meaning at the window's own scale (a one-pixel pen draws as thick as
// one window pixel, rounded to whole device pixels; a 10-point font is as
// tall as at ratio 1). At ratio 1 every pixel is as without a ratio.
//
// Whoever owns the image should take it through Image() (or call Release)
// before changing or replacing it. A canvas that finds its image changed
// behind its back draws on the new pixels from its next call on; it never
// keeps painting on pixels its image no longer holds.

#include "Graphics.h"
#include "Types.h"

#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TBitmap;
template <class TElement>
class TBufferView;
struct TFontFace;
struct TGlyphRun;
class TPolygonRegion;
class QPainter;

class TCanvas {
public:
  // Image is not owned and must outlive the canvas (or be released first).
  // Images that are not 32 bits a pixel are converted to Format_RGB32 when
  // first drawn on. Raises Exception when Image is null.
  explicit TCanvas(QImage* Image);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  [[nodiscard]] TPen& Pen() { return FPen; }
  [[nodiscard]] TBrush& Brush() { return FBrush; }
  [[nodiscard]] TFont& Font() { return FFont; }
  void SetPen(const TPen& Value) { FPen = Value; }
  void SetBrush(const TBrush& Value) { FBrush = Value; }
  void SetFont(const TFont& Value) { FFont = Value; }

  [[nodiscard]] TPoint PenPos() const { return FPenPos; }
  void MoveTo(int X, int Y) { FPenPos = {X, Y}; }
  // A line from the pen position to (X, Y), without its last pixel.
  void LineTo(int X, int Y);
  // Connected lines through the points, not closed; the last point itself is
  // not drawn, so polylines joined end to start draw every pixel once.
  void Polyline(const TPoint* Points, int Count);
  // Filled with the brush (alternate rule), outlined with the pen, closed.
  void Polygon(const TPoint* Points, int Count);
  // The outline covers X1..X2-1 x Y1..Y2-1 and the brush fills inside it
  // (all of it when the pen is clear); swapped corners are put in order.
  void Rectangle(int X1, int Y1, int X2, int Y2);
  // Inscribed in the box Rectangle would draw.
  void Ellipse(int X1, int Y1, int X2, int Y2);
  // Fills with the brush only, in copy mode.
  void FillRect(const TRect& Rect);
  // Fills the region with the brush in the current pen mode.
  void PaintRegion(const TPolygonRegion& Region);

  // Text with its top-left corner at (X, Y): the brush colour behind it when
  // the brush style is solid, nothing behind it when it is clear. Byte text
  // is shown as DisplayText shows it. The pen position moves to the end of
  // the text.
  void TextOut(int X, int Y, std::string_view Text);
  [[nodiscard]] int TextWidth(std::string_view Text);
  [[nodiscard]] int TextHeight(std::string_view Text);

  // A text of one byte (a map marker) in the current font, looked up once
  // for both its cell and its drawing: Width and Height are what TextWidth
  // and TextHeight answer for it.
  struct TMarkerGlyph {
    const TGlyphRun* Run = nullptr; // owned by the canvas's glyph cache
    int Width = 0;
    int Height = 0;
  };
  [[nodiscard]] TMarkerGlyph MarkerGlyph(char Marker);
  // TextOut(X, Y, the marker) for a glyph taken while the current font was
  // set: the font must not change in between.
  void MarkerOut(int X, int Y, const TMarkerGlyph& Glyph);

  // Draws Bitmap with its top-left corner at (X, Y), leaving out its
  // transparent colour when it is transparent.
  void Draw(int X, int Y, const TBitmap& Bitmap);
  // Copies SourceRect of Source onto DestRect of this canvas, scaled when the
  // sizes differ (nearest pixel; opposite orientations mirror). Source may be
  // this canvas.
  void CopyRect(const TRect& DestRect, TCanvas& Source, const TRect& SourceRect);

  // clNone outside the image.
  [[nodiscard]] TColor Pixel(int X, int Y);
  void SetPixel(int X, int Y, TColor Color);

  [[nodiscard]] int Width() const;
  [[nodiscard]] int Height() const;
  // Device pixels per window pixel (1 by default); see the top of this file.
  [[nodiscard]] double PixelRatio() const { return FPixelRatio; }
  // Ratios that are not finite or below 1/64 count as 1.
  void SetPixelRatio(double Value);
  // The image drawn on, with every pending drawing finished.
  [[nodiscard]] QImage& Image();

  // Ends the open painter; the next drawing call opens a new one.
  void Release();
  // Called after every drawing call (a window's canvas asks to be presented).
  void SetOnChange(std::function<void()> Handler) { FOnChange = std::move(Handler); }

private:
  struct TQt;

  bool Bind();
  // The bound pixels for the raster kernels; call after Bind.
  [[nodiscard]] TBufferView<std::uint32_t> Pixels() const;
  QPainter* Painter();
  // How many device pixels thick a pen of at most one pixel draws.
  [[nodiscard]] int ThinThickness() const;
  // Draws the outline of a box with a thin solid pen thicker than one pixel
  // as four bands inside the box that never overlap (so an exclusive-or
  // mode drawn twice restores every pixel).
  void BoxOutlineBands(int X1, int Y1, int X2, int Y2, int Thickness);
  // Draws the pen's lines through the points (closed: back to the first).
  void StrokeOutline(const TPoint* Points, int Count, bool Closed);
  [[nodiscard]] TFontFace& Face();
  // Draws a cached run of glyphs as TextOut does, Height pixels high.
  void PaintRun(int X, int Y, const TGlyphRun& Run, int Height);
  void FillTextBox(int X, int Y, std::int64_t Right, std::int64_t Bottom);
  void PenAfterText(std::int64_t Right, int Y);
  void Changed();

  QImage* FImage; // not owned
  // While bound, FKeep holds on to the image's pixels and the painter draws on
  // a second image over the same pixels: if the owner replaces or detaches
  // its image, the painter still draws on live memory, and the next call
  // notices and binds afresh.
  QImage FKeep;
  unsigned char* FBits = nullptr; // FKeep's pixels while bound
  qsizetype FStride = 0;
  int FBoundWidth = 0;
  int FBoundHeight = 0;
  std::unique_ptr<TQt> FQt; // the painter, the state applied to it, the glyph cache

  TPen FPen;
  TBrush FBrush;
  TFont FFont;
  TPoint FPenPos;
  std::function<void()> FOnChange;
  double FPixelRatio = 1;
};

// Ratio if it can be drawn at (finite, at least 1/64), else 1.
[[nodiscard]] double ValidPixelRatio(double Ratio);

// The device pixels an image needs to cover Logical window pixels at Ratio
// (rounded up, so the last window pixel is covered whole).
[[nodiscard]] int DeviceLength(int Logical, double Ratio);
// The device position of a window position at Ratio, rounded to the nearest
// device pixel (halves to even, as the view rounds map positions).
[[nodiscard]] int DevicePosition(int Logical, double Ratio);
