// A layer of up to a million point objects at 1920 x 1080: painting it at
// world view, picking an object after a paint, and what leaves the map's
// lists (deleting the painted layer or its objects one by one, clearing a
// selection, taking a layer out of the selection). The work on the lists is
// reported per object: it stays flat as the layer grows when nothing is
// quadratic.
#include "MapObjects.h"

#include <QWidget>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <random>

namespace {

// Towns clustered round a few thousand centres, as real places are.
void AddTowns(TMapLayer& Layer, int Count, unsigned Seed = 7) {
  std::mt19937 Random(Seed);
  std::uniform_real_distribution<double> Longitude(-170, 170), Latitude(-60, 75);
  std::normal_distribution<double> Jitter(0, 1.5);
  std::vector<std::pair<double, double>> Centres(2000);
  for (auto& [X, Y] : Centres) X = Longitude(Random), Y = Latitude(Random);
  std::uniform_int_distribution<std::size_t> Pick(0, Centres.size() - 1);
  for (int Index = 0; Index < Count; ++Index) {
    auto& Town = static_cast<TSymbol&>(*Layer.NewObject(&NewMapObject<TSymbol>));
    const auto& [X, Y] = Centres[Pick(Random)];
    Town.SetX(X + Jitter(Random));
    Town.SetY(Y + Jitter(Random));
    Town.SetShape(35 + Index % 4);
  }
}

struct TTownMap {
  QWidget Window;
  TLumara* Map;
  explicit TTownMap(int Count, int Layers = 1) : Map(new TLumara(&Window)) {
    Map->SetBounds(0, 0, 1920, 1080);
    Map->BeginUpdate();
    for (int Index = 0; Index < Layers; ++Index)
      AddTowns(*Map->Layers()->Add("", "towns"), Count, 7 + Index);
    Map->EndUpdate(false);
  }
  [[nodiscard]] TMapLayer& Layer(int Index = 0) const { return *Map->Layers()->GetLayer(Index); }
};

struct TSelectRect {
  Extended X0, Y0, X1, Y1;
};

void PerObject(benchmark::State& State, std::chrono::steady_clock::duration Elapsed, int Objects) {
  const double Seconds = std::chrono::duration<double>(Elapsed).count();
  State.SetIterationTime(Seconds);
  State.counters["ns_per_object"] =
      benchmark::Counter(Seconds * 1e9 / Objects, benchmark::Counter::kAvgIterations);
}

template <class TWork>
void TimeOnce(benchmark::State& State, int Objects, TWork&& Work) {
  const auto Started = std::chrono::steady_clock::now();
  Work();
  PerObject(State, std::chrono::steady_clock::now() - Started, Objects);
}

// A checksum of the picture, to compare the pictures of two builds.
double PictureSum(const QImage& Image) {
  std::uint32_t Sum = 0;
  for (int Y = 0; Y < Image.height(); ++Y) {
    const auto* Row = reinterpret_cast<const std::uint32_t*>(Image.constScanLine(Y));
    for (int X = 0; X < Image.width(); ++X) Sum = Sum * 31 + (Row[X] & 0xFFFFFF);
  }
  return Sum;
}

void BM_PaintTowns(benchmark::State& State) {
  TTownMap Towns(static_cast<int>(State.range(0)));
  for (auto _ : State) {
    Towns.Map->Paint();
    benchmark::DoNotOptimize(Towns.Map->MapBitmap()->Image().constBits());
  }
  State.counters["displayed"] = Towns.Map->Displayed()->Count();
  State.counters["picture"] = PictureSum(Towns.Map->MapBitmap()->Image());
}
BENCHMARK(BM_PaintTowns)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// What any paint of the layer costs at least: visiting every object once
// and asking it whether it lies in view, as the paint's cull does, with
// nothing drawn. The paint's time beyond this is the drawing and the
// picking grid.
void BM_VisitTowns(benchmark::State& State) {
  TTownMap Towns(static_cast<int>(State.range(0)));
  const TMapBounds Shown = Towns.Map->View().ViewBounds();
  for (auto _ : State) {
    int InView = 0;
    for (const auto& Object : Towns.Layer())
      InView += Object->IntersectsRect(Shown.MinX, Shown.MinY, Shown.MaxX, Shown.MaxY);
    benchmark::DoNotOptimize(InView);
  }
}
BENCHMARK(BM_VisitTowns)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Markers of every shape in several fonts, sizes, styles and colours over
// areas and lines, some selected with the full-repaint pattern.
void BM_PaintMixedMarkers(benchmark::State& State) {
  QWidget Window;
  auto* Map = new TLumara(&Window);
  Map->SetBounds(0, 0, 800, 600);
  Map->SetFastSelection(State.range(0) == 0);
  Map->BeginUpdate();
  TMapLayer& Areas = *Map->Layers()->Add("", "areas");
  std::mt19937 Random(5);
  std::uniform_real_distribution<double> Lon(-180, 180), Lat(-90, 90);
  for (int Index = 0; Index < 40; ++Index) {
    auto& Region = static_cast<TRegion&>(*Areas.NewObject(&NewMapObject<TRegion>));
    const double X = Lon(Random), Y = Lat(Random);
    TMapPoints& Ring = Region.Parts().Add().Points();
    for (const auto& [DX, DY] : {std::pair{0, 0}, {30, 5}, {20, 25}, {-5, 20}})
      Ring.Add(X + DX, Y + DY, 0);
    Region.Brush().SetColor(RGB(Index * 6, 200 - Index * 3, 120));
  }
  TMapLayer& Marks = *Map->Layers()->Add("", "marks");
  const char* const Fonts[] = {"DejaVu Sans", "DejaVu Serif", "Liberation Mono", "NoSuchFont"};
  std::vector<TCustomMapObject*> Chosen;
  for (int Index = 0; Index < 4000; ++Index) {
    auto& Mark = static_cast<TSymbol&>(*Marks.NewObject(&NewMapObject<TSymbol>));
    Mark.SetX(Lon(Random));
    Mark.SetY(Lat(Random));
    Mark.SetShape(31 + Index % 225);
    Mark.Font().SetName(Fonts[Index % 4]);
    Mark.Font().SetSize(6 + Index % 5 * 4);
    Mark.Font().SetStyle(static_cast<TFontStyles>(Index % 3 == 0 ? fsBold : 0));
    Mark.Font().SetColor(RGB(Index % 255, 40, 255 - Index % 200));
    if (Index % 50 == 0) Chosen.push_back(&Mark);
  }
  Map->EndUpdate(false);
  Map->Paint();
  for (TCustomMapObject* Object : Chosen) Map->Selection()->Add(Object, false);
  for (auto _ : State) Map->Paint();
  State.counters["picture"] = PictureSum(Map->MapBitmap()->Image());
}
BENCHMARK(BM_PaintMixedMarkers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Clicks at random window positions after a paint; the first pick after the
// paint is made before the clock runs.
void BM_PickAfterPaint(benchmark::State& State) {
  TTownMap Towns(static_cast<int>(State.range(0)));
  Towns.Map->Paint();
  std::mt19937 Random(3);
  std::uniform_int_distribution<int> X(0, 1919), Y(0, 1079);
  Extended MX = 0, MY = 0;
  Towns.Map->ScreenToMap(960, 540, MX, MY);
  Towns.Map->SelectObjectAt(MX, MY, true);
  for (auto _ : State) {
    Towns.Map->ScreenToMap(X(Random), Y(Random), MX, MY);
    Towns.Map->SelectObjectAt(MX, MY, true);
  }
}
BENCHMARK(BM_PickAfterPaint)->Arg(44'691)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

// The first pick after each paint, which may have to look at every object.
void BM_FirstPickAfterPaint(benchmark::State& State) {
  TTownMap Towns(static_cast<int>(State.range(0)));
  Extended MX = 0, MY = 0;
  Towns.Map->ScreenToMap(700, 400, MX, MY);
  for (auto _ : State) {
    State.PauseTiming();
    Towns.Map->Paint();
    State.ResumeTiming();
    Towns.Map->SelectObjectAt(MX, MY, true);
  }
}
BENCHMARK(BM_FirstPickAfterPaint)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// Rectangle selection on a million towns, through the layer's index and by
// the walk over every object (the index switched off), in
// turn in each iteration. The time is the index's; walk_per_index is the
// walk's time over it, in CPU time of the thread (the machine is shared),
// walk_ms the walk's own. Range: the rectangle's width in degrees (half as
// high), centred on the first town. Each selection starts empty; emptying
// it is not timed. Highlights are not drawn (full-repaint mode), so the
// time is the search's and the selection's own.
struct TRectRuns {
  double Index = 0, Walk = 0; // seconds of CPU time
  int Selected = 0;
};

TSelectRect TownRect(const TTownMap& Towns, double Width) {
  const auto& Town = static_cast<const TSymbol&>(*Towns.Layer().GetObjects(0));
  return {Town.X() - Width / 2, Town.Y() - Width / 4, Town.X() + Width / 2, Town.Y() + Width / 4};
}

double ThreadSeconds() {
  timespec Now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
  return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) * 1e-9;
}

double SelectTimed(TLumara& Map, const TSelectRect& R, bool ByWalk) {
  // Without the index every object is asked.
  Map.SetIndexRectSelection(!ByWalk);
  const double Started = ThreadSeconds();
  Map.SelectObjectsInRect(R.X0, R.Y0, R.X1, R.Y1, false);
  const double Elapsed = ThreadSeconds() - Started;
  Map.SetIndexRectSelection(true);
  return Elapsed;
}

void Report(benchmark::State& State, const TRectRuns& Runs) {
  State.counters["walk_per_index"] = Runs.Walk / Runs.Index;
  State.counters["walk_ms"] =
      benchmark::Counter(Runs.Walk * 1e3, benchmark::Counter::kAvgIterations);
  State.counters["selected"] = Runs.Selected;
}

void BM_SelectInRect(benchmark::State& State) {
  TTownMap Towns(1'000'000);
  Towns.Map->SetFastSelection(false);
  const TSelectRect R = TownRect(Towns, static_cast<double>(State.range(0)));
  Towns.Map->SelectObjectsInRect(R.X0, R.Y0, R.X1, R.Y1, true); // builds the index
  TRectRuns Runs;
  for (auto _ : State) {
    Towns.Map->Selection()->Clear();
    const double Index = SelectTimed(*Towns.Map, R, false);
    Runs.Selected = Towns.Map->Selection()->Count();
    Towns.Map->Selection()->Clear();
    Runs.Walk += SelectTimed(*Towns.Map, R, true);
    Runs.Index += Index;
    State.SetIterationTime(Index);
    // The walk dropped the index: built again, untimed, for the next turn.
    Towns.Map->Selection()->Clear();
    Towns.Map->SelectObjectsInRect(R.X0, R.Y0, R.X1, R.Y1, true);
  }
  Report(State, Runs);
}
BENCHMARK(BM_SelectInRect)
    ->Arg(2)
    ->Arg(180)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

// The first rectangle selection on a fresh map builds the index; a walk on
// the same map is the baseline.
void BM_FirstSelectInRect(benchmark::State& State) {
  TRectRuns Runs;
  for (auto _ : State) {
    TTownMap Towns(1'000'000);
    Towns.Map->SetFastSelection(false);
    const TSelectRect R = TownRect(Towns, 2);
    Runs.Walk += SelectTimed(*Towns.Map, R, true);
    Towns.Map->Selection()->Clear();
    const double Index = SelectTimed(*Towns.Map, R, false);
    Runs.Index += Index;
    Runs.Selected = Towns.Map->Selection()->Count();
    State.SetIterationTime(Index);
  }
  Report(State, Runs);
}
BENCHMARK(BM_FirstSelectInRect)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_DeletePaintedLayer(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0));
  for (auto _ : State) {
    TTownMap Towns(Count);
    Towns.Map->Paint();
    TimeOnce(State, Count, [&] { Towns.Map->Layers()->Delete(0); });
  }
}

void BM_ClearPaintedLayer(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0));
  for (auto _ : State) {
    TTownMap Towns(Count);
    Towns.Map->Paint();
    TimeOnce(State, Count, [&] { Towns.Layer().DeleteObjects(); });
  }
}

// Range 1: 0 deletes from the end, 1 from the front.
void BM_DeleteObjectsOneByOne(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0));
  const bool FromFront = State.range(1) == 1;
  for (auto _ : State) {
    TTownMap Towns(Count);
    Towns.Map->Paint();
    TMapLayer& Layer = Towns.Layer();
    TimeOnce(State, Count, [&] {
      while (Layer.GetObjectCount() > 0)
        Layer.DeleteObject(FromFront ? 0 : Layer.GetObjectCount() - 1);
    });
  }
}

// Every object of the layer selected, inside an update bracket so that the
// lists' own work is measured, not the highlights.
void SelectAll(TLumara& Map, const TMapLayer& Layer) {
  for (const auto& Object : Layer) Map.Selection()->Add(Object.get(), false);
}

void BM_ClearSelection(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0));
  for (auto _ : State) {
    TTownMap Towns(Count);
    Towns.Map->Paint();
    Towns.Map->BeginUpdate();
    SelectAll(*Towns.Map, Towns.Layer());
    TimeOnce(State, Count, [&] { Towns.Map->Selection()->Clear(); });
    Towns.Map->EndUpdate(false);
  }
}

// Two layers selected whole; hiding one takes its objects out of the selection.
void BM_RemoveLayerFromSelection(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0));
  for (auto _ : State) {
    TTownMap Towns(Count / 2, 2);
    Towns.Map->Paint();
    Towns.Map->BeginUpdate();
    SelectAll(*Towns.Map, Towns.Layer(0));
    SelectAll(*Towns.Map, Towns.Layer(1));
    TimeOnce(State, Count / 2, [&] { Towns.Layer(0).SetVisible(false); });
    Towns.Map->EndUpdate(false);
  }
}

void ListSizes(benchmark::internal::Benchmark* Bench) {
  for (const int Count : {10'000, 100'000, 1'000'000}) Bench->Arg(Count);
  Bench->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
}

BENCHMARK(BM_DeletePaintedLayer)->Apply(ListSizes);
BENCHMARK(BM_ClearPaintedLayer)->Apply(ListSizes);
BENCHMARK(BM_DeleteObjectsOneByOne)
    ->ArgsProduct({{10'000, 100'000, 1'000'000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(BM_ClearSelection)->Apply(ListSizes);
BENCHMARK(BM_RemoveLayerFromSelection)->Apply(ListSizes);

} // namespace
