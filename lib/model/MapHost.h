#pragma once
// What layers and objects need of the map that shows them. The map control
// implements it; nothing in the model knows the control itself, so the model
// can be built, tested and reasoned about below it.
//
// Every call that reaches the host's event handlers or the observers runs
// foreign code, which may raise or change anything. Callers take that into
// account: they keep their own lists right before they call out.

#include "MapBounds.h"
#include "Object.h"
#include "PaintContext.h"

#include <cstdint>
#include <string>
#include <vector>

class TCustomMapObject;
class TMapLayer;
class TMapLayers;
class TViewTransform;

// The notifications observers receive, in their fixed order.
enum TMapDataLinkEvent : std::uint8_t {
  mdlBeforeAddLayer,
  mdlAfterAddLayer,
  mdlBeforeDelLayer,
  mdlDelLayer,
  mdlAfterDelLayer,
  mdlMoveLayer,
  mdlExchangeLayer,
  mdlLayerVisibleChanged,
  mdlLayerSelectableChanged,
  mdlLayerEditableChanged,
  mdlLayerAutolabelChanged,
  mdlAddObject,
  mdlRemoveObject,
  mdlAddSelection,
  mdlDelSelection
};

class TMapHost {
public:
  TMapHost() = default;
  TMapHost(const TMapHost&) = delete;
  TMapHost& operator=(const TMapHost&) = delete;

  // True once destruction has begun: nothing is told or repainted any more.
  [[nodiscard]] virtual bool Destroying() const = 0;

  // The update bracket (one flag, not a counter) and the repaint request.
  [[nodiscard]] virtual bool InUpdate() const = 0;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate(bool Repaint) = 0;
  virtual void DoUpdate(bool Repaint) = 0;

  // The view and the layer list.
  [[nodiscard]] virtual const TViewTransform& View() const = 0;
  [[nodiscard]] virtual TMapBounds GetViewBounds() const = 0;
  [[nodiscard]] virtual Extended Zoom() const = 0;
  [[nodiscard]] virtual TMapLayers* Layers() const = 0;
  virtual void ZoomToObjects(const std::vector<TCustomMapObject*>& Objects) = 0;

  // Where and how objects draw now: the paint's context while the map
  // paints, otherwise one for drawing over the window (highlights, sprites).
  [[nodiscard]] virtual const TPaintContext& PaintContext() = 0;
  // An object that drew registers itself for picking.
  virtual void AddDisplayed(TCustomMapObject* MapObject) = 0;
  // The points or parts of an object changed in place (moved, added or
  // deleted); whatever the map keeps about where its objects lie is stale.
  virtual void ObjectGeometryChanged(const TCustomMapObject* MapObject) noexcept = 0;
  // How many times the map has painted its picture anew: whatever was drawn
  // over the window under an older count has been painted over.
  [[nodiscard]] virtual std::uint64_t PaintCount() const = 0;

  // The selection, as objects and layers use it.
  [[nodiscard]] virtual bool IsSelected(const TCustomMapObject* MapObject) const = 0;
  // Makes MapObject the only selected object, with every event.
  virtual void SelectOnly(TCustomMapObject* MapObject) = 0;
  // Unselects MapObject (when selected) with every event and notification.
  virtual void Unselect(TCustomMapObject* MapObject) = 0;
  // Unselects every selected object of Layer with every event.
  virtual void UnselectLayer(const TMapLayer* Layer) = 0;

  // An object or a layer leaves the map (destroyed, or taken out of it):
  // every reference the map holds to it goes, silently and without fail.
  virtual void Forget(const TCustomMapObject* MapObject) noexcept = 0;
  virtual void ForgetLayer(const TMapLayer* Layer) noexcept = 0;

  // Tells the observers.
  virtual void Notify(TMapDataLinkEvent Event, TObject* Sender) = 0;

  // The host's events around layers and objects.
  virtual void LayerAdded(TMapLayer* Layer) = 0;
  virtual void BeforeDelLayer(TMapLayer* Layer, bool ConfirmDelete, bool& AllowDelete) = 0;
  virtual void AfterDelLayer() = 0;
  virtual void ObjectDeleted(TCustomMapObject* MapObject) = 0;

  // Progress of long operations (reading a file).
  virtual void StartProgress(int Min, int Max, const std::string& Title) = 0;
  virtual void ShowProgress(int Progress) = 0;
  virtual void StopProgress() = 0;

protected:
  ~TMapHost() = default;
};

// Opens the map's update bracket and closes it with one repaint request on
// every exit path. Closing never raises.
class TUpdateBracket {
public:
  explicit TUpdateBracket(TMapHost* Map) : FMap(Map) {
    if (FMap) FMap->BeginUpdate();
  }
  ~TUpdateBracket();
  TUpdateBracket(const TUpdateBracket&) = delete;
  TUpdateBracket& operator=(const TUpdateBracket&) = delete;

private:
  TMapHost* FMap; // not owned; may be null
};

// Reports a long operation to the map: StartProgress now, StopProgress at
// Finish on the normal path (what its handler raises reaches the caller), or
// when the scope ends on an error path (then what the handler raises goes to
// the application: the caller learns of the first error).
class TMapProgress {
public:
  TMapProgress(TMapHost* Map, int Min, int Max, const std::string& Title);
  ~TMapProgress();
  TMapProgress(const TMapProgress&) = delete;
  TMapProgress& operator=(const TMapProgress&) = delete;

  void Show(int Progress) const;
  void Finish();

private:
  TMapHost* FMap; // not owned; may be null
  bool FFinished = false;
};

// Marks a layer or an object as being in the middle of an operation that
// calls out to handlers and uses it afterwards: while marked it cannot be
// deleted (deleting it raises EInvalidOperation), so no handler frees what
// the operation is still working on.
class TInUse {
public:
  explicit TInUse(std::uint16_t& Count) : FCount(Count) { ++FCount; }
  ~TInUse() { --FCount; }
  TInUse(const TInUse&) = delete;
  TInUse& operator=(const TInUse&) = delete;

private:
  std::uint16_t& FCount;
};

// The map, unless there is none or it is going: a map being destroyed is
// told nothing.
[[nodiscard]] inline TMapHost* LiveMap(TMapHost* Map) {
  return Map && !Map->Destroying() ? Map : nullptr;
}
