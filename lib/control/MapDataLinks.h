#pragma once
// Change notification: the map's observer list with its fifteen
// notifications, and the types of the map's events.

#include "List.h"
#include "MapHost.h"
#include "Object.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <string>

class TLumara;
class TMapLayer;
class TCustomMapObject;

// The tools live in a namespace that Qt's meta-object system knows, so that
// the map's CurrentTool property shows its values by name (in Qt Designer and
// in .ui files); the names are brought out, to be used as they are.
namespace LumaraTools {
Q_NAMESPACE
enum TMapTool : std::uint8_t { mtArrow, mtSelector, mtZoomIn, mtZoomOut, mtPan };
Q_ENUM_NS(TMapTool)
} // namespace LumaraTools
using LumaraTools::TMapTool;
using enum LumaraTools::TMapTool;

using TMapNotifyEvent = std::function<void(TLumara* Sender)>;
using TAddLayerEvent = std::function<void(TLumara* Sender, TMapLayer* Layer)>;
using TDelLayerEvent =
    std::function<void(TLumara* Sender, TMapLayer* Layer, bool ConfirmDelete, bool& AllowDelete)>;
using TAddObjectEvent = std::function<void(TLumara* Sender, TCustomMapObject* MapObject)>;
using TRemoveObjectEvent =
    std::function<void(TLumara* Sender, TCustomMapObject* MapObject, bool AllowDelete)>;
using TAddSelectionEvent = std::function<void(TLumara* Sender, TCustomMapObject* MapObject)>;
using TChangingCurrentToolEvent =
    std::function<void(TLumara* Sender, TMapTool MapTool, bool& AllowSetTool)>;
using TChangeCurrentToolEvent = std::function<void(TLumara* Sender, TMapTool MapTool)>;
using TStartProgressEvent =
    std::function<void(TObject* Sender, int Min, int Max, const std::string& Title)>;
using TShowProgressEvent = std::function<void(TObject* Sender, int Progress)>;

// An observer of one map. Companion controls derive from it and react in
// MapEvent. A link leaves its map's list (every entry of it) when it is
// destroyed, and a map that is destroyed first unbinds its links (their Map
// becomes null), so no link is called after its destruction and none touches
// a destroyed map.
class TMapDataLink : public TObject {
public:
  TMapDataLink() = default;
  ~TMapDataLink() override;

  // Called for every notification of the map; Info is always 0. The base
  // version does nothing.
  virtual void MapEvent(TMapDataLinkEvent Event, TObject* Sender, int Info);

  [[nodiscard]] TLumara* Map() const { return FMap; }
  // Leaves the previous map's list and joins the end of the new map's list
  // (setting the same map again moves the link to the end).
  void SetMap(TLumara* Value);
  void RemoveNotify() {}

private:
  friend class TLumara;
  friend class TMapDataLinks;
  TLumara* FMap = nullptr; // not owned: the observed map; may be null
};

// A map's observers. Entries are references; a link put into the list
// directly (Add, Insert, SetMapDataLink) is bound to the list's map as
// SetMap would bind it, so that it leaves the list when it is destroyed.
// A link whose last entry the list drops (Delete, Remove, Clear, or
// SetMapDataLink over it) is unbound, so that it never reaches a map that
// no longer knows it.
class TMapDataLinks : public TList<TMapDataLink> {
public:
  // Owner is the map whose observers the list holds (may be null for a list
  // of no map).
  explicit TMapDataLinks(TLumara* Owner = nullptr) : FOwner(Owner) {}

  [[nodiscard]] TLumara* Map() const { return FMap; }
  void SetMap(TLumara* Value) { FMap = Value; }
  [[nodiscard]] TMapDataLink* GetMapDataLink(int Index) const { return Get(Index); }
  void SetMapDataLink(int Index, TMapDataLink* Link);
  int Add(TMapDataLink* Link);
  void Insert(int Index, TMapDataLink* Link);
  void Put(int Index, TMapDataLink* Link) { SetMapDataLink(Index, Link); }
  void Delete(int Index);
  int Remove(TMapDataLink* Link);
  void Clear() override;
  // Removes every entry of Link.
  void RemoveAll(const TMapDataLink* Link);

  // Calls MapEvent of every link registered when the dispatch starts, in
  // registration order. A link that leaves the list during the dispatch is
  // not called any more; one that joins is not called by this dispatch.
  void TraceMapEvent(TMapDataLinkEvent Event, TObject* Sender) const;

private:
  // A link put in directly belongs to the owner's map from then on.
  void Bind(TMapDataLink* Link);
  // A link no longer listed belongs to no map.
  void Unbind(TMapDataLink* Link) const;

  TLumara* FOwner;         // not owned: the map whose list this is; may be null
  TLumara* FMap = nullptr; // not owned; neither set nor read by the library
};
