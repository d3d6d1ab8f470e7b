/*
 * Keeps the list of map objects in a vector of slots where a removal vacates its slot instead of
 * shifting the rest. Live slots lie in [FHead, FTail), and a hash built on demand maps each object
 * to its first slot, last slot and count. A list index becomes slot FHead + index once Pack has
 * squeezed out the holes. Insert, Move, Exchange, Put, Pack and Clear renumber or rewrite slots
 * and move FLayout on, while adding at the end keeps them. TSelection builds on the list: it
 * checks each object belongs to its map, pins objects while handlers run, and redraws highlights
 * or updates the map.
 */
#include "Selection.h"

#include "Errors.h"
#include "Lumara.h"
#include "MapObject.h"

#include <algorithm>
#include <vector>

// ---- The list -------------------------------------------------------------

void TMapObjectsList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count()) RaiseListIndexError(Index);
}

void TMapObjectsList::Relaid() const {
  // Slot numbers or contents changed: FLayout moves on for whoever holds slot numbers, and the
  // hash is dropped to be rebuilt when next needed.
  ++FLayout;
  FPlaced = false;
  FPlaces.clear();
}

void TMapObjectsList::Pack(bool Whole) const {
  // Holes are emptied slots inside [FHead, FTail), seen when the span is longer than the live
  // count. A whole pack also makes slot i equal list index i. Example: [A, empty, B, C] with 3
  // live packs to [A, B, C], and B moves from slot 2 to slot 1.
  const bool Holes = FTail - FHead != static_cast<std::size_t>(FLive);
  if (!Holes && (!Whole || (FHead == 0 && FTail == FSlots.size()))) return;
  std::erase(FSlots, Vacant());
  FHead = 0;
  FTail = FSlots.size();
  Relaid();
}

std::size_t TMapObjectsList::SlotAt(int Index) const {
  Pack(false);
  return FHead + static_cast<std::size_t>(Index);
}

void TMapObjectsList::Place() const {
  // Built once per layout from the live slots in order, so First and Last are an object's lowest
  // and highest slots and Count counts duplicates.
  if (FPlaced) return;
  FPlaces.clear();
  FPlaces.reserve(FLive);
  for (std::size_t Slot = FHead; Slot < FTail; ++Slot)
    if (FSlots[Slot] != Vacant()) Placed(Slot, FSlots[Slot]);
  FPlaced = true;
}

// Slots are placed in increasing order.
void TMapObjectsList::Placed(std::size_t Slot, const TCustomMapObject* Item) const {
  TPlace& Where = FPlaces[Item];
  if (Where.Count == 0) Where.First = static_cast<std::uint32_t>(Slot);
  Where.Last = static_cast<std::uint32_t>(Slot);
  ++Where.Count;
}

std::size_t TMapObjectsList::FindSlot(const TCustomMapObject* Item, std::size_t From,
                                      std::size_t To) const {
  while (From < To && FSlots[From] != Item) ++From;
  return From;
}

std::size_t TMapObjectsList::FindLastSlot(const TCustomMapObject* Item, std::size_t From,
                                          std::size_t To) const {
  while (To > From && FSlots[To - 1] != Item) --To;
  return To - 1;
}

void TMapObjectsList::Vacate(std::size_t Slot) {
  const TCustomMapObject* Item = FSlots[Slot];
  if (FPlaced) {
    const auto Found = FPlaces.find(Item);
    TPlace& Where = *Found;
    if (Where.Count == 1) {
      FPlaces.erase(Found);
    } else {
      // Only an end of the object's run needs moving. Example: an object in slots 3, 7 and 9
      // vacated at 3 scans 4 to 9 and finds 7 for First. With two slots, the other end is taken
      // without a scan, and a middle slot only lowers Count.
      if (Slot == Where.First)
        Where.First = static_cast<std::uint32_t>(
            Where.Count == 2 ? Where.Last : FindSlot(Item, Slot + 1, Where.Last));
      else if (Slot == Where.Last)
        Where.Last = static_cast<std::uint32_t>(
            Where.Count == 2 ? Where.First : FindLastSlot(Item, Where.First + 1, Slot));
      --Where.Count;
    }
  }
  Empty(Slot);
}

void TMapObjectsList::Empty(std::size_t Slot) {
  FSlots[Slot] = Vacant();
  if (--FLive == 0) {
    // Slot numbers start again: whoever refers to them must know.
    FSlots.clear();
    FHead = FTail = 0;
    ++FLayout;
    return;
  }
  // The tail is drawn back past emptied trailing slots, so removing the last entry leaves no hole
  // for Pack to find.
  FHead = NextLive(FHead);
  while (FSlots[FTail - 1] == Vacant()) --FTail;
}

int TMapObjectsList::Add(TCustomMapObject* Item) {
  // Appending leaves existing slot numbers alone, so FLayout stays and a built hash just records
  // the new, highest slot. The new entry is the last live one, so its index is FLive - 1.
  FSlots.push_back(Item);
  FTail = FSlots.size();
  ++FLive;
  if (FPlaced) Placed(FTail - 1, Item);
  return FLive - 1;
}

void TMapObjectsList::Insert(int Index, TCustomMapObject* Item) {
  if (Index < 0 || Index > Count()) RaiseListIndexError(Index);
  if (Index == Count()) {
    Add(Item);
    return;
  }
  // Anywhere but the end, the vector is packed whole, so Index is a vector position; the slots
  // from Index on shift by one.
  Pack(true);
  FSlots.insert(FSlots.begin() + Index, Item);
  FTail = FSlots.size();
  ++FLive;
  Relaid();
}

void TMapObjectsList::Delete(int Index) {
  CheckIndex(Index);
  Vacate(SlotAt(Index));
}

int TMapObjectsList::IndexOf(const TCustomMapObject* Item) const {
  Place();
  // Pack may renumber, which drops the hash through Relaid, so it is placed again. Example: [A,
  // empty, B] packs to [A, B], and B's First goes from 2 to 1, giving index 1.
  if (!FPlaces.contains(Item)) return -1;
  Pack(false);
  Place();
  return static_cast<int>(FPlaces.value(Item).First - FHead);
}

bool TMapObjectsList::Contains(const TCustomMapObject* Item) const {
  Place();
  return FPlaces.contains(Item);
}

int TMapObjectsList::Remove(const TCustomMapObject* Item) {
  const int Index = IndexOf(Item);
  // IndexOf left the hash built and current, so only the object's first occurrence goes.
  if (Index >= 0) Vacate(FPlaces.value(Item).First);
  return Index;
}

bool TMapObjectsList::Discard(const TCustomMapObject* Item) {
  // Like Remove, but it needs no index, so it never packs or renumbers.
  Place();
  const auto Found = FPlaces.constFind(Item);
  if (Found == FPlaces.cend()) return false;
  Vacate(Found->First);
  return true;
}

void TMapObjectsList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  CheckIndex(NewIndex);
  TCustomMapObject* Item = Get(CurIndex);
  // Get has checked CurIndex. After a whole pack, indices are vector positions; after the erase,
  // NewIndex counts in the shorter list, so the item ends at NewIndex.
  Pack(true);
  FSlots.erase(FSlots.begin() + CurIndex);
  FSlots.insert(FSlots.begin() + NewIndex, Item);
  Relaid();
}

void TMapObjectsList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  // The first SlotAt packs if needed, so the second sees the same numbering.
  std::swap(FSlots[SlotAt(Index1)], FSlots[SlotAt(Index2)]);
  Relaid();
}

void TMapObjectsList::Clear() {
  FSlots.clear();
  FHead = FTail = 0;
  FLive = 0;
  FPlaces.clear();
  FPlaced = false;
  ++FLayout;
}

TCustomMapObject* TMapObjectsList::Get(int Index) const {
  CheckIndex(Index);
  return FSlots[SlotAt(Index)];
}

void TMapObjectsList::Put(int Index, TCustomMapObject* Item) {
  CheckIndex(Index);
  FSlots[SlotAt(Index)] = Item;
  Relaid();
}

void TMapObjectsList::RemoveAll(const TCustomMapObject* MapObject) {
  Place();
  const auto Found = FPlaces.constFind(MapObject);
  if (Found == FPlaces.cend()) return;
  // Copied and erased first, because Empty does not touch the hash; each slot is then emptied
  // directly, not through Vacate.
  const TPlace Where = *Found;
  FPlaces.erase(Found);
  // Only more than two occurrences need a scan between First and Last.
  std::vector<std::size_t> Slots{Where.First};
  if (Where.Count > 2)
    for (std::size_t Slot = Where.First + 1; Slot < Where.Last; ++Slot)
      if (FSlots[Slot] == MapObject) Slots.push_back(Slot);
  if (Where.Count > 1) Slots.push_back(Where.Last);
  // From the last, so that emptying the list resets no slot still to go.
  for (auto Slot = Slots.rbegin(); Slot != Slots.rend(); ++Slot) Empty(*Slot);
}

void TMapObjectsList::RemoveAllOfLayer(const TMapLayer* Layer) {
  for (std::size_t Slot = FTail; Slot-- > FHead;)
    if (FSlots[Slot] != Vacant() && FSlots[Slot]->Layer() == Layer) Vacate(Slot);
}

// ---- The selection --------------------------------------------------------

TSelection::~TSelection() { TMapObjectsList::Clear(); }

bool TSelection::Selectable(const TCustomMapObject* MapObject) const {
  // A null object or one on another map throws; an object being destroyed is quietly not
  // selectable.
  if (!MapObject || MapObject->Map() != static_cast<TMapHost*>(FMap))
    throw EInvalidOperation("Cannot select an object that is not on this map");
  return !MapObject->Destroying();
}

// The object is pinned while handlers run: they cannot free it under us.
void TSelection::Add(TCustomMapObject* MapObject, bool ClearFirst) {
  // Membership is checked before Selectable, so a selected object is never added twice.
  if (Contains(MapObject) || !Selectable(MapObject)) return;
  const TCustomMapObject::TPin Pin(*MapObject);
  if (ClearFirst) {
    Clear();
    // The handlers told of the clearing may have selected it or let it go.
    if (Contains(MapObject) || MapObject->Map() != static_cast<TMapHost*>(FMap) ||
        MapObject->Destroying())
      return;
  }
  TMapObjectsList::Add(MapObject);
  // With fast selection outside a map update, only this object's highlight is drawn; otherwise the
  // whole map updates.
  if (FMap->FastSelection() && !FMap->InUpdate())
    MapObject->DrawSelection();
  else
    FMap->DoUpdate(true);
  if (FMap->OnAddSelection()) FMap->OnAddSelection()(FMap, MapObject);
  FMap->DataLinks()->TraceMapEvent(mdlAddSelection, MapObject);
}

void TSelection::Delete(int Index) {
  TCustomMapObject* MapObject = Get(Index);
  // Pinned before the list lets go, so the handler in Unselected sees a live object.
  const TCustomMapObject::TPin Pin(*MapObject);
  TMapObjectsList::Delete(Index);
  Unselected(MapObject);
}

void TSelection::Unselected(TCustomMapObject* MapObject) {
  if (FMap->OnDelSelection()) FMap->OnDelSelection()(FMap, MapObject);
  // Inside a map update nothing is drawn here.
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
  // Only the clearing runs handlers here; the insertion is not announced, and a highlight is drawn
  // only with fast selection.
  TMapObjectsList::Insert(Index, MapObject);
  if (FMap->FastSelection()) MapObject->DrawSelection();
}

void TSelection::Remove(TCustomMapObject* MapObject) {
  if (!Contains(MapObject)) return;
  const TCustomMapObject::TPin Pin(*MapObject);
  // Discard rather than Remove, since no index is needed and slots then keep their numbers.
  Discard(MapObject);
  Unselected(MapObject);
  FMap->DataLinks()->TraceMapEvent(mdlDelSelection, MapObject);
  if (FMap->FastSelection() && FMap->OnUpdate()) FMap->OnUpdate()(FMap);
}

void TSelection::RemoveLayer(const TMapLayer* Layer) {
  // Only the slow path brackets the walk in a map update; with fast selection each Remove draws
  // and announces its own change.
  const bool Bracketed = !FMap->FastSelection();
  const TUpdateBracket Update(Bracketed ? FMap : nullptr);
  // Handlers may change the selection meanwhile: walk the objects selected
  // now and unselect those that are still selected.
  const std::vector<TCustomMapObject*> Selected(begin(), end());
  // Walking from the last selected, removals near the tail shorten the span instead of leaving
  // holes.
  for (auto Object = Selected.rbegin(); Object != Selected.rend(); ++Object)
    if (Contains(*Object) && (*Object)->Layer() == Layer) Remove(*Object);
}

void TSelection::Clear() {
  // With no map, or one being destroyed, no handlers run and the list is just dropped.
  if (FMap && !FMap->Destroying()) {
    const std::vector<TCustomMapObject*> Selected(begin(), end());
    for (auto Object = Selected.rbegin(); Object != Selected.rend(); ++Object)
      if (Contains(*Object)) Remove(*Object);
    // What handlers selected meanwhile goes too; a repaint takes its
    // highlights away.
    if (!Empty()) FMap->DoUpdate(true);
  }
  // Drops, without handlers, whatever handlers selected during the walk.
  TMapObjectsList::Clear();
}

void TSelection::Paint() {
  if (!FMap->FastSelection()) return;
  // Drawing registers objects in the displayed list, never in the selection;
  // a copy still keeps a handler that changes the selection from breaking the walk.
  const std::vector<TCustomMapObject*> Selected(begin(), end());
  for (TCustomMapObject* MapObject : Selected) MapObject->DrawSelection();
}

// The zoom gets a copy of the selected objects in list order.
void TSelection::Zoom() { FMap->ZoomToObjects(std::vector<TCustomMapObject*>(begin(), end())); }
