// The combo box of layers following one change of a map of many layers:
// adding, inserting, moving, exchanging and deleting one layer, with the
// combo box attached, with none (the map's own cost), and with a plain combo
// box that lists every layer anew on each notification (the cost a change
// would have if it grew with the list).
#include "LayersComboBox.h"
#include "Lumara.h"

#include <QComboBox>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace {

// Lists the map's layers anew on every layer notification.
class TRebuildingLink : public TMapDataLink {
public:
  explicit TRebuildingLink(QComboBox& Combo) : FCombo(Combo) {}
  void MapEvent(TMapDataLinkEvent Event, TObject* Sender, int) override {
    if (Event != mdlAfterAddLayer && Event != mdlAfterDelLayer && Event != mdlMoveLayer &&
        Event != mdlExchangeLayer)
      return;
    (void)Sender;
    FCombo.clear();
    for (TMapLayer* Layer : Map()->Layers()->Listed())
      FCombo.addItem(QString::fromStdString(Layer->Name()),
                     QVariant::fromValue(static_cast<void*>(Layer)));
  }

private:
  QComboBox& FCombo;
};

enum TObserver { obNone, obLayersComboBox, obRebuilding };

struct TLayeredMap {
  QWidget Window;
  TLumara* Map;
  TLayersComboBox* Combo = nullptr;
  QComboBox* Plain = nullptr;
  std::unique_ptr<TRebuildingLink> Rebuilding;

  TLayeredMap(int Layers, TObserver Observer) : Map(new TLumara(&Window)) {
    if (Observer == obLayersComboBox) {
      Combo = new TLayersComboBox(&Window);
      Combo->SetMap(Map);
    } else if (Observer == obRebuilding) {
      Plain = new QComboBox(&Window);
      Rebuilding = std::make_unique<TRebuildingLink>(*Plain);
      Rebuilding->SetMap(Map);
    }
    for (int Index = 0; Index < Layers; ++Index)
      Map->Layers()->Add("", "layer " + std::to_string(Index));
    if (Combo) Combo->SetItemIndex(Layers / 2);
  }
  ~TLayeredMap() {
    if (Rebuilding) Rebuilding->SetMap(nullptr);
  }
};

void Label(benchmark::State& State) {
  static const char* const Names[] = {"map alone", "layers combo box", "rebuilding combo box"};
  State.SetLabel(Names[State.range(1)]);
}

void BM_ComboAddAndDeleteLayer(benchmark::State& State) {
  TLayeredMap Fixture(static_cast<int>(State.range(0)), static_cast<TObserver>(State.range(1)));
  TMapLayers& Layers = *Fixture.Map->Layers();
  for (auto _ : State) {
    Layers.Add("", "new");
    Layers.Delete(Layers.Count() - 1);
  }
  Label(State);
}

void BM_ComboInsertAndDeleteLayer(benchmark::State& State) {
  TLayeredMap Fixture(static_cast<int>(State.range(0)), static_cast<TObserver>(State.range(1)));
  TMapLayers& Layers = *Fixture.Map->Layers();
  const int Middle = Layers.Count() / 3;
  for (auto _ : State) {
    Layers.Insert("", Middle);
    Layers.Delete(Middle);
  }
  Label(State);
}

void BM_ComboMoveLayer(benchmark::State& State) {
  TLayeredMap Fixture(static_cast<int>(State.range(0)), static_cast<TObserver>(State.range(1)));
  TMapLayers& Layers = *Fixture.Map->Layers();
  const int Last = Layers.Count() - 1;
  for (auto _ : State) {
    Layers.Move(0, Last);
    Layers.Move(Last, 0);
  }
  Label(State);
}

void BM_ComboExchangeLayers(benchmark::State& State) {
  TLayeredMap Fixture(static_cast<int>(State.range(0)), static_cast<TObserver>(State.range(1)));
  TMapLayers& Layers = *Fixture.Map->Layers();
  const int Last = Layers.Count() - 1;
  for (auto _ : State) Layers.Exchange(0, Last);
  Label(State);
}

void Sizes(benchmark::internal::Benchmark* Bench) {
  for (int Observer : {obNone, obLayersComboBox, obRebuilding})
    for (int Layers : {10, 1000}) Bench->Args({Layers, Observer});
  Bench->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_ComboAddAndDeleteLayer)->Apply(Sizes);
BENCHMARK(BM_ComboInsertAndDeleteLayer)->Apply(Sizes);
BENCHMARK(BM_ComboMoveLayer)->Apply(Sizes);
BENCHMARK(BM_ComboExchangeLayers)->Apply(Sizes);

} // namespace
