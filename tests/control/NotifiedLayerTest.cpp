// A layer that observers are told about stays alive for the whole dispatch:
// an observer that tries to delete it is refused, so the observers after it
// are not handed a freed layer.
#include "Errors.h"
#include "MapFixture.h"

#include <functional>

namespace {

// Tries to delete the layer it is told of; the next observer reads it.
class TDeletingLink : public TMapDataLink {
public:
  TMapDataLinkEvent Trigger = mdlMoveLayer;
  bool Refused = false;
  void MapEvent(TMapDataLinkEvent Event, TObject* Sender, int Info) override {
    TMapDataLink::MapEvent(Event, Sender, Info);
    auto* Layer = dynamic_cast<TMapLayer*>(Sender);
    if (Event != Trigger || !Layer) return;
    const int Index = Map()->Layers()->IndexOf(Layer);
    if (Index < 0) return;
    try {
      Map()->Layers()->Delete(Index);
    } catch (const EInvalidOperation&) {
      Refused = true;
    }
  }
};

class TReadingLink : public TMapDataLink {
public:
  TMapDataLinkEvent Trigger = mdlMoveLayer;
  std::vector<std::string> Names;
  void MapEvent(TMapDataLinkEvent Event, TObject* Sender, int Info) override {
    TMapDataLink::MapEvent(Event, Sender, Info);
    if (Event == Trigger) Names.push_back(dynamic_cast<TMapLayer&>(*Sender).Name());
  }
};

class NotifiedLayerTest : public TMapTest {};

TEST_F(NotifiedLayerTest, ObserverCannotDeleteTheLayerItIsToldOf) {
  const struct {
    const char* Name;
    TMapDataLinkEvent Event;
    std::function<void(TLumara&)> Operation;
  } Cases[] = {
      {"Move", mdlMoveLayer, [](TLumara& Map) { Map.Layers()->Move(0, 1); }},
      {"SetAutoLabel", mdlLayerAutolabelChanged,
       [](TLumara& Map) { Map.Layers()->GetLayer(0)->SetAutoLabel(true); }},
      {"Clear", mdlDelLayer, [](TLumara& Map) { Map.Layers()->Clear(); }},
  };
  for (const auto& Case : Cases) {
    Map->Layers()->Clear();
    Map->Layers()->Add("", "a");
    Map->Layers()->Add("", "b");
    TDeletingLink Deleting;
    TReadingLink Reading;
    Deleting.Trigger = Reading.Trigger = Case.Event;
    Deleting.SetMap(Map);
    Reading.SetMap(Map);
    Case.Operation(*Map);
    EXPECT_TRUE(Deleting.Refused) << Case.Name;
    EXPECT_FALSE(Reading.Names.empty()) << Case.Name << ": the next observer is told too";
  }
}

} // namespace
