#pragma once
// One run of the demo's animation: a sprite added to a layer, moved from
// point to point and freed at the end. The run watches the map, so a sprite
// freed by anyone else meanwhile (its layer deleted, the run stopped by a
// newer one or by closing the window) ends it: the sprite is then neither
// moved nor freed again.

#include "MapDataLinks.h"
#include "Types.h"

class TImageList;
class TLumara;
class TMapLayer;
class TSprite;

class TSpriteTour : public TMapDataLink {
public:
  // Adds a sprite showing picture ImageIndex of Images to Layer of Map.
  TSpriteTour(TLumara& Map, TMapLayer& Layer, TImageList& Images, int ImageIndex);
  // Frees the sprite if it is still there; errors go to the application.
  ~TSpriteTour() override;
  TSpriteTour(const TSpriteTour&) = delete;
  TSpriteTour& operator=(const TSpriteTour&) = delete;

  // The sprite, null once it has gone.
  [[nodiscard]] TSprite* Sprite() const { return FSprite; }
  // Moves the sprite; false (and nothing moved) once it has gone.
  bool MoveTo(Extended X, Extended Y);
  // Frees the sprite now: it leaves its layer and the window repaints.
  void Stop();

  void MapEvent(TMapDataLinkEvent Event, TObject* Sender, int Info) override;

private:
  // Whether the sprite is still listed in its layer, and the layer in the
  // map: asks only by comparing addresses, so nothing freed is touched.
  [[nodiscard]] bool StillListed() const;

  TLumara& FMap;
  TMapLayer* FLayer; // not owned: the layer the sprite was added to
  TSprite* FSprite;  // owned by FLayer; null once it has gone
};
