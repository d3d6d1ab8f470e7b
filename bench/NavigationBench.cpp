// The cost of the mouse tools and the wheel on the world-sized layer set at
// 1920 x 1080: a pan move and a zoom-frame move should cost a bitmap copy or
// a frame, whatever the map holds; a wheel step one full repaint. Compare
// with BM_RepaintWorld/1 from the same run.
#include "WorldLayers.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

struct TShownWorld {
  QWidget Window;
  TLumara* Map;
  int Paints = 0;
  TShownWorld() : Map(new TLumara(&Window)) {
    Window.resize(1920, 1080);
    Map->SetBounds(0, 0, 1920, 1080);
    Map->BeginUpdate();
    BuildWorld(*Map);
    Map->EndUpdate(true);
    Map->SetOnUpdate([this](TObject*) { ++Paints; });
    Window.show();
    QApplication::processEvents();
  }
  void Send(QEvent::Type Type, QPoint At, Qt::MouseButton Button, Qt::MouseButtons Held) {
    QMouseEvent Event(Type, QPointF(At), Map->mapToGlobal(QPointF(At)), Button, Held,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(Map, &Event);
  }
};

// Moves of a drag that is never released, back and forth between two points.
void DragMoves(benchmark::State& State, TMapTool Tool) {
  TShownWorld World;
  World.Map->SetCurrentTool(Tool);
  World.Send(QEvent::MouseButtonPress, {900, 500}, Qt::LeftButton, Qt::LeftButton);
  bool Far = false;
  for (auto _ : State) {
    Far = !Far;
    World.Send(QEvent::MouseMove, Far ? QPoint(1300, 800) : QPoint(700, 300), Qt::NoButton,
               Qt::LeftButton);
    benchmark::DoNotOptimize(World.Map->Canvas()->Image().constBits());
  }
  State.counters["repaints"] = World.Paints - 1;
}

void BM_PanMove(benchmark::State& State) { DragMoves(State, mtPan); }
BENCHMARK(BM_PanMove)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZoomFrameMove(benchmark::State& State) { DragMoves(State, mtZoomIn); }
BENCHMARK(BM_ZoomFrameMove)->Unit(benchmark::kMillisecond)->UseRealTime();

// One notch in or out about a point, and the paint it asks for.
void BM_WheelStep(benchmark::State& State) {
  TShownWorld World;
  World.Paints = 0;
  bool In = false;
  for (auto _ : State) {
    In = !In;
    QWheelEvent Event(QPointF(700, 400), World.Map->mapToGlobal(QPointF(700, 400)), QPoint(),
                      QPoint(0, In ? 120 : -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(World.Map, &Event);
    QApplication::processEvents();
  }
  State.counters["repaints/step"] =
      static_cast<double>(World.Paints) / static_cast<double>(State.iterations());
}
BENCHMARK(BM_WheelStep)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
