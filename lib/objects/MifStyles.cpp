/*
 * Draws map lines, regions, boxes, circles and point markers in their written pen patterns, fill
 * patterns and symbol styles, and optionally smooth, on a TCanvas's image. Each public drawing
 * routine reads the look (written styles, antialiasing) from the paint context and checks the
 * canvas's current pen, brush and font with the Draws* predicates. It then either hands the shape
 * to the canvas's own exact drawing or paints it with a QPainter opened on the canvas image
 * through TImagePainter. Fill patterns become 8 x 8 bit masks that are tiled as brushes, and
 * dashed pens take their runs from a fixed table. Region drawing converts all rings into the
 * context's shared Pixels buffer first and indexes the rings by their start offsets.
 */
#include "MifStyles.h"

#include "Canvas.h"
#include "MapPoints.h"
#include "PaintContext.h"
#include "Region.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace MifStyles {

namespace {

// Written pen patterns 3 to 25 are the dashed ones. DrawnPenPattern sends every other value except
// 1 to the solid pattern 2.
constexpr int FirstDashed = 3;
constexpr int LastDashed = 25;
constexpr int LastPenPattern = 118;
constexpr int MaxPenWidth = 2047;
constexpr int MaxPenPixels = 256; // wider pens draw this wide

// Runs of the dashed patterns 3-25 at width 1.
const std::vector<int>& WrittenRuns(int Pattern) {
  // Indexed by Pattern - FirstDashed, so there are 23 entries for patterns 3 to 25; for example,
  // pattern 5 reads index 2, {3, 1}. Entries alternate dash and gap lengths, starting with a dash.
  // LinePen hands them to QPen, which measures them in pen widths, so dashes grow with the line.
  static const std::vector<int> Runs[LastDashed - FirstDashed + 1] = {{1, 1},
                                                                      {2, 1},
                                                                      {3, 1},
                                                                      {6, 1},
                                                                      {12, 2},
                                                                      {24, 4},
                                                                      {4, 3},
                                                                      {1, 4},
                                                                      {4, 6},
                                                                      {6, 4},
                                                                      {12, 12},
                                                                      {8, 2, 1, 2},
                                                                      {12, 1, 1, 1},
                                                                      {12, 1, 3, 1},
                                                                      {24, 6, 4, 6},
                                                                      {24, 3, 3, 3, 3, 3},
                                                                      {24, 3, 3, 3, 3, 3, 3, 3},
                                                                      {6, 3, 1, 3, 1, 3},
                                                                      {12, 2, 1, 2, 1, 2},
                                                                      {12, 2, 1, 2, 1, 2, 1, 2},
                                                                      {4, 1, 1, 1},
                                                                      {4, 1, 1, 1, 1},
                                                                      {4, 1, 1, 1, 2, 1, 1, 1}};
  // There is no bounds check, so callers must pass 3 to 25. DashRuns ensures this by going through
  // DrawnPenPattern first.
  return Runs[Pattern - FirstDashed];
}

// The channels come from the value ColorToRGB returns. The QColor is always opaque.
QColor QtColor(TColor Color) {
  const TColor RGBValue = ColorToRGB(Color);
  return QColor(GetRValue(RGBValue), GetGValue(RGBValue), GetBValue(RGBValue));
}

// dotsPerMeterX times 0.0254 gives dots per inch; for example, 3780 dots a metre gives about 96
// dpi. An image with no stored resolution falls back to ScreenDpi.
double DpiOf(const QImage& Image) {
  return Image.dotsPerMeterX() > 0 ? Image.dotsPerMeterX() * 0.0254 : ScreenDpi;
}

// Sizes in points on the canvas's device pixels: a canvas for a window at a
// pixel ratio has that many more pixels an inch.
double DeviceDpiOf(TCanvas& Canvas) { return DpiOf(Canvas.Image()) * Canvas.PixelRatio(); }

// A width in window pixels as the painter draws it on the canvas's pixels
// (the canvas's own pens scale by themselves).
int DevicePenWidth(const TCanvas& Canvas, int Width) {
  // The width is rounded after scaling and never drops below 1. For example, width 3 at pixel
  // ratio 1.5 gives lround(4.5) = 5, and width 0 gives 1.
  return std::max(1, static_cast<int>(std::lround(Width * Canvas.PixelRatio())));
}

// A painter on the canvas's image, exact unless Smooth (antialiased); the
// canvas is told of the change when it ends.
class TImagePainter {
public:
  // The painter begins on the canvas image here. Smooth switches both shape and text antialiasing,
  // so exact drawing stays pixel for pixel.
  explicit TImagePainter(TCanvas& Canvas, bool Smooth = false)
      : FCanvas(Canvas), FPainter(&Canvas.Image()) {
    FPainter.setRenderHint(QPainter::Antialiasing, Smooth);
    FPainter.setRenderHint(QPainter::TextAntialiasing, Smooth);
  }
  // The painter must end before the canvas is told, so the image is complete when a window canvas
  // presents it.
  ~TImagePainter() {
    FPainter.end();
    FCanvas.Polyline(nullptr, 0); // draws nothing; presents a window's canvas
  }
  // Copying is deleted because each object holds a painter that is active on the image until
  // destruction.
  TImagePainter(const TImagePainter&) = delete;
  TImagePainter& operator=(const TImagePainter&) = delete;
  QPainter& operator*() { return FPainter; }
  QPainter* operator->() { return &FPainter; }

private:
  TCanvas& FCanvas;
  QPainter FPainter;
};

// Aliased painting puts a position's pixel right of and below it, so the
// positions themselves are the pixels.
std::vector<QPoint> PositionsOf(const TPoint* Points, int Count, bool Closed) {
  // One extra slot is reserved for the closing position.
  std::vector<QPoint> Result;
  Result.reserve(static_cast<std::size_t>(Count) + 1);
  for (int Index = 0; Index < Count; ++Index) Result.emplace_back(Points[Index].x, Points[Index].y);
  // A closed string repeats its first position at the end. With no points, nothing is added.
  if (Closed && Count > 0) Result.push_back(Result.front());
  return Result;
}

// Smooth lines run through the centres of the pixels an exact line covers.
QPolygonF CentresOf(const TPoint* Points, int Count) {
  // For example, position (3, 4) becomes (3.5, 4.5). The polygon is not closed here; callers close
  // it with drawPolygon.
  QPolygonF Result;
  Result.reserve(Count);
  for (int Index = 0; Index < Count; ++Index)
    Result << QPointF(Points[Index].x + 0.5, Points[Index].y + 0.5);
  return Result;
}

// A ring of at least three positions added to an area; positions are the
// pixels' corners, so that a smooth fill covers what an exact one does.
void AddRing(QPainterPath& Area, const TPoint* Points, int Count) {
  // Fewer than three positions enclose nothing, so the ring is skipped and the area is left
  // unchanged.
  if (Count < 3) return;
  QPolygonF Ring;
  Ring.reserve(Count);
  for (int Index = 0; Index < Count; ++Index) Ring << QPointF(Points[Index].x, Points[Index].y);
  Area.addPolygon(Ring);
  // Each ring becomes its own subpath. Under QPainterPath's default even-odd rule, overlapping
  // rings cancel, as the exclusive-or of exact rings does.
  Area.closeSubpath();
}

// A pen for the painter: solid lines take round ends when smooth, dashes
// keep flat ones so that their runs keep their lengths.
QPen LinePen(const QColor& Color, int Width, int Pattern, bool Smooth) {
  // Patterns below 3 are solid here. Callers filter out pattern 1 before reaching this point.
  if (Pattern < FirstDashed)
    return QPen(Color, Width, Qt::SolidLine, Smooth ? Qt::RoundCap : Qt::FlatCap, Qt::RoundJoin);
  // DashRuns always returns an even count, which QPen's custom dash pattern needs to alternate
  // dash and gap.
  const std::vector<int> Runs = DashRuns(Pattern);
  QPen Pen(Color, Width, Qt::CustomDashLine, Qt::FlatCap, Qt::RoundJoin);
  Pen.setDashPattern(QList<qreal>(Runs.begin(), Runs.end()));
  return Pen;
}

// Written widths 11 and up are in points and depend on resolution. Lower widths are pixels (1 to
// 7) or 1, so any dpi would do.
int WrittenWidth(TCanvas& Canvas, const TPen& Written) {
  // Point widths need the image's resolution; pixel widths do not.
  return Written.MifWidth() >= 11 ? PenPixels(Written.MifWidth(), DpiOf(Canvas.Image()))
                                  : PenPixels(Written.MifWidth(), ScreenDpi);
}

// The canvas's pen for smooth shapes: as written when Written and the pen
// has a written style; none when it draws nothing.
std::optional<QPen> SmoothPenOf(TCanvas& Canvas, bool Written) {
  // This is a reference to the canvas's pen, so it reads the pen the canvas holds at the moment of
  // the call.
  const TPen& Pen = Canvas.Pen();
  if (Written && DrawsWrittenPen(Pen)) {
    const int Pattern = DrawnPenPattern(Pen.MifPattern());
    // Pattern 1 draws no line, so no pen is returned and callers skip the outline.
    if (Pattern == 1) return std::nullopt;
    return LinePen(QtColor(Pen.Color()), DevicePenWidth(Canvas, WrittenWidth(Canvas, Pen)), Pattern,
                   true);
  }
  // Otherwise the canvas's own pen decides: the width is at least 1, pattern 2 gives a solid line,
  // and round caps apply because it is smooth.
  if (!DrawsSmoothPen(Pen)) return std::nullopt;
  return LinePen(QtColor(Pen.Color()), DevicePenWidth(Canvas, std::max(1, Pen.Width())), 2, true);
}

// The line string drawn by a painter: exact through the pixels at the
// positions, or smooth through their centres.
void PaintLine(TCanvas& Canvas, const TPoint* Points, int Count, bool Closed, const QPen& Pen,
               bool Smooth) {
  // The painter lives until the end of this function; its destructor ends painting and presents
  // the canvas.
  TImagePainter Painter(Canvas, Smooth);
  Painter->setPen(Pen);
  Painter->setBrush(Qt::NoBrush);
  // The exact path draws integer positions, duplicating the first one when closed, so the line
  // covers the same pixels the canvas would.
  if (!Smooth) {
    const std::vector<QPoint> Positions = PositionsOf(Points, Count, Closed);
    Painter->drawPolyline(Positions.data(), static_cast<int>(Positions.size()));
    return;
  }
  // A closed smooth line uses drawPolygon, so the first point gets a join rather than two caps.
  const QPolygonF Centres = CentresOf(Points, Count);
  if (Closed)
    Painter->drawPolygon(Centres);
  else
    Painter->drawPolyline(Centres);
}

// --- Fill masks -------------------------------------------------------------

enum THatchDirection : std::uint8_t {
  // The order matters. FillMask casts MifPattern - 3 to a direction for patterns 3 to 8, and
  // (MifPattern - 20) / 8 for patterns 20 to 67.
  hdHorizontal,
  hdVertical,
  hdFalling,
  hdRising,
  hdCross,
  hdDiagCross
};

// A lattice of lines: Thickness pixels of every Spacing, or (Double) two
// one-pixel lines two apart in every Spacing.
struct TLines {
  // The defaults, one pixel line in every eight, are the plain hatches of patterns 3 to 8.
  int Spacing = 8;
  int Thickness = 1;
  bool Double = false;
};

bool OnLine(int Offset, const TLines& Lines) {
  // The double modulo keeps Phase in 0 to Spacing - 1 for negative offsets. For example, X - Y =
  // -3 with spacing 8 gives (-3 + 8) % 8 = 5.
  const int Phase = ((Offset % Lines.Spacing) + Lines.Spacing) % Lines.Spacing;
  // A double lattice ignores Thickness: its lines fall on phases 0 and 2.
  return Lines.Double ? Phase == 0 || Phase == 2 : Phase < Lines.Thickness;
}

// Bit X of row Y is pixel (X, Y), with bit 0 leftmost. The 8-pixel tile only repeats seamlessly
// when Spacing divides 8, as every TLines used here does.
TFillMask HatchMask(THatchDirection Direction, const TLines& Lines) {
  TFillMask Mask{};
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 8; ++X) {
      const bool H = OnLine(Y, Lines);
      const bool V = OnLine(X, Lines);
      // Falling lines keep X - Y constant and run down to the right. Rising lines keep X + Y + 1
      // constant; with spacing 8 they hit where X + Y = 7, from (7, 0) to (0, 7).
      const bool Falling = OnLine(X - Y, Lines);
      const bool Rising = OnLine(X + Y + 1, Lines);
      bool Set = false;
      switch (Direction) {
      case hdHorizontal:
        Set = H;
        break;
      case hdVertical:
        Set = V;
        break;
      case hdFalling:
        Set = Falling;
        break;
      case hdRising:
        Set = Rising;
        break;
      case hdCross:
        Set = H || V;
        break;
      case hdDiagCross:
        Set = Falling || Rising;
        break;
      }
      if (Set) Mask[static_cast<std::size_t>(Y)] |= static_cast<std::uint8_t>(1u << X);
    }
  return Mask;
}

// The eight variants of a hatch direction after its plain one (one pixel in
// eight): closer or thicker lines, and double lines. Crossed lines stay
// thinner, so that they never cover every pixel.
TLines HatchVariant(THatchDirection Direction, int Index) {
  // Index runs 0 to 7. For example, pattern 29 is direction (29 - 20) / 8 = 1 (vertical) with
  // variant 9 % 8 = 1, which is {4, 2}: columns 0, 1, 4 and 5.
  static constexpr TLines Single[] = {{4, 1}, {4, 2}, {4, 3}, {8, 2},
                                      {8, 3}, {8, 4}, {8, 6}, {8, 1, true}};
  static constexpr TLines Crossed[] = {{4, 1}, {4, 2}, {8, 2}, {8, 3},
                                       {8, 4}, {8, 5}, {8, 6}, {8, 1, true}};
  const bool Crossing = Direction == hdCross || Direction == hdDiagCross;
  return (Crossing ? Crossed : Single)[Index];
}

// Ordered dots: the first Count of 64 places of an 8 x 8 dither matrix.
TFillMask DotMask(int Count) {
  // A place is set when its rank is below Count, so Count pixels out of 64 are set. FillMask
  // passes 1 to 56.
  static constexpr int Bayer[8][8] = {
      {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
      {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
      {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
      {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
  TFillMask Mask{};
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 8; ++X)
      if (Bayer[Y][X] < Count)
        Mask[static_cast<std::size_t>(Y)] |= static_cast<std::uint8_t>(1u << X);
  return Mask;
}

// Each of the eight strings must hold at least eight characters. Character X of row Y sets bit X
// when it is '#', and any other character leaves it clear.
TFillMask RowsMask(const std::array<const char*, 8>& Rows) {
  TFillMask Mask{};
  for (std::size_t Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 8; ++X)
      if (Rows[Y][X] == '#') Mask[Y] |= static_cast<std::uint8_t>(1u << X);
  return Mask;
}

// Pixels outside the mask stay transparent, so a back colour filled first shows between the
// pattern's pixels.
QImage TileOf(const TFillMask& Mask, const QColor& Color) {
  QImage Tile(8, 8, QImage::Format_ARGB32_Premultiplied);
  Tile.fill(Qt::transparent);
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 8; ++X)
      if (Mask[static_cast<std::size_t>(Y)] & (1u << X)) Tile.setPixelColor(X, Y, Color);
  return Tile;
}

// --- Classic symbols --------------------------------------------------------

enum TSymbolPaint : std::uint8_t { spFilled, spHollow };

// Angles run counter-clockwise from +X. Y is negated because image Y grows downward, so a first
// angle of 90 puts a corner straight up.
QPolygonF RegularPolygon(int Corners, double Radius, double FirstAngleDegrees) {
  QPolygonF Result;
  for (int Index = 0; Index < Corners; ++Index) {
    const double Angle = (FirstAngleDegrees + 360.0 * Index / Corners) * std::numbers::pi / 180;
    Result << QPointF(Radius * std::cos(Angle), -Radius * std::sin(Angle));
  }
  return Result;
}

// Ten points, 36 degrees apart, alternate between the full radius and 0.4 of it, starting at the
// top. This gives a five-pointed star.
QPolygonF Star(double Radius) {
  QPolygonF Result;
  for (int Index = 0; Index < 10; ++Index) {
    const double R = Index % 2 == 0 ? Radius : Radius * 0.4;
    const double Angle = (90 + 36.0 * Index) * std::numbers::pi / 180;
    Result << QPointF(R * std::cos(Angle), -R * std::sin(Angle));
  }
  return Result;
}

// The triangle points up with its base at +Half. On the y-down image QTransform turns clockwise,
// so rotate(90) moves the apex (0, -Half) to (Half, 0) and the triangle points right.
QPolygonF Triangle(double Half, int Direction) { // 0 up, 1 down, 2 left, 3 right
  QPolygonF Up;
  Up << QPointF(0, -Half) << QPointF(Half, Half) << QPointF(-Half, Half);
  QTransform Turn;
  Turn.rotate(Direction == 1 ? 180 : Direction == 2 ? -90 : Direction == 3 ? 90 : 0);
  return Turn.map(Up);
}

QPolygonF Square(double Half) { return QPolygonF(QRectF(-Half, -Half, 2 * Half, 2 * Half)); }

QPolygonF Diamond(double Half) {
  QPolygonF Result;
  Result << QPointF(0, -Half) << QPointF(Half, 0) << QPointF(0, Half) << QPointF(-Half, 0);
  return Result;
}

// A filled shape has no pen, so it covers exactly its path. A hollow shape is stroked Line wide,
// centred on the path, with miter joins keeping corners sharp.
void Shape(QPainter& Painter, const QPainterPath& Path, TSymbolPaint Paint, const QColor& Color,
           double Line) {
  if (Paint == spFilled) {
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(Color);
  } else {
    Painter.setPen(QPen(Color, Line, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    Painter.setBrush(Qt::NoBrush);
  }
  Painter.drawPath(Path);
}

// Closing the subpath makes hollow outlines join at the first corner instead of leaving a gap.
QPainterPath PathOf(const QPolygonF& Polygon) {
  QPainterPath Path;
  Path.addPolygon(Polygon);
  Path.closeSubpath();
  return Path;
}

QPainterPath CirclePath(double Radius) {
  QPainterPath Path;
  Path.addEllipse(QPointF(0, 0), Radius, Radius);
  return Path;
}

// Flat caps end each segment at its end points. drawLine ignores the brush, so the brush is left
// as it was.
void Strokes(QPainter& Painter, const QColor& Color, double Line,
             std::initializer_list<QLineF> Lines) {
  Painter.setPen(QPen(Color, Line, Qt::SolidLine, Qt::FlatCap));
  for (const QLineF& Segment : Lines) Painter.drawLine(Segment);
}

// Draws the symbol about the origin in a box of Size pixels.
void ClassicShape(QPainter& Painter, int Code, double Size, const QColor& Color) {
  const double Half = Size / 2;
  const double Line = std::max(1.0, std::round(Size / 12));
  const QColor Shadow(128, 128, 128);
  const double Drop = std::max(1.0, std::round(Size / 10));
  // The grey copy is drawn first, offset by Drop down and right. save and restore undo the offset
  // before the symbol is painted over it.
  const auto Shadowed = [&](const QPainterPath& Path) {
    Painter.save();
    Painter.translate(Drop, Drop);
    Shape(Painter, Path, spFilled, Shadow, Line);
    Painter.restore();
    Shape(Painter, Path, spFilled, Color, Line);
  };
  const double Inner = Half - Line / 2; // hollow outlines stay inside the box
  switch (Code) {
  // Code 31 draws nothing; DrawClassicSymbol also returns before reaching here.
  case 31:
    return;
  // Codes 32 to 37 are a filled square (through default), diamond, circle, star and triangles up
  // and down. Codes 38 to 43 draw the same six hollow.
  case 33:
    return Shape(Painter, PathOf(Diamond(Half)), spFilled, Color, Line);
  case 34:
    return Shape(Painter, CirclePath(Half), spFilled, Color, Line);
  case 35:
    return Shape(Painter, PathOf(Star(Half)), spFilled, Color, Line);
  case 36:
    return Shape(Painter, PathOf(Triangle(Half, 0)), spFilled, Color, Line);
  case 37:
    return Shape(Painter, PathOf(Triangle(Half, 1)), spFilled, Color, Line);
  case 38:
    return Shape(Painter, PathOf(Square(Inner)), spHollow, Color, Line);
  case 39:
    return Shape(Painter, PathOf(Diamond(Inner)), spHollow, Color, Line);
  case 40:
    return Shape(Painter, CirclePath(Inner), spHollow, Color, Line);
  case 41:
    return Shape(Painter, PathOf(Star(Inner)), spHollow, Color, Line);
  case 42:
    return Shape(Painter, PathOf(Triangle(Inner, 0)), spHollow, Color, Line);
  case 43:
    return Shape(Painter, PathOf(Triangle(Inner, 1)), spHollow, Color, Line);
  case 44:
    // Shadowed shapes shrink by half the drop, so the shape and its offset shadow together stay
    // near the box.
    return Shadowed(PathOf(Square(Half - Drop / 2)));
  case 45:
    return Shadowed(PathOf(Triangle(Half - Drop / 2, 0)));
  case 46:
    return Shadowed(CirclePath(Half - Drop / 2));
  case 47:
    // Starting at 90 degrees puts a corner at the top of the hexagon here and the pentagon of code
    // 52. The octagon of code 61 starts at 22.5 degrees, so its top and sides are flat.
    return Shape(Painter, PathOf(RegularPolygon(6, Half, 90)), spFilled, Color, Line);
  case 48:
    return Shape(Painter, PathOf(RegularPolygon(6, Inner, 90)), spHollow, Color, Line);
  case 49:
    return Strokes(Painter, Color, Line, {{0, -Half, 0, Half}, {-Half, 0, Half, 0}});
  case 50:
    return Strokes(Painter, Color, Line,
                   {{-Inner, -Inner, Inner, Inner}, {-Inner, Inner, Inner, -Inner}});
  case 51: {
    // The diagonal ends lie 0.7 x sqrt(2), about 0.99, of Half from the centre, nearly reaching
    // the upright arms.
    const double D = Half * 0.7;
    return Strokes(Painter, Color, Line,
                   {{0, -Half, 0, Half}, {-Half, 0, Half, 0}, {-D, -D, D, D}, {-D, D, D, -D}});
  }
  case 52:
    return Shape(Painter, PathOf(RegularPolygon(5, Half, 90)), spFilled, Color, Line);
  case 53:
    return Shape(Painter, PathOf(RegularPolygon(5, Inner, 90)), spHollow, Color, Line);
  case 54:
    return Shape(Painter, PathOf(Triangle(Half, 2)), spFilled, Color, Line);
  case 55:
    return Shape(Painter, PathOf(Triangle(Half, 3)), spFilled, Color, Line);
  case 56:
    return Shape(Painter, PathOf(Triangle(Inner, 2)), spHollow, Color, Line);
  case 57:
    return Shape(Painter, PathOf(Triangle(Inner, 3)), spHollow, Color, Line);
  case 58: // target: a ring and its centre
    Shape(Painter, CirclePath(Inner), spHollow, Color, Line);
    // The centre dot has a third of Half as its radius, at least one pixel, so it shows on small
    // symbols.
    return Shape(Painter, CirclePath(std::max(1.0, Half / 3)), spFilled, Color, Line);
  case 59: // a circle crossed upright
    Shape(Painter, CirclePath(Inner), spHollow, Color, Line);
    return Strokes(Painter, Color, Line, {{0, -Half, 0, Half}, {-Half, 0, Half, 0}});
  case 60: { // a square crossed diagonally
    Shape(Painter, PathOf(Square(Inner)), spHollow, Color, Line);
    return Strokes(Painter, Color, Line,
                   {{-Inner, -Inner, Inner, Inner}, {-Inner, Inner, Inner, -Inner}});
  }
  case 61:
    return Shape(Painter, PathOf(RegularPolygon(8, Half, 22.5)), spFilled, Color, Line);
  case 62:
    return Shape(Painter, PathOf(RegularPolygon(8, Inner, 22.5)), spHollow, Color, Line);
  case 63: { // arrow up
    QPolygonF Arrow;
    // The shaft's half-width is 0.35 of Half, while the head spans the full width.
    const double Shaft = Half * 0.35;
    Arrow << QPointF(0, -Half) << QPointF(Half, 0) << QPointF(Shaft, 0) << QPointF(Shaft, Half)
          << QPointF(-Shaft, Half) << QPointF(-Shaft, 0) << QPointF(-Half, 0);
    return Shape(Painter, PathOf(Arrow), spFilled, Color, Line);
  }
  case 64: { // flag on a pole
    Strokes(Painter, Color, Line, {{-Half * 0.6, -Half, -Half * 0.6, Half}});
    QPolygonF Flag;
    Flag << QPointF(-Half * 0.6, -Half) << QPointF(Half, -Half * 0.5) << QPointF(-Half * 0.6, 0);
    return Shape(Painter, PathOf(Flag), spFilled, Color, Line);
  }
  case 65: { // house
    QPolygonF House;
    House << QPointF(0, -Half) << QPointF(Half, -Half * 0.1) << QPointF(Half * 0.7, -Half * 0.1)
          << QPointF(Half * 0.7, Half) << QPointF(-Half * 0.7, Half)
          << QPointF(-Half * 0.7, -Half * 0.1) << QPointF(-Half, -Half * 0.1);
    return Shape(Painter, PathOf(House), spFilled, Color, Line);
  }
  case 66: { // half disc, flat side down
    QPainterPath Path;
    Path.moveTo(-Half, Half * 0.5);
    // The arc starts where moveTo left the path, at the left end of the flat side. It sweeps 180
    // degrees clockwise over the top to (Half, Half * 0.5), and closing adds the flat side.
    Path.arcTo(QRectF(-Half, -Half * 0.5, 2 * Half, 2 * Half), 180, -180);
    Path.closeSubpath();
    return Shape(Painter, Path, spFilled, Color, Line);
  }
  case 67: { // thick ring
    QPainterPath Path = CirclePath(Half);
    Path.addEllipse(QPointF(0, 0), Half * 0.5, Half * 0.5);
    // The even-odd rule makes the inner circle, half the radius, a hole.
    Path.setFillRule(Qt::OddEvenFill);
    return Shape(Painter, Path, spFilled, Color, Line);
  }
  default: // 32 and codes outside the set
    return Shape(Painter, PathOf(Square(Half)), spFilled, Color, Line);
  }
}

} // namespace

// Widths 1 to 7 are pixels, and 0, negatives and 8 to 10 give 1. Widths from 11 are (Width - 10) /
// 10 points. For example, 25 is 1.5 points, which is 2 pixels at 96 dpi and 6 at 300. The result
// is clamped to 1 to 256.
int PenPixels(int MifWidth, double Dpi) {
  if (MifWidth >= 1 && MifWidth <= 7) return MifWidth;
  if (MifWidth < 11) return 1;
  const double Points = (std::min(MifWidth, MaxPenWidth) - 10) / 10.0;
  return std::clamp(PointPixels(Points, Dpi), 1, MaxPenPixels);
}

// There are 72 points to an inch, and the result is rounded, never below 1. For example, 12 points
// at 96 dpi gives 16 pixels.
int PointPixels(double Points, double Dpi) {
  return std::max(1, static_cast<int>(std::lround(Points * Dpi / 72)));
}

// 1 draws nothing, and 3 to 25 keep their dashes. Everything else, including 0, 2, values over 25
// and negatives, draws solid as 2.
int DrawnPenPattern(int MifPattern) {
  if (MifPattern == 1) return 1;
  if (MifPattern >= FirstDashed && MifPattern <= LastDashed) return MifPattern;
  return 2;
}

// A table entry with an odd number of runs is repeated once, so dash and gap keep alternating. For
// example, pattern 24's five runs become ten, and the second copy begins with a gap.
std::vector<int> DashRuns(int MifPattern) {
  const int Pattern = DrawnPenPattern(MifPattern);
  if (Pattern < FirstDashed) return {};
  std::vector<int> Runs = WrittenRuns(Pattern);
  if (Runs.size() % 2 != 0) Runs.insert(Runs.end(), Runs.begin(), Runs.end());
  return Runs;
}

// Patterns 3 to 8 are the plain hatches in THatchDirection order; for example, 5 gives the falling
// hatch. Patterns 12 to 19 are dot fills, 20 to 67 are six directions of eight variants each, and
// 68 to 71 are drawn masks. All others fill solid.
TFillMask FillMask(int MifPattern) {
  constexpr TFillMask Solid = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  if (MifPattern >= 3 && MifPattern <= 8)
    return HatchMask(static_cast<THatchDirection>(MifPattern - 3), TLines{});
  if (MifPattern >= 12 && MifPattern <= 19) {
    static constexpr int Dots[] = {1, 2, 4, 8, 16, 32, 48, 56};
    return DotMask(Dots[MifPattern - 12]);
  }
  if (MifPattern >= 20 && MifPattern <= 67) {
    // For example, pattern 67 gives direction 47 / 8 = 5 (diagonal cross) with variant 7, the
    // double lines.
    const auto Direction = static_cast<THatchDirection>((MifPattern - 20) / 8);
    return HatchMask(Direction, HatchVariant(Direction, (MifPattern - 20) % 8));
  }
  switch (MifPattern) {
  case 68: // bricks
    return RowsMask({"########", "#.......", "#.......", "#.......", "########", "....#...",
                     "....#...", "....#..."});
  case 69: // weave
    return RowsMask({"###.....", "###.#...", "###.##..", "....###.", ".....###", "....#.##",
                     "....##.#", "#...###."});
  case 70: // checks of 4 x 4
    return RowsMask({"####....", "####....", "####....", "####....", "....####", "....####",
                     "....####", "....####"});
  case 71: // small crosses on a grid
    return RowsMask({".#......", "###.....", ".#......", "........", ".....#..", "....###.",
                     ".....#..", "........"});
  default:
    return Solid;
  }
}

// Only a pen with a written pattern, in copy mode and solid style, is drawn as written. Other
// modes and styles stay with the canvas.
bool DrawsWrittenPen(const TPen& Pen) {
  return Pen.MifPattern() != 0 && Pen.Mode() == pmCopy && Pen.Style() == psSolid;
}

// A brush with a bitmap, a non-solid style or a pen mode other than copy stays with the canvas,
// even if it carries a written pattern.
bool DrawsWrittenBrush(const TBrush& Brush, TPenMode Mode) {
  return Brush.MifPattern() != 0 && Mode == pmCopy && Brush.Bitmap() == nullptr &&
         Brush.Style() == bsSolid;
}

bool DrawsClassicSymbol(const TFont& Font, TPenMode Mode) {
  return Font.MifSymbolForm() == msfClassic && Mode == pmCopy;
}

// A font symbol needs the painter only when a style bit or a rotation asks for it. Otherwise the
// canvas's TextOut draws the same thing.
bool DrawsStyledFontSymbol(const TFont& Font, TPenMode Mode) {
  return Font.MifSymbolForm() == msfFont && Mode == pmCopy &&
         (Font.MifSymbolStyle() != 0 || Font.MifRotation() != 0);
}

// Inside-frame pens count as solid for smooth drawing. Non-copy modes never draw smooth, since
// blending cannot combine pixels the way those modes do.
bool DrawsSmoothPen(const TPen& Pen) {
  return Pen.Mode() == pmCopy && (Pen.Style() == psSolid || Pen.Style() == psInsideFrame);
}

bool DrawsSmoothBrush(const TBrush& Brush, TPenMode Mode) {
  return Mode == pmCopy && Brush.Bitmap() == nullptr && Brush.Style() == bsSolid;
}

// The flags go in TLook's field order: written styles first, then smoothing.
TLook LookOf(const TPaintContext& Context) { return {Context.WrittenStyles, Context.Antialias}; }

void StrokeWritten(TCanvas& Canvas, const TPoint* Points, int Count, bool Closed, bool Smooth) {
  // A line needs two points. A null or shorter list draws nothing.
  if (Points == nullptr || Count < 2) return;
  // The pen is copied so that it can be put back after its width is changed for drawing.
  const TPen Written = Canvas.Pen();
  const int Pattern = DrawnPenPattern(Written.MifPattern());
  if (Pattern == 1) return;
  const int Width = WrittenWidth(Canvas, Written);
  // Exact solid lines go through the canvas with the written width, and the saved pen is restored
  // afterwards. A closed line repeats its first point.
  if (Pattern == 2 && !Smooth) {
    // Solid lines are the canvas's own, as in the plain look.
    Canvas.Pen().SetWidth(Width);
    if (Closed) {
      std::vector<TPoint> Ring(Points, Points + Count);
      Ring.push_back(Points[0]);
      Canvas.Polyline(Ring.data(), static_cast<int>(Ring.size()));
    } else {
      Canvas.Polyline(Points, Count);
    }
    Canvas.SetPen(Written);
    return;
  }
  // Dashed lines, and every smooth line, go through the painter at the device width.
  PaintLine(Canvas, Points, Count, Closed,
            LinePen(QtColor(Written.Color()), DevicePenWidth(Canvas, Width), Pattern, Smooth),
            Smooth);
}

void FillWritten(TCanvas& Canvas, const TPolygonRegion& Region) {
  const TBrush Written = Canvas.Brush();
  const int Pattern = Written.MifPattern();
  // A back colour other than clNone is filled under the pattern; otherwise the gaps between
  // pattern pixels keep what was there.
  const bool Back = Written.MifBackColor() != clNone;
  // Pattern 1 is a hollow fill, and an invalid region has nothing to fill.
  if (Pattern == 1 || !Region.Valid()) return;
  if (Pattern == 2) {
    // A solid fill is the canvas's own, as in the plain look.
    Canvas.PaintRegion(Region);
    return;
  }
  // The painter is clipped to the region's pixels, so filling the bounding box touches only the
  // region.
  const QRegion& Pixels = Region.Pixels();
  if (Pixels.isEmpty()) return;
  TImagePainter Painter(Canvas);
  Painter->setClipRegion(Pixels);
  const QRect Box = Pixels.boundingRect();
  if (Back) Painter->fillRect(Box, QtColor(Written.MifBackColor()));
  // Anchoring tiles at the image origin keeps patterns of neighbouring shapes aligned on the same
  // 8-pixel grid.
  Painter->setBrushOrigin(0, 0);
  Painter->fillRect(Box, QBrush(TileOf(FillMask(Pattern), QtColor(Written.Color()))));
}

void DrawClassicSymbol(TCanvas& Canvas, TPoint Centre, int Shape, const TFont& Font, bool Smooth) {
  if (Shape == 31) return;
  TImagePainter Painter(Canvas, Smooth);
  // The size is the font's point size at the device dpi, so a higher pixel ratio draws larger in
  // device pixels.
  const int Size = PointPixels(Font.Size(), DeviceDpiOf(Canvas));
  // An even size centres on the pixel's corner; an odd one on its centre.
  const double Offset = Size % 2 == 0 ? 0 : 0.5;
  // ClassicShape draws about the origin, so the translation places the symbol at the centre.
  Painter->translate(Centre.x + Offset, Centre.y + Offset);
  ClassicShape(*Painter, Shape, Size, QtColor(Font.Color()));
}

void DrawFontSymbol(TCanvas& Canvas, TPoint Centre, std::string_view Marker, const TFont& Font,
                    bool Smooth) {
  TImagePainter Painter(Canvas, Smooth);
  // The face is the canvas font's name. Style bit 1, or the font's own bold, makes it bold.
  QFont Face(QString::fromStdString(Font.Name()));
  Face.setPixelSize(PointPixels(Font.Size(), DeviceDpiOf(Canvas)));
  Face.setBold((Font.MifSymbolStyle() & 1) != 0 || (Font.Style() & fsBold) != 0);
  Face.setStyleStrategy(Smooth ? QFont::PreferAntialias : QFont::NoAntialias);
  // The marker's bytes are read as Latin-1, one character per byte.
  const QString Text = QString::fromLatin1(Marker.data(), static_cast<qsizetype>(Marker.size()));
  const QFontMetrics Metrics(Face, &Canvas.Image());
  // The text is centred on the origin: half the advance to the left, with the baseline placed so
  // the line's height straddles the centre.
  const QPointF Origin(-Metrics.horizontalAdvance(Text) / 2,
                       -Metrics.height() / 2 + Metrics.ascent());
  Painter->setFont(Face);
  Painter->translate(Centre.x, Centre.y);
  Painter->rotate(-Font.MifRotation()); // counter-clockwise on the screen
  // Draws the text at every offset in a square of the given radius except the centre, making a
  // halo. Radius 2 draws 24 copies.
  const auto Around = [&](const QColor& Color, int Radius) {
    Painter->setPen(Color);
    for (int DY = -Radius; DY <= Radius; ++DY)
      for (int DX = -Radius; DX <= Radius; ++DX)
        if (DX != 0 || DY != 0) Painter->drawText(Origin + QPointF(DX, DY), Text);
  };
  const int Style = Font.MifSymbolStyle();
  // Later drawing covers earlier drawing: the grey shadow (bit 32, two pixels down and right) goes
  // first, then the white halo (bit 256), then the black outline (bit 16), then the symbol in its
  // colour.
  if (Style & 32) {
    Painter->setPen(QColor(128, 128, 128));
    Painter->drawText(Origin + QPointF(2, 2), Text);
  }
  if (Style & 256) Around(Qt::white, 2);
  if (Style & 16) Around(Qt::black, 1);
  Painter->setPen(QtColor(Font.Color()));
  Painter->drawText(Origin, Text);
}

namespace {

// The line string with the canvas's pen in the look: as written, smooth, or
// by the canvas itself.
void Stroke(TCanvas& Canvas, const TPoint* Points, int Count, bool Closed, TLook Look) {
  const TPen& Pen = Canvas.Pen();
  // Smooth needs both the look and a pen that can draw smooth. Written styles take precedence, and
  // StrokeWritten receives the smooth flag.
  const bool Smooth = Look.Smooth && DrawsSmoothPen(Pen);
  if (Look.Written && DrawsWrittenPen(Pen))
    return StrokeWritten(Canvas, Points, Count, Closed, Smooth);
  if (Smooth) {
    if (Points != nullptr && Count >= 2)
      PaintLine(Canvas, Points, Count, Closed, *SmoothPenOf(Canvas, false), true);
    return;
  }
  // The exact path closes a line by repeating its first point. Anything with fewer than two points
  // goes to the canvas as it is.
  if (Closed && Count > 1) {
    std::vector<TPoint> Closing(Points, Points + Count);
    Closing.push_back(Closing.front());
    Canvas.Polyline(Closing.data(), static_cast<int>(Closing.size()));
  } else {
    Canvas.Polyline(Points, Count);
  }
}

// Fills the area (pixel corners) with the canvas's brush on a smooth
// painter: as written when Written and the brush has a written style.
void PaintSmoothFill(QPainter& Painter, TCanvas& Canvas, const QPainterPath& Area, bool Written) {
  if (Area.isEmpty()) return;
  const TBrush& Brush = Canvas.Brush();
  // By default the area fills solid in the brush colour. A written pattern 2 keeps this, and
  // pattern 1 fills nothing.
  QBrush Fill(QtColor(Brush.Color()));
  std::optional<QColor> Back;
  if (Written && DrawsWrittenBrush(Brush, Canvas.Pen().Mode())) {
    const int Pattern = Brush.MifPattern();
    if (Pattern == 1) return;
    if (Pattern != 2) {
      Fill = QBrush(TileOf(FillMask(Pattern), QtColor(Brush.Color())));
      if (Brush.MifBackColor() != clNone) Back = QtColor(Brush.MifBackColor());
    }
  }
  // The back colour is filled first, then the tiles over it, both anchored at the image origin.
  if (Back) Painter.fillPath(Area, *Back);
  Painter.setBrushOrigin(0, 0);
  Painter.fillPath(Area, Fill);
}

void FillSmooth(TCanvas& Canvas, const QPainterPath& Area, bool Written) {
  if (Area.isEmpty()) return;
  TImagePainter Painter(Canvas, true);
  PaintSmoothFill(*Painter, Canvas, Area, Written);
}

// A region whose fill and outlines are all smooth, on one painter: opening
// one per ring would cost more than drawing most rings.
void DrawSmoothRegion(TCanvas& Canvas, const TPixels& Pixels, const std::vector<int>& Starts,
                      bool EachRingFilled, bool Written) {
  // Starts holds one offset per ring plus the end, so ring Index spans Starts[Index] to
  // Starts[Index + 1].
  const std::size_t RingCount = Starts.size() - 1;
  const auto Ring = [&](std::size_t Index) { return Pixels.data() + Starts[Index]; };
  const auto Count = [&](std::size_t Index) { return Starts[Index + 1] - Starts[Index]; };
  // The pen is taken before the painter opens. Without one, Outline draws nothing.
  const std::optional<QPen> Pen = SmoothPenOf(Canvas, Written);
  TImagePainter Painter(Canvas, true);
  const auto Outline = [&](std::size_t Index, bool Closed) {
    if (!Pen || Count(Index) < 2) return;
    Painter->setPen(*Pen);
    Painter->setBrush(Qt::NoBrush);
    const QPolygonF Centres = CentresOf(Ring(Index), Count(Index));
    if (Closed)
      Painter->drawPolygon(Centres);
    else
      Painter->drawPolyline(Centres);
  };
  // When each ring is filled on its own, each is filled and then outlined closed before the next,
  // so later rings cover earlier ones.
  if (EachRingFilled) {
    for (std::size_t Index = 0; Index < RingCount; ++Index) {
      QPainterPath Area;
      AddRing(Area, Ring(Index), Count(Index));
      PaintSmoothFill(*Painter, Canvas, Area, Written);
      Outline(Index, true);
    }
    return;
  }
  // Otherwise all rings share one path, so overlaps cancel even-odd. The outlines follow as open
  // lines, as in the exact drawing.
  QPainterPath Area;
  for (std::size_t Index = 0; Index < RingCount; ++Index) AddRing(Area, Ring(Index), Count(Index));
  PaintSmoothFill(*Painter, Canvas, Area, Written);
  for (std::size_t Index = 0; Index < RingCount; ++Index) Outline(Index, false);
}

} // namespace

void DrawWrittenPolyline(const TPaintContext& Context, const TParts& Parts) {
  // Each part is converted into the context's shared Pixels buffer and stroked open before the
  // next part reuses it.
  TCanvas& Canvas = *Context.Canvas;
  const TLook Look = LookOf(Context);
  TPixels& Pixels = *Context.Pixels;
  for (const TPart& Part : Parts) {
    Context.ToPixels(Part.Points(), Pixels);
    Stroke(Canvas, Pixels.data(), static_cast<int>(Pixels.size()), false, Look);
  }
}

// The rings combine as in the plain look (exclusive-or, or each ring filled
// on its own when the map asks for that); only the fill and the lines change.
// A smooth fill takes the rings' outlines even-odd, which is how the exact
// rings combine.
void DrawWrittenRegion(const TPaintContext& Context, const TParts& Parts) {
  TCanvas& Canvas = *Context.Canvas;
  const TLook Look = LookOf(Context);
  const TPenMode Mode = Canvas.Pen().Mode();
  const bool WrittenBrush = Look.Written && DrawsWrittenBrush(Canvas.Brush(), Mode);
  const bool WrittenPen = Look.Written && DrawsWrittenPen(Canvas.Pen());
  const bool SmoothFill = Look.Smooth && DrawsSmoothBrush(Canvas.Brush(), Mode);
  const bool SmoothPen = Look.Smooth && DrawsSmoothPen(Canvas.Pen());
  TPixels& Pixels = *Context.Pixels;
  // The buffer is cleared because the rings are gathered one after another, and Starts records the
  // offsets.
  Pixels.clear();
  std::vector<int> Starts;
  for (const TPart& Part : Parts) {
    // For example, rings converting to 5 and 4 pixels give Starts {0, 5, 9}.
    Starts.push_back(static_cast<int>(Pixels.size()));
    Context.ToPixels(Part.Points(), Pixels, true);
  }
  Starts.push_back(static_cast<int>(Pixels.size()));
  // When both fill and outline are smooth, the whole region is drawn on one painter, with each
  // ring filled on its own when LumaraDraw is set.
  if (SmoothFill && SmoothPen)
    return DrawSmoothRegion(Canvas, Pixels, Starts, Context.LumaraDraw, Look.Written);
  const std::size_t RingCount = Starts.size() - 1;
  const auto Ring = [&](std::size_t Index) { return Pixels.data() + Starts[Index]; };
  const auto Count = [&](std::size_t Index) { return Starts[Index + 1] - Starts[Index]; };
  const auto Fill = [&](const TPolygonRegion& Region) {
    if (WrittenBrush)
      FillWritten(Canvas, Region);
    else
      Canvas.PaintRegion(Region);
  };
  const auto FillRingsSmooth = [&](std::size_t First, std::size_t Last) {
    QPainterPath Area;
    for (std::size_t Index = First; Index < Last; ++Index) AddRing(Area, Ring(Index), Count(Index));
    FillSmooth(Canvas, Area, Look.Written);
  };
  const auto StrokeRing = [&](std::size_t Index, bool Closed) {
    Stroke(Canvas, Ring(Index), Count(Index), Closed, Look);
  };

  // With LumaraDraw each ring stands alone. With nothing written or smooth, the canvas's own
  // Polygon fills and outlines it. Otherwise the ring is filled (smooth, or exact with at least
  // three pixels) and then outlined closed.
  if (Context.LumaraDraw) {
    for (std::size_t Index = 0; Index < RingCount; ++Index) {
      if (!WrittenBrush && !WrittenPen && !SmoothFill && !SmoothPen) {
        Canvas.Polygon(Ring(Index), Count(Index));
        continue;
      }
      if (SmoothFill)
        FillRingsSmooth(Index, Index + 1);
      else if (Count(Index) >= 3)
        Fill(TPolygonRegion(Ring(Index), Count(Index), pfAlternate));
      StrokeRing(Index, true);
    }
    return;
  }
  // Otherwise the fill is smooth over all rings at once, or exact over the exclusive-or of the
  // valid rings. Rings that form no valid region are skipped, and nothing is filled if none is
  // valid.
  if (SmoothFill) {
    FillRingsSmooth(0, RingCount);
  } else {
    TPolygonRegion Combined;
    bool HaveCombined = false;
    for (std::size_t Index = 0; Index < RingCount; ++Index) {
      TPolygonRegion Part(Ring(Index), Count(Index));
      if (!Part.Valid()) continue;
      if (!HaveCombined) {
        Combined = std::move(Part);
        HaveCombined = true;
      } else {
        Combined.AppendXor(Part);
      }
    }
    if (HaveCombined) Fill(Combined);
  }
  // The outlines come after the fill, so they lie on top of it.
  for (std::size_t Index = 0; Index < RingCount; ++Index) StrokeRing(Index, false);
}

namespace {

// Fills and outlines a closed outline (Ring, the outline's pixels) with the
// written brush and pen; what was not written draws plain.
void DrawWrittenShape(TCanvas& Canvas, const std::vector<TPoint>& Area,
                      const std::vector<TPoint>& Ring) {
  const bool WrittenBrush = DrawsWrittenBrush(Canvas.Brush(), Canvas.Pen().Mode());
  const bool WrittenPen = DrawsWrittenPen(Canvas.Pen());
  const int AreaCount = static_cast<int>(Area.size());
  const int RingCount = static_cast<int>(Ring.size());
  // A written brush fills with its pattern. Otherwise a non-clear brush fills through the canvas
  // with the pen cleared, so the outline is drawn only once, below.
  if (WrittenBrush) {
    FillWritten(Canvas, TPolygonRegion(Area.data(), AreaCount, pfAlternate));
  } else if (Canvas.Brush().Style() != bsClear) {
    const TPen Pen = Canvas.Pen();
    Canvas.Pen().SetStyle(psClear);
    Canvas.Polygon(Area.data(), AreaCount);
    Canvas.SetPen(Pen);
  }
  // The outline is drawn with the written pen when there is one. Otherwise the canvas draws it
  // with the brush cleared, so the fill is not repeated.
  if (WrittenPen) {
    StrokeWritten(Canvas, Ring.data(), RingCount, true);
  } else {
    const TBrush Brush = Canvas.Brush();
    Canvas.Brush().SetStyle(bsClear);
    Canvas.Polygon(Ring.data(), RingCount);
    Canvas.SetBrush(Brush);
  }
}

// Whether a circle can be drawn smooth: both its fill and its outline
// replace pixels, or draw nothing, and it lies where the painter's
// coordinates reach.
bool DrawsSmoothCircle(TCanvas& Canvas, TPoint Centre, std::int64_t Radius) {
  // 1 << 22 is 4194304 pixels. A circle at or beyond this distance falls back to the exact
  // polygon.
  constexpr std::int64_t Reach = std::int64_t{1} << 22;
  const TPen& Pen = Canvas.Pen();
  const TBrush& Brush = Canvas.Brush();
  const bool PenOk = Pen.Style() == psClear || DrawsSmoothPen(Pen);
  const bool BrushOk = Brush.Style() == bsClear || DrawsSmoothBrush(Brush, Pen.Mode());
  return PenOk && BrushOk && Radius < Reach && std::abs(std::int64_t{Centre.x}) < Reach &&
         std::abs(std::int64_t{Centre.y}) < Reach;
}

// The disc covers the pixels an exact one does; the outline runs through
// the centres of its outer pixels.
void DrawSmoothCircle(TCanvas& Canvas, TPoint Centre, std::int64_t Radius, bool Written) {
  const QPointF Middle(Centre.x, Centre.y);
  const auto R = static_cast<double>(Radius);
  if (Canvas.Brush().Style() != bsClear) {
    QPainterPath Disc;
    // The disc's edge lies at the full radius, on pixel corners.
    Disc.addEllipse(Middle, R, R);
    FillSmooth(Canvas, Disc, Written);
  }
  if (const std::optional<QPen> Pen = SmoothPenOf(Canvas, Written)) {
    TImagePainter Painter(Canvas, true);
    Painter->setPen(*Pen);
    Painter->setBrush(Qt::NoBrush);
    // The outline's radius is shrunk by half a pixel, so the pen's centre runs through the outer
    // pixels' centres.
    Painter->drawEllipse(Middle, R - 0.5, R - 0.5);
  }
}

} // namespace

// An upright box on whole pixels has no partly covered pixels: it is the
// same smooth or exact.
void DrawWrittenBox(const TPaintContext& Context, int X1, int Y1, int X2, int Y2) {
  TCanvas& Canvas = *Context.Canvas;
  // Without written styles, or with neither the brush nor the pen written, the canvas draws the
  // rectangle itself, with no normalising.
  if (!Context.WrittenStyles ||
      (!DrawsWrittenBrush(Canvas.Brush(), Canvas.Pen().Mode()) && !DrawsWrittenPen(Canvas.Pen())))
    return Canvas.Rectangle(X1, Y1, X2, Y2);
  // The corners are put in order, and an empty box draws nothing. For example, (2, 3, 6, 5) gives
  // area corners (2, 3) to (6, 5) and outline pixels (2, 3), (5, 3), (5, 4) and (2, 4).
  if (X2 < X1) std::swap(X1, X2);
  if (Y2 < Y1) std::swap(Y1, Y2);
  if (X1 == X2 || Y1 == Y2) return;
  // The area's corners bound the pixels X1..X2-1; the outline runs through
  // the outer pixels themselves.
  DrawWrittenShape(Canvas, {{X1, Y1}, {X2, Y1}, {X2, Y2}, {X1, Y2}},
                   {{X1, Y1}, {X2 - 1, Y1}, {X2 - 1, Y2 - 1}, {X1, Y2 - 1}});
}

void DrawWrittenEllipse(const TPaintContext& Context, TPoint Centre, std::int64_t Radius) {
  TCanvas& Canvas = *Context.Canvas;
  // Coordinates beyond the int range are clamped before they reach the canvas.
  const auto Clamped = [](std::int64_t Value) {
    return static_cast<int>(std::clamp<std::int64_t>(Value, INT32_MIN, INT32_MAX));
  };
  const bool Written =
      Context.WrittenStyles &&
      (DrawsWrittenBrush(Canvas.Brush(), Canvas.Pen().Mode()) || DrawsWrittenPen(Canvas.Pen()));
  // Smooth drawing needs antialiasing in the context and a pen and brush the painter can draw.
  // Otherwise written styles use the polygon below.
  const bool Smooth = Context.Antialias && DrawsSmoothCircle(Canvas, Centre, Radius);
  // Plain circles go to the canvas as a bounding box from Centre - Radius to Centre + Radius.
  if (!Written && !Smooth)
    return Canvas.Ellipse(Clamped(Centre.x - Radius), Clamped(Centre.y - Radius),
                          Clamped(Centre.x + Radius), Clamped(Centre.y + Radius));
  // A zero or negative radius draws nothing once the painter or polygon paths are taken.
  if (Radius <= 0) return;
  if (Smooth) return DrawSmoothCircle(Canvas, Centre, Radius, Context.WrittenStyles);
  // A polygon of about two pixels a side, at most 1024 sides: beyond that
  // the circle is far larger than any window, and what shows is its edge.
  const int Sides = static_cast<int>(std::clamp<std::int64_t>(Radius * 3, 8, 1024));
  std::vector<TPoint> Ring;
  Ring.reserve(static_cast<std::size_t>(Sides));
  for (int Index = 0; Index < Sides; ++Index) {
    // Angles start at +X and, with image Y downward, go round clockwise on the screen.
    const double Angle = 2 * std::numbers::pi * Index / Sides;
    Ring.push_back(
        {Clamped(Centre.x + std::llround(static_cast<double>(Radius) * std::cos(Angle))),
         Clamped(Centre.y + std::llround(static_cast<double>(Radius) * std::sin(Angle)))});
  }
  // The same ring serves as both the area and the outline.
  DrawWrittenShape(Canvas, Ring, Ring);
}

// Plain markers are characters of a font, drawn by the canvas.
void DrawWrittenMarker(const TPaintContext& Context, TPoint Centre, TPoint CellCorner, int Shape,
                       std::string_view Marker) {
  TCanvas& Canvas = *Context.Canvas;
  const TFont& Font = Canvas.Font();
  const TPenMode Mode = Canvas.Pen().Mode();
  // Symbols are smooth only when the context antialiases and the pen draws in copy mode.
  const bool Smooth = Context.Antialias && Mode == pmCopy;
  // Classic symbols come first, then styled font symbols. Everything else is text drawn by the
  // canvas from the cell's corner rather than the centre.
  if (Context.WrittenStyles && DrawsClassicSymbol(Font, Mode))
    DrawClassicSymbol(Canvas, Centre, Shape, Font, Smooth);
  else if (Context.WrittenStyles && DrawsStyledFontSymbol(Font, Mode))
    DrawFontSymbol(Canvas, Centre, Marker, Font, Smooth);
  else
    Canvas.TextOut(CellCorner.x, CellCorner.y, Marker);
}

} // namespace MifStyles
