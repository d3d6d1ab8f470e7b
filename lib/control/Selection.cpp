#include "Selection.h"

#include "Lumara.h"
#include "MapObject.h"

#include <algorithm>
#include <vector>

void TMapObjectsList::RemoveAll(const TCustomMapObject* MapObject) {
  FItems.erase(std::remove(FItems.begin(), FItems.end(), MapObject), FItems.end());
}

void TMapObjectsList::RemoveAllOfLayer(const TMapLayer* Layer) {
  FItems.erase(
      std::remove_if(FItems.begin(), FItems.end(),
                     [Layer](const TCustomMapObject* Object) { return Object->Layer() == Layer; }),
      FItems.end());
}

TSelection::~TSelection() { FItems.clear(); }

bool TSelection::Selectable(const TCustomMapObject* MapObject) const {
  if (!MapObject || MapObject->Map() != static_cast<TMapHost*>(FMap))
    throw EInvalidOperation("Cannot select an object that is not on this map");
  return !MapObject->Destroying();
}

// The object is pinned while handlers run: they cannot free it under us.
void TSelection::Add(TCustomMapObject* MapObject, bool ClearFirst) {
  if (Contains(MapObject) || !Selectable(MapObject)) return;
  const TCustomMapObject::TPin Pin(*MapObject);
  if (ClearFirst) {
    Clear();
    // The handlers told of the clearing may have selected it or let it go.
    if (Contains(MapObject) || MapObject->Map() != static_cast<TMapHost*>(FMap) ||
        MapObject->Destroying())
      return;
  }
  TList::Add(MapObject);
  if (FMap->FastSelection() && !FMap->InUpdate())
    MapObject->DrawSelection();
  else
    FMap->DoUpdate(true);
  if (FMap->OnAddSelection()) FMap->OnAddSelection()(FMap, MapObject);
  FMap->DataLinks()->TraceMapEvent(mdlAddSelection, MapObject);
}

void TSelection::Delete(int Index) {
  TCustomMapObject* MapObject = Get(Index);
  const TCustomMapObject::TPin Pin(*MapObject);
  TList::Delete(Index);
  if (FMap->OnDelSelection()) FMap->OnDelSelection()(FMap, MapObject);
  if (FMap->InUpdate()) return;
  // The handler may have taken the object off this map: then it has no
  // highlight here to take away.
  if (FMap->FastSelection()) {
    if (MapObject->Map() == static_cast<TMapHost*>(FMap)) MapObject->DrawSelection();
  } else {
    FMap->DoUpdate(true);
  }
}

void TSelection::Insert(TCustomMapObject* MapObject, int Index, bool ClearFirst) {
  if (!Selectable(MapObject)) return;
  if (ClearFirst) {
    // The handlers told of the clearing cannot free it under us.
    const TCustomMapObject::TPin Pin(*MapObject);
    Clear();
  }
  TList::Insert(Index, MapObject);
  if (FMap->FastSelection()) MapObject->DrawSelection();
}

void TSelection::Remove(TCustomMapObject* MapObject) {
  const int Index = IndexOf(MapObject);
  if (Index < 0) return;
  const TCustomMapObject::TPin Pin(*MapObject);
  Delete(Index);
  FMap->DataLinks()->TraceMapEvent(mdlDelSelection, MapObject);
  if (FMap->FastSelection() && FMap->OnUpdate()) FMap->OnUpdate()(FMap);
}

void TSelection::RemoveLayer(const TMapLayer* Layer) {
  const bool Bracketed = !FMap->FastSelection();
  const TUpdateBracket Update(Bracketed ? FMap : nullptr);
  // Handlers may change the selection meanwhile: walk the objects selected
  // now and unselect those that are still selected.
  const std::vector<TCustomMapObject*> Selected(begin(), end());
  for (auto Object = Selected.rbegin(); Object != Selected.rend(); ++Object)
    if (Contains(*Object) && (*Object)->Layer() == Layer) Remove(*Object);
}

void TSelection::Clear() {
  if (FMap && !FMap->Destroying()) {
    const std::vector<TCustomMapObject*> Selected(begin(), end());
    for (auto Object = Selected.rbegin(); Object != Selected.rend(); ++Object)
      if (Contains(*Object)) Remove(*Object);
    // What handlers selected meanwhile goes too; a repaint takes its
    // highlights away.
    if (!Empty()) FMap->DoUpdate(true);
  }
  TList::Clear();
}

void TSelection::Paint() {
  if (!FMap->FastSelection()) return;
  // Drawing registers objects in the displayed list, never in the selection;
  // a copy still keeps a handler that changes the selection from breaking the walk.
  const std::vector<TCustomMapObject*> Selected(begin(), end());
  for (TCustomMapObject* MapObject : Selected) MapObject->DrawSelection();
}

void TSelection::Zoom() { FMap->ZoomToObjects(std::vector<TCustomMapObject*>(begin(), end())); }
