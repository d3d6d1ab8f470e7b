/*
 * Keeps a sprite on one layer for the length of a run. The constructor adds the sprite; MoveTo and
 * Stop first confirm, by address, that the layer and the sprite are still listed; and MapEvent
 * forgets the sprite when its removal is reported.
 */
#include "SpriteTour.h"

#include "Application.h"
#include "Lumara.h"
#include "MapLayer.h"
#include "Sprite.h"

#include <memory>

TSpriteTour::TSpriteTour(TLumara& Map, TMapLayer& Layer, TImageList& Images, int ImageIndex)
    : FMap(Map), FLayer(&Layer), FSprite(nullptr) {
  // The glyph is chosen before the sprite joins the layer, so a picture that
  // is missing leaves nothing behind.
  auto Sprite = std::make_unique<TSprite>();
  Sprite->SetImageList(&Images);
  Sprite->SetImageIndex(ImageIndex);
  SetMap(&Map);
  FSprite = static_cast<TSprite*>(Layer.AddObject(std::move(Sprite)));
}

TSpriteTour::~TSpriteTour() {
  Guarded(this, [&] { Stop(); });
}

bool TSpriteTour::MoveTo(Extended X, Extended Y) {
  // A sprite no longer found in its layer is forgotten before anything touches it.
  if (FSprite && !StillListed()) FSprite = nullptr;
  if (!FSprite) return false;
  FSprite->Move(X, Y);
  return FSprite != nullptr;
}

void TSpriteTour::Stop() {
  if (!FSprite || !StillListed()) {
    FSprite = nullptr;
    return;
  }
  int Index = 0;
  for (const auto& Object : *FLayer) {
    if (Object.get() == FSprite) break;
    ++Index;
  }
  // FSprite is cleared before the deletion, so a removal event that the deletion raises finds
  // nothing to forget.
  FSprite = nullptr;
  FLayer->DeleteObject(Index);
}

void TSpriteTour::MapEvent(TMapDataLinkEvent Event, TObject* Sender, int Info) {
  TMapDataLink::MapEvent(Event, Sender, Info);
  if (Event == mdlRemoveObject && FSprite && Sender == static_cast<TObject*>(FSprite))
    FSprite = nullptr;
}

bool TSpriteTour::StillListed() const {
  const TMapLayers& Layers = *FMap.Layers();
  if (Layers.IndexOf(FLayer) < 0) return false;
  for (const auto& Object : *FLayer)
    if (Object.get() == FSprite) return true;
  return false;
}
