// The attribute grid on a large layer: showing it through the first paint,
// scrolling one page, and the heap the shown rows take. Each figure is
// measured on a small layer too, as the baseline: the grid's work should not
// grow with the rows.
#include "DataBrowser.h"
#include "MapObjects.h"

#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>

namespace {

// A map with one layer of Rows point objects and six fields of every kind.
struct TBrowserWorld {
  QWidget Window;
  TLumara* Map; // owned by Window
  TMapLayer* Layer;

  explicit TBrowserWorld(int Rows) : Map(new TLumara(&Window)) {
    Map->SetBounds(0, 0, 800, 600);
    Map->BeginUpdate();
    Layer = Map->Layers()->Add("", "towns");
    TDataFields& Fields = Layer->Fields();
    Fields.Add("Name", dtString, 40);
    Fields.Add("People", dtInteger, 0);
    Fields.Add("Area", dtFloat, 0);
    Fields.Add("Budget", dtDecimal, 0);
    Fields.Add("Founded", dtDate, 0);
    Fields.Add("Region", dtString, 20);
    for (int I = 0; I < Rows; ++I) {
      auto& Town = static_cast<TSymbol&>(*Layer->NewObject(&NewMapObject<TSymbol>));
      Town.SetX(I % 360 - 180);
      Town.SetY(I % 180 - 90);
      TDataFields& Record = Town.Fields();
      Record.GetFields(0).SetAsString("Town number " + std::to_string(I));
      Record.GetFields(1).SetAsInteger(I * 7);
      Record.GetFields(2).SetAsFloat(I * 0.25);
      Record.GetFields(3).SetAsDecimal(I * 1.5);
      Record.GetFields(4).SetAsDate(40000 + I % 5000);
      Record.GetFields(5).SetAsString(I % 2 ? "North" : "South");
    }
    Map->EndUpdate(false);
  }
};

// Built once per size: making 100 000 objects takes longer than what is measured.
TBrowserWorld& World(int Rows) {
  static std::map<int, std::unique_ptr<TBrowserWorld>> Worlds;
  auto& Entry = Worlds[Rows];
  if (!Entry) Entry = std::make_unique<TBrowserWorld>(Rows);
  return *Entry;
}

std::unique_ptr<TDataBrowser> ShownBrowser() {
  auto Browser = std::make_unique<TDataBrowser>();
  Browser->resize(800, 600);
  Browser->show();
  return Browser;
}

// SetLayer through the first paint of the whole grid (headers and cells).
void BM_DataBrowserShowLayer(benchmark::State& State) {
  TBrowserWorld& Shown = World(static_cast<int>(State.range(0)));
  auto Browser = ShownBrowser();
  for (auto _ : State) {
    Browser->SetLayer(Shown.Layer);
    benchmark::DoNotOptimize(Browser->grab());
    State.PauseTiming();
    State.counters["rows"] = Browser->RowCount() - 1;
    Browser->SetLayer(nullptr);
    State.ResumeTiming();
  }
}
BENCHMARK(BM_DataBrowserShowLayer)
    ->Arg(100)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One page down (back to the top at the end) and the paint of the rows it
// brings into view.
void BM_DataBrowserScrollPage(benchmark::State& State) {
  TBrowserWorld& Shown = World(static_cast<int>(State.range(0)));
  auto Browser = ShownBrowser();
  Browser->SetLayer(Shown.Layer);
  (void)Browser->grab();
  QScrollBar& Bar = *Browser->verticalScrollBar();
  QImage Cells(Browser->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  QImage Numbers(Browser->verticalHeader()->viewport()->size(),
                 QImage::Format_ARGB32_Premultiplied);
  State.counters["pages"] = static_cast<double>(Bar.maximum()) / Bar.pageStep();
  for (auto _ : State) {
    const int Next = Bar.value() + Bar.pageStep();
    Bar.setValue(Next > Bar.maximum() ? 0 : Next);
    // Painted as the window system would paint the two scrolled parts.
    Browser->viewport()->render(&Cells);
    Browser->verticalHeader()->viewport()->render(&Numbers);
  }
}
BENCHMARK(BM_DataBrowserScrollPage)
    ->Arg(100)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// Heap taken by showing the layer (and painting it once), per row shown.
void BM_DataBrowserBytesPerRow(benchmark::State& State) {
  const int Rows = static_cast<int>(State.range(0));
  TBrowserWorld& Shown = World(Rows);
  auto Browser = ShownBrowser();
  (void)Browser->grab();
  double Bytes = 0;
  for (auto _ : State) {
    const auto Before = mallinfo2().uordblks;
    Browser->SetLayer(Shown.Layer);
    (void)Browser->grab();
    const auto After = mallinfo2().uordblks;
    Bytes = static_cast<double>(After) - static_cast<double>(Before);
    Browser->SetLayer(nullptr);
  }
  State.counters["bytes_per_row"] = Bytes / Rows;
  State.counters["bytes"] = Bytes;
}
BENCHMARK(BM_DataBrowserBytesPerRow)->Arg(100)->Arg(100000)->Iterations(3);

} // namespace
