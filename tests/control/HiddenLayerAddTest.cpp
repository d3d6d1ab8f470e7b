// An object added to a layer that is not shown (hidden, or outside its zoom
// range) does not appear on the window, and is not listed for picking.
#include "MapFixture.h"

#include <functional>

namespace {

class HiddenLayerAddTest : public TMapTest {};

TEST_F(HiddenLayerAddTest, ObjectAddedToALayerNotShownIsNotDrawn) {
  const struct {
    const char* Name;
    std::function<void(TMapLayer&)> Hide;
  } Cases[] = {
      {"hidden", [](TMapLayer& Layer) { Layer.SetVisible(false); }},
      {"outside its zoom range",
       [](TMapLayer& Layer) {
         Layer.SetMinZoom(4);
         Layer.SetMaxZoom(8);
       }},
  };
  for (const auto& Case : Cases) {
    Map->Layers()->Clear();
    Map->SetColor(clWhite);
    Map->Paint();
    TMapLayer& Layer = *Map->Layers()->Add("", "a");
    Case.Hide(Layer);
    // Added with its geometry and colours set, as a reader adds it.
    auto Filled = std::make_unique<TRegion>();
    AddPart(*Filled, {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}});
    Filled->Brush().SetColor(clRed);
    Filled->Pen().SetColor(clRed);
    Layer.AddObject(std::move(Filled));
    EXPECT_EQ(Map->Canvas()->Image().pixel(180, 90) & 0xFFFFFF, 0xFFFFFFu) << Case.Name;
    EXPECT_EQ(Map->Displayed()->Count(), 0) << Case.Name;
  }
}

TEST_F(HiddenLayerAddTest, ObjectAddedToAShownLayerIsDrawnAtOnce) {
  Map->SetColor(clWhite);
  Map->Paint();
  TMapLayer& Layer = *Map->Layers()->Add("", "a");
  auto Filled = std::make_unique<TRegion>();
  AddPart(*Filled, {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}});
  Filled->Brush().SetColor(clRed);
  Filled->Pen().SetColor(clRed);
  Layer.AddObject(std::move(Filled));
  EXPECT_EQ(Map->Canvas()->Image().pixel(180, 90) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(Map->Displayed()->Count(), 1);
}

} // namespace
