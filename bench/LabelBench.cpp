// What automatic labels add to a repaint: the demo's four world layers at
// 1920 x 1080, painted alternately without and with labels on the countries
// and the cities (the cities ranked by population), so that both figures
// come from the same stretch of a noisy machine. Reported per paint: the
// time without labels, with them, the difference and the ratio, and how
// many labels were placed. At a larger zoom most objects lie outside the
// view; the labelling cost follows the labels placed, not the layer sizes.
#include "Labels.h"
#include "MapObjects.h"

#include <QWidget>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

fs::path Maps() { return fs::path(__FILE__).parent_path().parent_path() / "demo" / "maps"; }

struct TDemoMap {
  QWidget Window;
  TLumara* Map;
  TMapLayer* Countries = nullptr;
  TMapLayer* Cities = nullptr;
  bool Loaded = false;

  TDemoMap() : Map(new TLumara(&Window)) {
    Map->SetBounds(0, 0, 1920, 1080);
    Map->SetLumaraDraw(false);
    Map->BeginUpdate();
    for (const char* File : {"ocean_ll.mif", "world_ll.mif", "grid15_ll.mif", "wldcty25_ll.mif"}) {
      const fs::path Path = Maps() / File;
      if (!fs::exists(Path)) return;
      Map->Layers()->Add(Path.string(), File);
    }
    Map->EndUpdate(false);
    Countries = Map->Layers()->GetLayer(1);
    Cities = Map->Layers()->GetLayer(3);
    Cities->SetLabelPriorityField("population");
    Loaded = true;
  }

  // Which: 1 the countries, 2 the cities, 3 both.
  void Label(bool On, bool Halo, int Which) {
    Countries->SetAutoLabel(On && (Which & 1) != 0);
    Cities->SetAutoLabel(On && (Which & 2) != 0);
    for (TMapLayer* Layer : {Countries, Cities}) Layer->SetLabelHalo(Halo);
  }

  // The wall time of a paint, and the processor time of this thread (less
  // disturbed by other work on a shared machine).
  struct TTimes {
    double Wall = 0, Processor = 0;
  };
  TTimes Paint() {
    const auto Started = std::chrono::steady_clock::now();
    const double ProcessorStarted = ThreadMilliseconds();
    Map->Paint();
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Started)
                .count(),
            ThreadMilliseconds() - ProcessorStarted};
  }
  static double ThreadMilliseconds() {
    timespec Now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return static_cast<double>(Now.tv_sec) * 1e3 + static_cast<double>(Now.tv_nsec) / 1e6;
  }
};

// Args: zoom, halo, which layers are labelled (1 countries, 2 cities, 3 both).
void BM_LabelsAddedToRepaint(benchmark::State& State) {
  TDemoMap Demo;
  if (!Demo.Loaded) {
    State.SkipWithError("demo/maps is missing");
    return;
  }
  const auto Zoom = static_cast<Extended>(State.range(0));
  Demo.Map->SetZoom(Zoom);
  if (Zoom > 1) { // Europe
    Demo.Map->SetCenterX(10);
    Demo.Map->SetCenterY(50);
  }
  const bool Halo = State.range(1) != 0;
  const auto Which = static_cast<int>(State.range(2));
  // The first labelled paint measures every text it meets; later ones find
  // them measured. It is reported apart.
  Demo.Label(true, Halo, Which);
  const TDemoMap::TTimes First = Demo.Paint();
  TDemoMap::TTimes Without, With;
  std::size_t Placed = 0;
  for (auto _ : State) {
    Demo.Label(false, Halo, Which);
    const TDemoMap::TTimes Plain = Demo.Paint();
    Demo.Label(true, Halo, Which);
    const TDemoMap::TTimes Labelled = Demo.Paint();
    Without.Wall += Plain.Wall;
    Without.Processor += Plain.Processor;
    With.Wall += Labelled.Wall;
    With.Processor += Labelled.Processor;
    Placed = Demo.Map->PlacedLabels().size();
  }
  const auto Paints = static_cast<double>(State.iterations());
  State.counters["ms_without"] = Without.Wall / Paints;
  State.counters["ms_added"] = (With.Wall - Without.Wall) / Paints;
  State.counters["ratio"] = With.Wall / Without.Wall;
  State.counters["cpu_ms_without"] = Without.Processor / Paints;
  State.counters["cpu_ms_added"] = (With.Processor - Without.Processor) / Paints;
  State.counters["cpu_ratio"] = With.Processor / Without.Processor;
  State.counters["ms_first_labelled"] = First.Wall;
  State.counters["labels"] = static_cast<double>(Placed);
  State.counters["displayed"] = Demo.Map->Displayed()->Count();
}
BENCHMARK(BM_LabelsAddedToRepaint)
    ->Args({1, 0, 3})
    ->Args({1, 0, 1})
    ->Args({1, 0, 2})
    ->Args({1, 1, 3})
    ->Args({8, 0, 3})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

} // namespace
