// Full repaint of a world-sized layer set at 1920 x 1080, against a bare
// QPainter drawing the same converted shapes; conversion throughput; picking
// latency; memory per stored vertex.
#include "Canvas.h"
#include "WorldLayers.h"

#include <QPainter>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cmath>
#include <malloc.h>
#include <string>

namespace {

struct TWorldView {
  QWidget Window;
  TLumara* Map;
  TWorldSize Size;
  explicit TWorldView(Extended Zoom) : Map(new TLumara(&Window)) {
    Map->SetBounds(0, 0, 1920, 1080);
    Map->BeginUpdate();
    Size = BuildWorld(*Map);
    Map->EndUpdate(false);
    Map->SetZoom(Zoom);
    if (Zoom > 1) {
      Map->SetCenterX(9);
      Map->SetCenterY(9);
    }
  }
};

void BM_RepaintWorld(benchmark::State& State) {
  TWorldView View(static_cast<Extended>(State.range(0)));
  for (auto _ : State) {
    View.Map->Paint();
    benchmark::DoNotOptimize(View.Map->MapBitmap()->Image().constBits());
  }
  State.counters["vertices"] = static_cast<double>(View.Size.Vertices);
  State.counters["displayed"] = View.Map->Displayed()->Count();
}
BENCHMARK(BM_RepaintWorld)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same repaint in the plain or full look (second argument 0 or 1) with
// smooth edges off and on (third argument 0 or 1), side by side in one run.
void BM_RepaintWorldSmooth(benchmark::State& State) {
  TWorldView View(static_cast<Extended>(State.range(0)));
  View.Map->SetStyleMode(State.range(1) != 0 ? smFull : smBasic);
  View.Map->SetAntialiasing(State.range(2) != 0);
  for (auto _ : State) {
    View.Map->Paint();
    benchmark::DoNotOptimize(View.Map->MapBitmap()->Image().constBits());
  }
  State.SetLabel(State.range(2) != 0 ? "smooth" : "exact");
}
BENCHMARK(BM_RepaintWorldSmooth)
    ->Args({1, 0, 0})
    ->Args({1, 0, 1})
    ->Args({1, 1, 0})
    ->Args({1, 1, 1})
    ->Args({8, 0, 0})
    ->Args({8, 0, 1})
    ->Args({8, 1, 0})
    ->Args({8, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One layer at a time at world view: where a repaint spends its time.
void BM_RepaintWorldLayer(benchmark::State& State) {
  TWorldView View(1);
  for (int Index = 0; Index < View.Map->Layers()->Count(); ++Index)
    View.Map->Layers()->GetLayer(Index)->SetVisible(Index == State.range(0));
  for (auto _ : State) View.Map->Paint();
  State.SetLabel(View.Map->Layers()->GetLayer(static_cast<int>(State.range(0)))->Name());
}
BENCHMARK(BM_RepaintWorldLayer)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same shapes as the map draws them, converted once beforehand and drawn
// straight with QPainter: regions as even-odd polygons with an outline, grid
// lines as polylines, towns as one glyph each. At a pixel ratio the shapes
// are converted to device pixels and drawn on an image of the device size,
// with Qt's one-pixel pen and the font at the device size.
class TBareWorld {
public:
  TBareWorld(TWorldView& View, double Ratio)
      : FImage(DeviceLength(1920, Ratio), DeviceLength(1080, Ratio), QImage::Format_RGB32),
        FFont("DejaVu Sans") {
    const TViewTransform Device = View.Map->View().Scaled(Ratio, FImage.width(), FImage.height());
    const TMapBounds Visible = View.Map->GetViewBounds();
    TPixels Pixels;
    for (TMapLayer& Layer : *View.Map->Layers())
      for (const auto& Object : Layer) {
        if (!Object->IntersectsRect(Visible.MinX, Visible.MinY, Visible.MaxX, Visible.MaxY))
          continue;
        if (auto* Town = dynamic_cast<TSymbol*>(Object.get())) {
          const TPoint P = Device.MapToScreen(Town->X(), Town->Y(), true);
          FGlyphs.emplace_back(P.x, P.y);
          continue;
        }
        QPolygon All;
        for (const TPart& Part : Object->Parts()) {
          Device.PointsToPixels(Part.Points(), View.Map->UseGeneralization(),
                                View.Map->GeneralizationLevel(), Pixels);
          QPolygon Ring;
          for (const TPoint& P : Pixels) Ring << QPoint(P.x, P.y);
          if (dynamic_cast<TPolyline*>(Object.get()))
            FLines.push_back(Ring);
          else
            All << Ring;
        }
        if (!All.isEmpty())
          FAreas.emplace_back(QColor(GetRValue(Object->Brush().Color()), 160, 120), All);
      }
    FFont.setPixelSize(static_cast<int>(std::lround(11 * Ratio))); // 8 points
  }

  void Paint() {
    QPainter Painter(&FImage);
    Painter.fillRect(FImage.rect(), Qt::white);
    Painter.setPen(Qt::black);
    for (const auto& [Color, Polygon] : FAreas) {
      Painter.setBrush(Color);
      Painter.drawPolygon(Polygon, Qt::OddEvenFill);
    }
    for (const QPolygon& Line : FLines) Painter.drawPolyline(Line);
    Painter.setFont(FFont);
    for (const QPoint& P : FGlyphs) Painter.drawText(P, "o");
    Painter.end();
    benchmark::DoNotOptimize(FImage.constBits());
  }

private:
  QImage FImage;
  QFont FFont;
  std::vector<std::pair<QColor, QPolygon>> FAreas;
  std::vector<QPolygon> FLines;
  std::vector<QPoint> FGlyphs;
};

void BM_RepaintWorldBareQPainter(benchmark::State& State) {
  TWorldView View(static_cast<Extended>(State.range(0)));
  TBareWorld Bare(View, 1);
  for (auto _ : State) Bare.Paint();
}
BENCHMARK(BM_RepaintWorldBareQPainter)
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The world at 1920 x 1080 window pixels on a high-density screen: the map's
// repaint at pixel ratio Arg / 4 (4: ratio 1, 6: 1.5, 8: 2), beside the bare
// QPainter floor at the same device size. Zoom 1, the whole world.
void BM_RepaintWorldAtRatio(benchmark::State& State) {
  TWorldView View(1);
  const double Ratio = static_cast<double>(State.range(0)) / 4;
  View.Map->SetPixelRatio(Ratio);
  for (auto _ : State) {
    View.Map->Paint();
    benchmark::DoNotOptimize(View.Map->MapBitmap()->Image().constBits());
  }
  State.SetLabel("ratio " + std::to_string(Ratio).substr(0, 4));
}
BENCHMARK(BM_RepaintWorldAtRatio)->Arg(4)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_RepaintWorldBareQPainterAtRatio(benchmark::State& State) {
  TWorldView View(1);
  const double Ratio = static_cast<double>(State.range(0)) / 4;
  TBareWorld Bare(View, Ratio);
  for (auto _ : State) Bare.Paint();
  State.SetLabel("ratio " + std::to_string(Ratio).substr(0, 4));
}
BENCHMARK(BM_RepaintWorldBareQPainterAtRatio)
    ->Arg(4)
    ->Arg(6)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond);

void BM_PointsToPixels(benchmark::State& State) {
  TWorldView View(1);
  TMapLayer& Countries = *View.Map->Layers()->GetLayer(0);
  TPixels Pixels;
  long Points = 0;
  for (auto _ : State)
    for (const auto& Object : Countries)
      for (const TPart& Part : Object->Parts()) {
        PointsToPixels(Part.Points(), *View.Map, Pixels);
        Points += Part.Points().Count();
        benchmark::DoNotOptimize(Pixels.data());
      }
  State.counters["points/s"] =
      benchmark::Counter(static_cast<double>(Points), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PointsToPixels)->Unit(benchmark::kMillisecond);

void BM_SelectObjectAt(benchmark::State& State) {
  TWorldView View(1);
  View.Map->Paint();
  const Extended Clicks[][2] = {{-171, -81}, {9, 9}, {100, 40}, {-60, 120}, {170, 85}};
  std::size_t Next = 0;
  for (auto _ : State) {
    const auto& Click = Clicks[Next++ % std::size(Clicks)];
    View.Map->SelectObjectAt(Click[0], Click[1], true);
  }
}
BENCHMARK(BM_SelectObjectAt)->Unit(benchmark::kMicrosecond);

void BM_BytesPerVertex(benchmark::State& State) {
  for (auto _ : State) {
    const std::size_t Before = mallinfo2().uordblks;
    auto View = std::make_unique<TWorldView>(1);
    const std::size_t After = mallinfo2().uordblks;
    const long Vertices = View->Size.Vertices + (25 * 181 + 13 * 361) + View->Size.Symbols;
    State.counters["bytes/vertex"] =
        static_cast<double>(After - Before) / static_cast<double>(Vertices);
    State.counters["vertex bytes"] = sizeof(TMapPoint);
  }
}
BENCHMARK(BM_BytesPerVertex)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
