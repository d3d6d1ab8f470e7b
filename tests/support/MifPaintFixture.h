#pragma once
// A map on a white background with one layer read from MIF text, painted
// into an image for pixel comparisons.

#include "MapFixture.h"
#include "MifReader.h"

#include <QImage>

#include <optional>
#include <string>
#include <string_view>

// A map of 360 x 180 pixels, one pixel per unit, with (0, 0) at pixel
// (180, 90); white background.
class TMifPaintTest : public TMapTest {
protected:
  explicit TMifPaintTest(std::string LayerName) : FLayerName(std::move(LayerName)) {
    Map->SetColor(clWhite);
  }

  // The layer the text is read into, made when first asked for.
  TMapLayer& Layer() {
    if (!FLayer) FLayer = Map->Layers()->Add("", FLayerName);
    return *FLayer;
  }
  void Read(std::string_view Mif) {
    TMifReader(Layer()).ReadText(Mif, std::nullopt, FLayerName + ".mif");
  }
  // Starts again with no layers.
  void Fresh() {
    Map->Layers()->Clear();
    FLayer = nullptr;
  }
  QImage Painted() {
    Map->Paint();
    return Map->MapBitmap()->Image().copy();
  }

private:
  std::string FLayerName;
  TMapLayer* FLayer = nullptr;
};
