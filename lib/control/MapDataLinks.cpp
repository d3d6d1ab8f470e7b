/*
 * Keeps a map's observer list and each link's map pointer in step. SetMap moves a link between
 * lists, the list's insertion methods bind a link to the owner map, and its removal methods unbind
 * a link once no entry of it remains.
 */
#include "MapDataLinks.h"

#include "Lumara.h"

#include <algorithm>
#include <vector>

TMapDataLink::~TMapDataLink() { SetMap(nullptr); }

void TMapDataLink::MapEvent(TMapDataLinkEvent, TObject*, int) {}

void TMapDataLink::SetMap(TLumara* Value) {
  if (FMap) FMap->DataLinks()->RemoveAll(this);
  FMap = Value;
  // The base Add skips Bind, since FMap is already set to the new map.
  if (FMap) FMap->DataLinks()->TList::Add(this);
}

void TMapDataLinks::Bind(TMapDataLink* Link) {
  // A link already bound to this owner keeps its other entries.
  if (!Link || Link->FMap == FOwner) return;
  Link->SetMap(nullptr);
  Link->FMap = FOwner;
}

void TMapDataLinks::Unbind(TMapDataLink* Link) const {
  // A link still listed elsewhere stays bound, so removing one of two entries leaves it on the
  // map.
  if (Link && Link->FMap == FOwner && IndexOf(Link) < 0) Link->FMap = nullptr;
}

int TMapDataLinks::Add(TMapDataLink* Link) {
  Bind(Link);
  return TList::Add(Link);
}

void TMapDataLinks::Insert(int Index, TMapDataLink* Link) {
  if (Index < 0 || Index > Count()) RaiseListIndexError(Index);
  Bind(Link);
  TList::Insert(Index, Link);
}

void TMapDataLinks::SetMapDataLink(int Index, TMapDataLink* Link) {
  CheckIndex(Index);
  Bind(Link);
  TMapDataLink* Replaced = Get(Index);
  TList::Put(Index, Link);
  // Unbinding after Put keeps Replaced bound when it is the same link as Link or still listed at
  // another index.
  Unbind(Replaced);
}

void TMapDataLinks::Delete(int Index) {
  TMapDataLink* Link = Get(Index);
  TList::Delete(Index);
  Unbind(Link);
}

int TMapDataLinks::Remove(TMapDataLink* Link) {
  const int Index = TList::Remove(Link);
  Unbind(Link);
  return Index;
}

void TMapDataLinks::Clear() {
  // Unbinding runs after the list is emptied so that IndexOf finds no entry.
  const std::vector<TMapDataLink*> Listed(begin(), end());
  TList::Clear();
  for (TMapDataLink* Link : Listed) Unbind(Link);
}

void TMapDataLinks::RemoveAll(const TMapDataLink* Link) {
  // Only the entries go; SetMap sets FMap itself.
  FItems.erase(std::remove(FItems.begin(), FItems.end(), Link), FItems.end());
}

void TMapDataLinks::TraceMapEvent(TMapDataLinkEvent Event, TObject* Sender) const {
  // A snapshot lets MapEvent add or remove links while the loop runs.
  const std::vector<TMapDataLink*> Registered(begin(), end());
  for (TMapDataLink* Link : Registered)
    if (IndexOf(Link) >= 0) Link->MapEvent(Event, Sender, 0);
}
