#include "Canvas.h"

#include "Bitmap.h"
#include "Errors.h"
#include "GlyphCache.h"
#include "Raster.h"
#include "Region.h"
#include "Text.h"

#include <QPainter>
#include <QPen>
#include <QPointF>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

// Fills and one-pixel lines are rasterised by the raster kernels straight
// into the pixels: Qt's raster operations also change the background of
// hatch brushes, and its one-pixel lines leave out the end that comes last in
// its own drawing order rather than the end the line goes to. The painter
// draws only what needs Qt's geometry: wide pens and long texts.

namespace {

constexpr int DotsPerMeter = 3780; // 96 dpi
// Qt is handed coordinates only within this distance of the origin, where its
// fixed-point arithmetic is safe; wider paths are clipped first.
constexpr double QtLimit = 1 << 22;
constexpr int MaxPenWidth = 1 << 14;

TColor ColorOfPixel(QRgb Pixel) { return RGB(qRed(Pixel), qGreen(Pixel), qBlue(Pixel)); }

bool Is32Bit(QImage::Format Format) {
  return Format == QImage::Format_RGB32 || Format == QImage::Format_ARGB32 ||
         Format == QImage::Format_ARGB32_Premultiplied;
}

// The pixels of a 32-bit image; the image must stay alive and unchanged while
// they are used.
TConstPixels PixelsOf(const QImage& Image) {
  return TConstPixels::Unchecked(reinterpret_cast<const std::uint32_t*>(Image.constBits()),
                                 Image.width(), Image.height(), Image.bytesPerLine() / 4);
}

// The pen modes for what the painter draws (wide pens).
QPainter::CompositionMode QtModeOf(TPenMode Mode) {
  switch (Mode) {
  case pmNop:
    return QPainter::CompositionMode_Destination;
  case pmNot:
    return QPainter::RasterOp_NotDestination;
  case pmNotCopy:
    return QPainter::RasterOp_NotSource;
  case pmMergePenNot:
    return QPainter::RasterOp_SourceOrNotDestination;
  case pmMaskPenNot:
    return QPainter::RasterOp_SourceAndNotDestination;
  case pmMergeNotPen:
    return QPainter::RasterOp_NotSourceOrDestination;
  case pmMaskNotPen:
    return QPainter::RasterOp_NotSourceAndDestination;
  case pmMerge:
    return QPainter::RasterOp_SourceOrDestination;
  case pmNotMerge:
    return QPainter::RasterOp_NotSourceAndNotDestination;
  case pmMask:
    return QPainter::RasterOp_SourceAndDestination;
  case pmNotMask:
    return QPainter::RasterOp_NotSourceOrNotDestination;
  case pmXor:
    return QPainter::RasterOp_SourceXorDestination;
  case pmNotXor:
    return QPainter::RasterOp_NotSourceXorDestination;
  default:
    return QPainter::CompositionMode_Source; // pmBlack, pmWhite, pmCopy
  }
}

// The hatch of a brush style as Qt draws it, tiled from the image origin.
const THatch& HatchOf(TBrushStyle Style) {
  static const std::array<THatch, 6> Hatches = [] {
    std::array<THatch, 6> Result{};
    const Qt::BrushStyle QtStyles[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                       Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    for (std::size_t Index = 0; Index < Result.size(); ++Index) {
      QImage Tile(8, 8, QImage::Format_RGB32);
      Tile.fill(Qt::white);
      {
        QPainter Painter(&Tile);
        Painter.fillRect(Tile.rect(), QBrush(Qt::black, QtStyles[Index]));
      }
      for (int Y = 0; Y < 8; ++Y)
        for (int X = 0; X < 8; ++X)
          if ((Tile.pixel(X, Y) & 0xFFFFFF) == 0) Result[Index][Y] |= 1u << X;
    }
    return Result;
  }();
  return Hatches[static_cast<std::size_t>(Style - bsHorizontal)];
}

// What a fill paints, resolved from the brush once per drawing call; holds
// on to the pattern's picture while the fill uses its pixels.
struct TBrushFill {
  QImage Pattern;
  TFill Fill;
};

// Asks the pattern bitmap for its picture, which finishes drawing on it: call
// before binding, in case the pattern is the canvas's own bitmap.
TBrushFill FillOf(const TBrush& Brush, TPenMode Mode) {
  TBrushFill Result;
  TFill& Fill = Result.Fill;
  Fill.Mode = Mode;
  if (Mode == pmNop) return Result;
  if (const TBitmap* Pattern = Brush.Bitmap(); Pattern != nullptr && !Pattern->Empty()) {
    Result.Pattern = Pattern->Image();
    if (!Result.Pattern.isNull()) {
      if (!Is32Bit(Result.Pattern.format()))
        Result.Pattern = Result.Pattern.convertToFormat(QImage::Format_RGB32);
      Fill.Pattern = PixelsOf(Result.Pattern);
      Fill.Kind = fkPattern;
      return Result;
    }
  }
  Fill.Color = PixelOfColor(Brush.Color());
  switch (Brush.Style()) {
  case bsSolid:
    Fill.Kind = fkSolid;
    break;
  case bsClear:
    Fill.Kind = fkNone;
    break;
  default:
    Fill.Kind = fkHatch;
    Fill.Hatch = HatchOf(Brush.Style());
    break;
  }
  return Result;
}

Qt::PenStyle QtStyleOf(TPenStyle Style) {
  switch (Style) {
  case psDash:
    return Qt::DashLine;
  case psDot:
    return Qt::DotLine;
  case psDashDot:
    return Qt::DashDotLine;
  case psDashDotDot:
    return Qt::DashDotDotLine;
  case psClear:
    return Qt::NoPen;
  default:
    return Qt::SolidLine;
  }
}

enum TOutline : std::uint8_t { olNone, olThin, olWide };

TOutline OutlineOf(const TPen& Pen) {
  if (Pen.Style() == psClear || Pen.Mode() == pmNop) return olNone;
  return Pen.Width() <= 1 ? olThin : olWide;
}

QPen QtPenOf(const TPen& Pen, bool Cosmetic, double Ratio) {
  const TColor Color = Pen.Mode() == pmBlack   ? clBlack
                       : Pen.Mode() == pmWhite ? clWhite
                                               : Pen.Color();
  QPen Result(QColor::fromRgb(PixelOfColor(Color)));
  Result.setStyle(QtStyleOf(Pen.Style()));
  const double Wide = std::min<double>(Pen.Width(), MaxPenWidth) * Ratio;
  Result.setWidth(Cosmetic ? 0 : std::clamp(static_cast<int>(std::lround(Wide)), 2, MaxPenWidth));
  Result.setCapStyle(Cosmetic ? Qt::FlatCap : Qt::RoundCap);
  Result.setJoinStyle(Qt::RoundJoin);
  return Result;
}

// Cuts A-B down to the part inside Box; false when nothing is left.
bool ClipSegment(QPointF& A, QPointF& B, const QRectF& Box) {
  double Enter = 0;
  double Leave = 1;
  const double DX = B.x() - A.x();
  const double DY = B.y() - A.y();
  const double P[] = {-DX, DX, -DY, DY};
  const double Q[] = {A.x() - Box.left(), Box.right() - A.x(), A.y() - Box.top(),
                      Box.bottom() - A.y()};
  for (int Side = 0; Side < 4; ++Side) {
    if (P[Side] == 0) {
      if (Q[Side] < 0) return false;
      continue;
    }
    const double T = Q[Side] / P[Side];
    if (P[Side] < 0)
      Enter = std::max(Enter, T);
    else
      Leave = std::min(Leave, T);
    if (Enter > Leave) return false;
  }
  const QPointF Start = A;
  A = Start + QPointF(DX, DY) * Enter;
  B = Start + QPointF(DX, DY) * Leave;
  return true;
}

// Strokes a wide path with the painter's pen. Parts far outside the image are
// cut off where the pen cannot reach the image any more.
void StrokeWide(QPainter& Painter, std::vector<QPointF> Path, bool Closed, int PenWidth, int Width,
                int Height) {
  const double Margin = PenWidth + 2.0;
  const QRectF Box(-Margin, -Margin, Width + 2 * Margin, Height + 2 * Margin);
  auto Inside = [&](const QPointF& Point) {
    return Point.x() >= Box.left() && Point.x() <= Box.right() && Point.y() >= Box.top() &&
           Point.y() <= Box.bottom();
  };
  const auto Outside = std::find_if_not(Path.begin(), Path.end(), Inside);
  if (Outside == Path.end()) {
    if (Closed)
      Painter.drawPolygon(Path.data(), static_cast<int>(Path.size()));
    else
      Painter.drawPolyline(Path.data(), static_cast<int>(Path.size()));
    return;
  }
  if (Closed) {
    // Starting at a point outside puts the closing join outside as well.
    std::rotate(Path.begin(), Outside, Path.end());
    Path.push_back(Path.front());
  }
  std::vector<QPointF> Run;
  auto Flush = [&] {
    if (Run.size() > 1) Painter.drawPolyline(Run.data(), static_cast<int>(Run.size()));
    Run.clear();
  };
  for (std::size_t Index = 0; Index + 1 < Path.size(); ++Index) {
    QPointF A = Path[Index];
    QPointF B = Path[Index + 1];
    if (!ClipSegment(A, B, Box)) {
      Flush();
      continue;
    }
    if (Run.empty() || Run.back() != A) {
      Flush();
      Run.push_back(A);
    }
    Run.push_back(B);
    if (B != Path[Index + 1]) Flush();
  }
  Flush();
}

std::vector<QPointF> CentresOf(const TPoint* Points, int Count) {
  std::vector<QPointF> Result;
  Result.reserve(static_cast<std::size_t>(Count));
  for (int Index = 0; Index < Count; ++Index)
    Result.emplace_back(Points[Index].x + 0.5, Points[Index].y + 0.5);
  return Result;
}

} // namespace

// The painter and the state applied to it; the faces of the canvas's fonts.
struct TCanvas::TQt {
  QImage View; // over the bound pixels
  std::unique_ptr<QPainter> Painter;
  QPen Pen;
  QPainter::CompositionMode Mode = QPainter::CompositionMode_SourceOver;
  bool StateKnown = false;
  TFont PainterFont;
  bool PainterFontKnown = false;
  TGlyphCache Glyphs;

  void Use(const QPen& Value, QPainter::CompositionMode ModeValue) {
    if (!StateKnown || Mode != ModeValue) Painter->setCompositionMode(ModeValue);
    if (!StateKnown || Pen != Value) Painter->setPen(Value);
    Pen = Value;
    Mode = ModeValue;
    StateKnown = true;
  }
};

TCanvas::TCanvas(QImage* Image) : FImage(Image), FQt(std::make_unique<TQt>()) {
  if (Image == nullptr) throw Exception("TCanvas: no image to draw on");
}

TCanvas::~TCanvas() { Release(); }

bool TCanvas::Bind() {
  if (FBits != nullptr) {
    if (FImage->constBits() == FKeep.constBits() && FImage->width() == FBoundWidth &&
        FImage->height() == FBoundHeight && FImage->bytesPerLine() == FStride &&
        FImage->format() == FKeep.format())
      return true;
    Release(); // the owner replaced or detached the image
  }
  if (FImage->isNull()) return false;
  if (!Is32Bit(FImage->format())) *FImage = FImage->convertToFormat(QImage::Format_RGB32);
  FBits = FImage->bits(); // detaches from anyone else holding these pixels
  FKeep = *FImage;
  FStride = FImage->bytesPerLine();
  FBoundWidth = FImage->width();
  FBoundHeight = FImage->height();
  return true;
}

void TCanvas::Release() {
  if (FQt->Painter) {
    FQt->Painter->end();
    FQt->Painter.reset();
  }
  FQt->View = QImage();
  FQt->StateKnown = false;
  FQt->PainterFontKnown = false;
  FKeep = QImage();
  FBits = nullptr;
  FStride = 0;
  FBoundWidth = 0;
  FBoundHeight = 0;
}

QPainter* TCanvas::Painter() {
  if (!Bind()) return nullptr;
  if (!FQt->Painter) {
    FQt->View = QImage(FBits, FBoundWidth, FBoundHeight, FStride, FKeep.format());
    FQt->View.setDotsPerMeterX(DotsPerMeter);
    FQt->View.setDotsPerMeterY(DotsPerMeter);
    auto Painter = std::make_unique<QPainter>();
    if (!Painter->begin(&FQt->View)) {
      FQt->View = QImage();
      return nullptr;
    }
    Painter->setRenderHint(QPainter::Antialiasing, false);
    Painter->setRenderHint(QPainter::TextAntialiasing, false);
    Painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    Painter->setBrush(Qt::NoBrush);
    FQt->Painter = std::move(Painter);
    FQt->StateKnown = false;
    FQt->PainterFontKnown = false;
  }
  return FQt->Painter.get();
}

void TCanvas::Changed() {
  if (FOnChange) FOnChange();
}

TPixels TCanvas::Pixels() const {
  return TPixels::Unchecked(reinterpret_cast<std::uint32_t*>(FBits), FBoundWidth, FBoundHeight,
                            FStride / 4);
}

TFontFace& TCanvas::Face() { return FQt->Glyphs.Face(FFont, FPixelRatio); }

double ValidPixelRatio(double Ratio) {
  return std::isfinite(Ratio) && Ratio >= 1.0 / 64 ? Ratio : 1;
}

void TCanvas::SetPixelRatio(double Value) {
  const double Ratio = ValidPixelRatio(Value);
  if (Ratio == FPixelRatio) return;
  FPixelRatio = Ratio;
  FQt->PainterFontKnown = false; // the painter's font was made for the old ratio
}

int TCanvas::ThinThickness() const {
  return std::max(1, static_cast<int>(std::lround(FPixelRatio)));
}

int DeviceLength(int Logical, double Ratio) {
  // A hair below the product, so that 101 x 1.5 needs 152 pixels while
  // 100 x 1.1 still needs 110 despite the product's rounding error.
  const double Device = std::ceil(static_cast<double>(Logical) * Ratio - 1e-9);
  return static_cast<int>(std::clamp<double>(Device, INT32_MIN, INT32_MAX));
}

int DevicePosition(int Logical, double Ratio) {
  const double Device = std::nearbyint(static_cast<double>(Logical) * Ratio);
  return static_cast<int>(std::clamp<double>(Device, INT32_MIN, INT32_MAX));
}

void TCanvas::StrokeOutline(const TPoint* Points, int Count, bool Closed) {
  switch (OutlineOf(FPen)) {
  case olNone:
    break;
  case olThin:
    if (Bind())
      ThinPath(Pixels(), Points, Count, Closed,
               {PixelOfColor(FPen.Color()), FPen.Mode(), FPen.Style(), ThinThickness()});
    break;
  case olWide:
    if (QPainter* Painter = this->Painter()) {
      const QPen Wide = QtPenOf(FPen, false, FPixelRatio);
      FQt->Use(Wide, QtModeOf(FPen.Mode()));
      StrokeWide(*Painter, CentresOf(Points, Count), Closed, Wide.width(), FBoundWidth,
                 FBoundHeight);
    }
    break;
  }
}

void TCanvas::LineTo(int X, int Y) {
  const TPoint Points[] = {FPenPos, {X, Y}};
  if (Points[0] != Points[1]) StrokeOutline(Points, 2, false);
  FPenPos = {X, Y};
  Changed();
}

void TCanvas::Polyline(const TPoint* Points, int Count) {
  if (Points != nullptr && Count > 1) StrokeOutline(Points, Count, false);
  Changed();
}

void TCanvas::Polygon(const TPoint* Points, int Count) {
  if (Points != nullptr && Count > 0) {
    const TBrushFill Brush = FillOf(FBrush, FPen.Mode());
    if (Count >= 3 && Brush.Fill.Kind != fkNone && Bind())
      FillRegion(Pixels(), TPolygonRegion(Points, Count, pfAlternate), Brush.Fill);
    StrokeOutline(Points, Count, true);
  }
  Changed();
}

// Puts swapped corners of a box in order; false when the box holds no pixel.
static bool OrderBox(int& X1, int& Y1, int& X2, int& Y2) {
  if (X2 < X1) std::swap(X1, X2);
  if (Y2 < Y1) std::swap(Y1, Y2);
  return X1 != X2 && Y1 != Y2;
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  if (!OrderBox(X1, Y1, X2, Y2)) {
    Changed();
    return;
  }
  const TBrushFill Brush = FillOf(FBrush, FPen.Mode());
  const TOutline Outline = OutlineOf(FPen);
  const bool Bands = Outline == olThin && ThinThickness() > 1 &&
                     (FPen.Style() == psSolid || FPen.Style() == psInsideFrame);
  if (Bind()) {
    const std::int64_t Inset = Outline == olNone ? 0 : Bands ? ThinThickness() : 1;
    FillBox(Pixels(), std::int64_t{X1} + Inset, std::int64_t{Y1} + Inset, std::int64_t{X2} - Inset,
            std::int64_t{Y2} - Inset, Brush.Fill);
  }
  if (Bands) {
    BoxOutlineBands(X1, Y1, X2, Y2, ThinThickness());
  } else if (Outline != olNone) {
    // The outline runs through the centres of the box's outer pixels; a box
    // one pixel thin is a single line that must not go back over itself.
    if (std::int64_t{X2} - X1 == 1) {
      const TPoint Line[] = {{X1, Y1}, {X1, Y2}};
      StrokeOutline(Line, 2, false);
    } else if (std::int64_t{Y2} - Y1 == 1) {
      const TPoint Line[] = {{X1, Y1}, {X2, Y1}};
      StrokeOutline(Line, 2, false);
    } else {
      const TPoint Corners[] = {{X1, Y1}, {X2 - 1, Y1}, {X2 - 1, Y2 - 1}, {X1, Y2 - 1}};
      StrokeOutline(Corners, 4, true);
    }
  }
  Changed();
}

void TCanvas::BoxOutlineBands(int X1, int Y1, int X2, int Y2, int Thickness) {
  if (!Bind()) return;
  const TFill Pen = TFill::Solid(PixelOfColor(FPen.Color()), FPen.Mode());
  const std::int64_t Left = X1, Top = Y1, Right = X2, Bottom = Y2;
  // Bands of a box thinner than two of them meet in the middle.
  const std::int64_t Across = std::min<std::int64_t>(Thickness, (Bottom - Top + 1) / 2);
  const std::int64_t Along = std::min<std::int64_t>(Thickness, (Right - Left + 1) / 2);
  FillBox(Pixels(), Left, Top, Right, Top + Across, Pen);
  FillBox(Pixels(), Left, std::max(Top + Across, Bottom - Across), Right, Bottom, Pen);
  FillBox(Pixels(), Left, Top + Across, Left + Along, Bottom - Across, Pen);
  FillBox(Pixels(), std::max(Left + Along, Right - Along), Top + Across, Right, Bottom - Across,
          Pen);
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
  if (!OrderBox(X1, Y1, X2, Y2)) {
    Changed();
    return;
  }
  const TBrushFill Brush = FillOf(FBrush, FPen.Mode());
  TOutline Outline = OutlineOf(FPen);
  const bool InQtRange = std::abs(double(X1)) < QtLimit && std::abs(double(X2)) < QtLimit &&
                         std::abs(double(Y1)) < QtLimit && std::abs(double(Y2)) < QtLimit;
  // Qt draws wide and dashed outlines; one reaching beyond what it can take
  // is drawn with a one-pixel pen.
  const bool QtOutline = Outline == olWide || (Outline == olThin && FPen.Style() != psSolid &&
                                               FPen.Style() != psInsideFrame);
  const bool OwnOutline = Outline != olNone && (!QtOutline || !InQtRange);
  if (Bind()) {
    const TFill PenFill = TFill::Solid(PixelOfColor(FPen.Color()), FPen.Mode());
    FillEllipse(Pixels(), X1, Y1, X2, Y2, Brush.Fill, OwnOutline ? &PenFill : nullptr,
                Outline == olThin ? ThinThickness() : 1);
  }
  if (QtOutline && !OwnOutline)
    if (QPainter* Painter = this->Painter()) {
      FQt->Use(QtPenOf(FPen, Outline == olThin, FPixelRatio), QtModeOf(FPen.Mode()));
      Painter->drawEllipse(QRectF(X1 + 0.5, Y1 + 0.5, double(X2) - X1 - 1, double(Y2) - Y1 - 1));
    }
  Changed();
}

void TCanvas::FillRect(const TRect& Rect) {
  const TBrushFill Brush = FillOf(FBrush, pmCopy);
  if (Bind()) FillBox(Pixels(), Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, Brush.Fill);
  Changed();
}

void TCanvas::PaintRegion(const TPolygonRegion& Region) {
  const TBrushFill Brush = FillOf(FBrush, FPen.Mode());
  if (Region.Valid() && Brush.Fill.Kind != fkNone && Bind())
    FillRegion(Pixels(), Region, Brush.Fill);
  Changed();
}

// Text is drawn over what is there whatever the pen mode, as the framework
// draws it; narrow glyphs (map markers) write their inked pixels only.
// A text's background box in a solid brush, under its glyphs.
void TCanvas::FillTextBox(int X, int Y, std::int64_t Right, std::int64_t Bottom) {
  if (FBrush.Style() == bsSolid && Bind())
    FillBox(Pixels(), X, Y, Right, Bottom, TFill::Solid(PixelOfColor(FBrush.Color()), pmCopy));
}

// The pen goes on at the end of the text.
void TCanvas::PenAfterText(std::int64_t Right, int Y) {
  FPenPos = {static_cast<std::int32_t>(std::clamp<std::int64_t>(Right, INT32_MIN, INT32_MAX)), Y};
}

void TCanvas::PaintRun(int X, int Y, const TGlyphRun& Run, int Height) {
  const std::int64_t Right = std::int64_t{X} + Run.Advance;
  FillTextBox(X, Y, Right, std::int64_t{Y} + Height);
  const bool Inked = !Run.InkRows.empty() || !Run.Mask.isNull();
  if (Inked && Bind()) {
    const std::int64_t Left = std::int64_t{X} + Run.Left;
    const std::int64_t Top = std::int64_t{Y} + Run.Top;
    const std::uint32_t Color = PixelOfColor(FFont.Color());
    if (Run.InkRows.empty())
      PaintMask(Pixels(), Run.MaskPixels(), Left, Top, Color);
    else
      PaintInkRows(Pixels(), Run.InkRows.data(), static_cast<int>(Run.InkRows.size()), Left, Top,
                   Color);
  }
  PenAfterText(Right, Y);
}

// Short texts (map markers, labels) are drawn from the face's cache of glyph
// pixels; longer ones go through the painter.
void TCanvas::TextOut(int X, int Y, std::string_view Text) {
  TFontFace& Face = this->Face();
  // A marker of one byte costs no text conversion.
  const bool Marker = Text.size() == 1;
  const QString Shown = Marker ? QString() : DisplayText(Text);
  if (Marker || TFontFace::Caches(Shown)) {
    PaintRun(X, Y, Marker ? Face.ByteRun(Text[0]) : Face.Run(Shown), Face.Height);
    Changed();
    return;
  }
  const std::int64_t Right = std::int64_t{X} + Face.Metrics.horizontalAdvance(Shown);
  const std::int64_t Bottom = std::int64_t{Y} + Face.Height;
  FillTextBox(X, Y, Right, Bottom);
  const bool Visible = Right > 0 && Bottom > 0 && X < Width() && Y < Height() &&
                       std::abs(double(X)) < QtLimit && std::abs(double(Y)) < QtLimit;
  if (!Shown.isEmpty() && Visible)
    if (QPainter* Painter = this->Painter()) {
      FQt->Use(QPen(QColor::fromRgb(PixelOfColor(FFont.Color()))),
               QPainter::CompositionMode_SourceOver);
      if (!FQt->PainterFontKnown || !(FQt->PainterFont == FFont)) {
        Painter->setFont(Face.Font);
        FQt->PainterFont = FFont;
        FQt->PainterFontKnown = true;
      }
      Painter->drawText(QPoint(X, Y + Face.Ascent), Shown);
    }
  PenAfterText(Right, Y);
  Changed();
}

TCanvas::TMarkerGlyph TCanvas::MarkerGlyph(char Marker) {
  TFontFace& Face = this->Face();
  const TGlyphRun& Run = Face.ByteRun(Marker);
  return {&Run, Run.Advance, Face.Height};
}

void TCanvas::MarkerOut(int X, int Y, const TMarkerGlyph& Glyph) {
  PaintRun(X, Y, *Glyph.Run, Glyph.Height);
  Changed();
}

int TCanvas::TextWidth(std::string_view Text) {
  return Text.size() == 1 ? Face().ByteRun(Text[0]).Advance : Face().Advance(DisplayText(Text));
}

int TCanvas::TextHeight(std::string_view /*Text*/) { return Face().Height; }

void TCanvas::Draw(int X, int Y, const TBitmap& Bitmap) {
  // Taking the picture finishes drawing on the bitmap, this canvas included
  // when it is the bitmap's own; binding afterwards then detaches the pixels
  // drawn on from the copy read.
  QImage Source = Bitmap.Image();
  const bool Transparent = Bitmap.Transparent();
  // Asked before binding: the transparent colour may come from the picture.
  const std::uint32_t Key = PixelOfColor(Transparent ? Bitmap.TransparentColor() : clBlack);
  if (!Source.isNull() && Bind()) {
    if (!Is32Bit(Source.format())) Source = Source.convertToFormat(QImage::Format_RGB32);
    if (Transparent)
      CopyPixelsExcept(Pixels(), PixelsOf(Source), X, Y, Key);
    else
      CopyPixels(Pixels(), PixelsOf(Source), X, Y, Source.format() == QImage::Format_RGB32);
  }
  Changed();
}

void TCanvas::CopyRect(const TRect& DestRect, TCanvas& Source, const TRect& SourceRect) {
  // A shallow copy: when Source is this canvas, binding detaches the pixels
  // written from the pixels read.
  QImage From = Source.Image();
  auto Empty = [](const TRect& Box) { return Box.Left == Box.Right || Box.Top == Box.Bottom; };
  if (!From.isNull() && !Empty(DestRect) && !Empty(SourceRect) && Bind()) {
    if (!Is32Bit(From.format())) From = From.convertToFormat(QImage::Format_RGB32);
    ScalePixels(Pixels(), DestRect, PixelsOf(From), SourceRect);
  }
  Changed();
}

TColor TCanvas::Pixel(int X, int Y) {
  Release();
  if (X < 0 || Y < 0 || X >= FImage->width() || Y >= FImage->height()) return clNone;
  return ColorOfPixel(FImage->pixel(X, Y));
}

void TCanvas::SetPixel(int X, int Y, TColor Color) {
  if (Bind() && X >= 0 && Y >= 0 && X < FBoundWidth && Y < FBoundHeight)
    Pixels().Row(Y)[X] = PixelOfColor(Color);
  Changed();
}

int TCanvas::Width() const { return FImage->width(); }

int TCanvas::Height() const { return FImage->height(); }

QImage& TCanvas::Image() {
  Release();
  return *FImage;
}
