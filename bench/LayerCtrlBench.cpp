// The layer list over maps of few and many layers: adding, moving and
// deleting one layer, through the repaint that follows. Each case runs on a
// map alone too (second argument 0), so the list's own share is the
// difference; it should not grow with the number of layers once the rows
// fill the window (100 and 1000 layers; 10 layers fill less of it).
#include "LayerCtrl.h"
#include "MapObjects.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace {

struct TLayerList {
  std::unique_ptr<TLumara> Map = std::make_unique<TLumara>();
  std::unique_ptr<TLayerControl> Control;

  TLayerList(int Layers, bool WithControl) {
    for (int Index = 0; Index < Layers; ++Index)
      Map->Layers()->Add("", "layer " + std::to_string(Index));
    if (!WithControl) return;
    Control = std::make_unique<TLayerControl>();
    Control->resize(240, 400);
    Control->SetMap(Map.get());
    Control->SetItemIndex(0); // at the top, where the changes happen
    Control->show();
    // Painting counts only once the window is on screen.
    for (int Round = 0;
         Round < 100 && !(Control->windowHandle() && Control->windowHandle()->isExposed()); ++Round)
      QApplication::processEvents();
    QApplication::processEvents();
  }
  ~TLayerList() { Control.reset(); }
};

void Settle() { QApplication::processEvents(); }

void BM_LayerListAddDelete(benchmark::State& State) {
  TLayerList List(static_cast<int>(State.range(0)), State.range(1) != 0);
  TMapLayers& Layers = *List.Map->Layers();
  for (auto _ : State) {
    Layers.Insert("", 0);
    Settle();
    Layers.Delete(0);
    Settle();
  }
}

void BM_LayerListMove(benchmark::State& State) {
  TLayerList List(static_cast<int>(State.range(0)), State.range(1) != 0);
  TMapLayers& Layers = *List.Map->Layers();
  for (auto _ : State) {
    Layers.Move(0, 1);
    Settle();
    Layers.Move(1, 0);
    Settle();
  }
}

void BM_LayerListToggle(benchmark::State& State) {
  TLayerList List(static_cast<int>(State.range(0)), State.range(1) != 0);
  TMapLayer& Layer = *List.Map->Layers()->GetLayer(0);
  for (auto _ : State) {
    Layer.SetAutoLabel(!Layer.AutoLabel());
    Settle();
  }
}

void Cases(benchmark::internal::Benchmark* Bench) {
  for (int Layers : {10, 100, 1000})
    for (int WithControl : {0, 1}) Bench->Args({Layers, WithControl});
  Bench->ArgNames({"layers", "control"})->Unit(benchmark::kMicrosecond)->UseRealTime();
}

BENCHMARK(BM_LayerListAddDelete)->Apply(Cases);
BENCHMARK(BM_LayerListMove)->Apply(Cases);
BENCHMARK(BM_LayerListToggle)->Apply(Cases);

} // namespace
