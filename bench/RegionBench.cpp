// Area fills at 1920 x 1080: the region path (polygon regions per ring,
// combined by exclusive-or, painted), QRegion's polygon regions xored and
// painted rect by rect, per-ring winding fills drawn by Qt in exclusive-or
// mode into a mask, and a bare even-odd path fill as the baseline.
//
// Every picture is checked against a reference worked out here, directly from
// the fill rule and apart from the library: a pixel is inside when its centre
// lies inside an odd number of rings, each ring filled by the winding rule,
// and a centre exactly on an edge counts as right of it. The region paths
// must match it to the pixel (a benchmark of a wrong picture stops with an
// error); the Qt paths report how far they are off ("mismatch_px").
#include "Bitmap.h"
#include "Canvas.h"
#include "Region.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int Width = 1920;
constexpr int Height = 1080;
constexpr TColor Fill = RGB(30, 90, 200);
constexpr QRgb QtFill = 0xFF1E5AC8; // the same colour as a pixel

using TRing = std::vector<TPoint>;
using TRings = std::vector<TRing>;

// The world rectangle with 1,500 small island rings as holes.
TRings OceanRings() {
  std::mt19937 Random(1500);
  std::uniform_real_distribution<double> X(0, Width), Y(0, Height), Radius(3, 14),
      Jitter(-1.5, 1.5);
  TRings Rings = {{{0, 0}, {Width, 0}, {Width, Height}, {0, Height}}};
  for (int Island = 0; Island < 1500; ++Island) {
    const double CX = X(Random), CY = Y(Random), R = Radius(Random);
    TRing Ring;
    for (int Index = 0; Index < 16; ++Index) {
      const double Angle = 2 * M_PI * Index / 16;
      const double Reach = R + Jitter(Random);
      Ring.push_back({static_cast<int>(std::lround(CX + Reach * std::cos(Angle))),
                      static_cast<int>(std::lround(CY + Reach * std::sin(Angle)))});
    }
    Rings.push_back(Ring);
  }
  return Rings;
}

// Three overlapping noisy circles of 20,000 vertices each: coast-like wobble
// plus pixel jitter, so the rings cross themselves here and there.
TRings LargeRings() {
  std::mt19937 Random(20000);
  std::uniform_real_distribution<double> Jitter(-1.5, 1.5);
  const double Centres[][3] = {{700, 540, 430}, {1200, 500, 400}, {960, 620, 300}};
  TRings Rings;
  for (const auto& [CX, CY, R] : Centres) {
    TRing Ring;
    for (int Index = 0; Index < 20000; ++Index) {
      const double Angle = 2 * M_PI * Index / 20000;
      const double Reach =
          R * (1 + 0.08 * std::sin(7 * Angle) + 0.04 * std::sin(31 * Angle + 1)) + Jitter(Random);
      Ring.push_back({static_cast<int>(std::lround(CX + Reach * std::cos(Angle))),
                      static_cast<int>(std::lround(CY + Reach * std::sin(Angle)))});
    }
    Rings.push_back(Ring);
  }
  return Rings;
}

const TRings& RingsOf(int Which) {
  static const TRings Ocean = OceanRings();
  static const TRings Large = LargeRings();
  return Which == 0 ? Ocean : Large;
}

QPolygon QtPolygonOf(const TRing& Ring) {
  QPolygon Polygon(static_cast<int>(Ring.size()));
  for (std::size_t Index = 0; Index < Ring.size(); ++Index)
    Polygon.setPoint(static_cast<int>(Index), Ring[Index].x, Ring[Index].y);
  return Polygon;
}

// The pixels inside, row by row (true = inside), from the fill rule alone.
// A ring's edge from (x0, y0) to (x1, y1) crosses the centres' line of row Y
// when y0 <= Y < y1 (either way round), at X = x0 + (Y + 1/2 - y0) (x1 - x0) /
// (y1 - y0); the first pixel whose centre is not left of X is ceil(X - 1/2),
// computed exactly in integers. The winding number changes there by the
// edge's direction; a ring covers the pixels where its winding number is not
// zero, and each ring toggles the pixels it covers.
struct TReference {
  std::vector<std::uint8_t> Inside; // Width * Height
  TRegionKind Kind = rkEmpty;
};

std::int64_t CeilDiv(std::int64_t Num, std::int64_t Den) { // Den > 0
  return Num / Den + (Num % Den > 0 ? 1 : 0);
}

void ToggleRingRow(const TRing& Ring, int Row, std::vector<std::uint8_t>& Toggles) {
  std::vector<std::pair<std::int64_t, int>> Crossings; // first pixel right of it, direction
  for (std::size_t Index = 0; Index < Ring.size(); ++Index) {
    const TPoint From = Ring[Index], To = Ring[(Index + 1) % Ring.size()];
    if (std::min(From.y, To.y) > Row || std::max(From.y, To.y) <= Row) continue;
    const std::int64_t DY = To.y - From.y, DX = To.x - From.x;
    // ceil(x0 - 1/2 + (Y + 1/2 - y0) DX / DY) over the common denominator 2 |DY|.
    std::int64_t Num = (2 * From.x - 1) * DY + (2 * (Row - From.y) + 1) * DX;
    std::int64_t Den = 2 * DY;
    if (Den < 0) Num = -Num, Den = -Den;
    Crossings.emplace_back(CeilDiv(Num, Den), DY > 0 ? 1 : -1);
  }
  std::sort(Crossings.begin(), Crossings.end());
  int Winding = 0;
  for (std::size_t Index = 0; Index < Crossings.size(); ++Index) {
    Winding += Crossings[Index].second;
    if (Winding == 0 || Index + 1 == Crossings.size()) continue;
    const auto Left = std::clamp<std::int64_t>(Crossings[Index].first, 0, Width);
    const auto Right = std::clamp<std::int64_t>(Crossings[Index + 1].first, 0, Width);
    if (Left >= Right) continue;
    Toggles[Left] ^= 1; // the span [Left, Right) toggles
    Toggles[Right] ^= 1;
  }
}

// Empty, one rectangle, or more: one span per row, the same in every row,
// on consecutive rows.
TRegionKind KindOf(const std::vector<std::uint8_t>& Inside) {
  int Rows = 0, LastRow = -1, Left = 0, Right = 0;
  for (int Y = 0; Y < Height; ++Y) {
    const std::uint8_t* Row = Inside.data() + static_cast<std::size_t>(Y) * Width;
    const std::uint8_t* First = std::find(Row, Row + Width, 1);
    if (First == Row + Width) continue;
    const std::uint8_t* End = std::find(First, Row + Width, 0);
    const bool OneSpan = std::find(End, Row + Width, 1) == Row + Width;
    if (Rows == 0) Left = static_cast<int>(First - Row), Right = static_cast<int>(End - Row);
    if (!OneSpan || (Rows > 0 && LastRow != Y - 1) || First - Row != Left || End - Row != Right)
      return rkComplex;
    ++Rows;
    LastRow = Y;
  }
  return Rows == 0 ? rkEmpty : rkSimple;
}

TReference MakeReference(const TRings& Rings) {
  TReference Result;
  Result.Inside.assign(static_cast<std::size_t>(Width) * Height, 0);
  std::vector<std::uint8_t> Toggles(Width + 1);
  for (int Y = 0; Y < Height; ++Y) {
    std::fill(Toggles.begin(), Toggles.end(), 0);
    for (const TRing& Ring : Rings) ToggleRingRow(Ring, Y, Toggles);
    std::uint8_t Parity = 0;
    for (int X = 0; X < Width; ++X)
      Result.Inside[static_cast<std::size_t>(Y) * Width + X] = Parity ^= Toggles[X];
  }
  Result.Kind = KindOf(Result.Inside);
  return Result;
}

const TReference& ReferenceOf(int Which) {
  static const TReference Ocean = MakeReference(RingsOf(0));
  static const TReference Large = MakeReference(RingsOf(1));
  return Which == 0 ? Ocean : Large;
}

// Pixels whose being painted (IsPainted) disagrees with the reference.
template <class TIsPainted>
double Mismatches(const QImage& Picture, int Which, TIsPainted IsPainted) {
  const std::vector<std::uint8_t>& Inside = ReferenceOf(Which).Inside;
  double Count = 0;
  for (int Y = 0; Y < Height; ++Y) {
    const auto* Row = reinterpret_cast<const QRgb*>(Picture.constScanLine(Y));
    for (int X = 0; X < Width; ++X)
      Count += IsPainted(Row[X]) != (Inside[static_cast<std::size_t>(Y) * Width + X] != 0);
  }
  return Count;
}

double Mismatches(const QImage& Picture, int Which) {
  return Mismatches(Picture, Which,
                    [](QRgb Pixel) { return (Pixel & 0xFFFFFF) == (QtFill & 0xFFFFFF); });
}

TPolygonRegion RegionOf(const TRing& Ring) {
  return TPolygonRegion(Ring.data(), static_cast<int>(Ring.size()));
}

TRegionKind PaintOwnRegion(const TRings& Rings, TCanvas& Canvas) {
  TPolygonRegion Region = RegionOf(Rings[0]);
  for (std::size_t Index = 1; Index < Rings.size(); ++Index)
    Region.AppendXor(RegionOf(Rings[Index]));
  const TRegionKind Kind = Region.Kind();
  Canvas.PaintRegion(Region);
  return Kind;
}

std::string KindName(TRegionKind Kind) {
  static const char* const Names[] = {"error", "empty", "simple", "complex"};
  return Kind <= rkComplex ? Names[Kind] : "unknown";
}

// Stops the benchmark when the region path's kind or picture (painted once
// on a fresh white bitmap by Paint) is not the reference's.
template <class TPaint>
bool CheckRegionPath(benchmark::State& State, int Which, TPaint Paint, bool PaintedByXor = false) {
  TBitmap Bitmap(Width, Height);
  const TRegionKind Kind = Paint(*Bitmap.Canvas());
  const TReference& Expected = ReferenceOf(Which);
  const double Wrong = PaintedByXor
                           ? Mismatches(Bitmap.Image(), Which,
                                        [](QRgb Pixel) { return (Pixel & 0xFFFFFF) != 0xFFFFFF; })
                           : Mismatches(Bitmap.Image(), Which);
  if (Kind == Expected.Kind && Wrong == 0) return true;
  const std::string Why = "the region path is wrong: " + KindName(Kind) + " region for " +
                          KindName(Expected.Kind) + ", " + std::to_string(std::lround(Wrong)) +
                          " pixels differ from the fill rule";
  State.SkipWithError(Why.c_str());
  return false;
}

QImage WhiteImage() {
  QImage Image(Width, Height, QImage::Format_RGB32);
  Image.fill(Qt::white);
  return Image;
}

void BM_RegionPath(benchmark::State& State) {
  const int Which = static_cast<int>(State.range(0));
  auto Paint = [&](TCanvas& Canvas) {
    Canvas.Brush().SetColor(Fill);
    return PaintOwnRegion(RingsOf(Which), Canvas);
  };
  if (!CheckRegionPath(State, Which, Paint)) return;
  TBitmap Bitmap(Width, Height);
  for (auto _ : State) benchmark::DoNotOptimize(Paint(*Bitmap.Canvas()));
}

// The same, combining ring by ring with CombineXor, which works out the kind
// after every ring.
void BM_RegionPathKindPerRing(benchmark::State& State) {
  const int Which = static_cast<int>(State.range(0));
  const TRings& Rings = RingsOf(Which);
  auto Paint = [&](TCanvas& Canvas) {
    Canvas.Brush().SetColor(Fill);
    TPolygonRegion Region = RegionOf(Rings[0]);
    TRegionKind Kind = rkError;
    for (std::size_t Index = 1; Index < Rings.size(); ++Index)
      benchmark::DoNotOptimize(Kind = Region.CombineXor(RegionOf(Rings[Index])));
    Canvas.PaintRegion(Region);
    return Kind;
  };
  if (!CheckRegionPath(State, Which, Paint)) return;
  TBitmap Bitmap(Width, Height);
  for (auto _ : State) benchmark::DoNotOptimize(Paint(*Bitmap.Canvas()));
}

// Exclusive-or highlight: the same region painted in exclusive-or mode.
void BM_RegionPathXorPaint(benchmark::State& State) {
  const int Which = static_cast<int>(State.range(0));
  auto Paint = [&](TCanvas& Canvas) {
    Canvas.Brush().SetColor(clAqua);
    Canvas.Pen().SetMode(pmXor);
    return PaintOwnRegion(RingsOf(Which), Canvas);
  };
  if (!CheckRegionPath(State, Which, Paint, true)) return;
  TBitmap Bitmap(Width, Height);
  for (auto _ : State) benchmark::DoNotOptimize(Paint(*Bitmap.Canvas()));
}

void BM_QRegionPath(benchmark::State& State) {
  const int Which = static_cast<int>(State.range(0));
  const TRings& Rings = RingsOf(Which);
  QImage Image = WhiteImage();
  for (auto _ : State) {
    QRegion Region(QtPolygonOf(Rings[0]), Qt::WindingFill);
    for (std::size_t Index = 1; Index < Rings.size(); ++Index)
      Region = Region.xored(QRegion(QtPolygonOf(Rings[Index]), Qt::WindingFill));
    benchmark::DoNotOptimize(Region.rectCount());
    QPainter Painter(&Image);
    for (const QRect& Rect : Region) Painter.fillRect(Rect, QColor::fromRgb(QtFill));
  }
  State.counters["mismatch_px"] = Mismatches(Image, Which);
}

// Each ring filled by the winding rule in exclusive-or mode into a mask, the
// mask then painted. Qt fills by pixel centres too, but decides some pixels
// along the edges otherwise: mismatch_px says how many.
void BM_QtXorMaskPath(benchmark::State& State) {
  const int Which = static_cast<int>(State.range(0));
  const TRings& Rings = RingsOf(Which);
  QImage Image = WhiteImage();
  QImage Mask(Width, Height, QImage::Format_RGB32);
  for (auto _ : State) {
    Mask.fill(Qt::black);
    {
      QPainter Painter(&Mask);
      Painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      Painter.setPen(Qt::NoPen);
      Painter.setBrush(Qt::white);
      for (const TRing& Ring : Rings) Painter.drawPolygon(QtPolygonOf(Ring), Qt::WindingFill);
    }
    for (int Y = 0; Y < Height; ++Y) {
      const auto* From = reinterpret_cast<const QRgb*>(Mask.constScanLine(Y));
      auto* To = reinterpret_cast<QRgb*>(Image.scanLine(Y));
      for (int X = 0; X < Width; ++X)
        if ((From[X] & 0xFFFFFF) != 0) To[X] = QtFill;
    }
  }
  State.counters["mismatch_px"] = Mismatches(Image, Which);
}

// The baseline: all rings as one path, filled even-odd, as a plain polygon
// fill would draw them (not the exclusive-or of winding fills where a ring
// crosses itself).
void BM_EvenOddPathBaseline(benchmark::State& State) {
  const int Which = static_cast<int>(State.range(0));
  const TRings& Rings = RingsOf(Which);
  QImage Image = WhiteImage();
  for (auto _ : State) {
    QPainterPath Path;
    Path.setFillRule(Qt::OddEvenFill);
    for (const TRing& Ring : Rings) Path.addPolygon(QtPolygonOf(Ring));
    QPainter Painter(&Image);
    Painter.fillPath(Path, QColor::fromRgb(QtFill));
  }
  State.counters["mismatch_px"] = Mismatches(Image, Which);
}

void Cases(benchmark::internal::Benchmark* Bench) {
  Bench->ArgName("large")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_RegionPath)->Apply(Cases);
BENCHMARK(BM_RegionPathXorPaint)->Apply(Cases);
BENCHMARK(BM_RegionPathKindPerRing)->Apply(Cases)->Iterations(2);
BENCHMARK(BM_QRegionPath)->Apply(Cases)->Iterations(2);
BENCHMARK(BM_QtXorMaskPath)->Apply(Cases);
BENCHMARK(BM_EvenOddPathBaseline)->Apply(Cases);
