#pragma once
// The map's two object lists: the displayed list (what the last paint drew,
// the candidates for picking) and the selection. Both hold references only;
// objects belong to their layers.

#include <QHash>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

class TLumara;
class TMapLayer;
class TCustomMapObject;

// An ordered list of object references, as the framework's pointer list
// offers it (an object may be listed more than once), that also finds,
// tests and removes an object by reference in constant time: a map lists a
// million objects and each of them may leave it on its own.
//
// Entries live in slots. Removing an entry leaves its slot empty instead of
// moving the ones after it, so slots keep their numbers (the picking index
// refers to them) until an access by position packs them again. Where each
// object sits is hashed on the first search by reference, not while a
// paint fills the list.
class TMapObjectsList {
public:
  TMapObjectsList() = default;
  TMapObjectsList(const TMapObjectsList&) = delete;
  TMapObjectsList& operator=(const TMapObjectsList&) = delete;
  virtual ~TMapObjectsList() = default;

  [[nodiscard]] TLumara* Map() const { return FMap; }
  void SetMap(TLumara* Value) { FMap = Value; }

  [[nodiscard]] int Count() const { return FLive; }
  [[nodiscard]] bool Empty() const { return FLive == 0; }
  int Add(TCustomMapObject* Item);
  void Insert(int Index, TCustomMapObject* Item);
  void Delete(int Index);
  // The position of the first entry of Item, or -1.
  [[nodiscard]] int IndexOf(const TCustomMapObject* Item) const;
  // Removes the first entry of Item; answers its former index, or -1.
  int Remove(const TCustomMapObject* Item);
  void Move(int CurIndex, int NewIndex);
  void Exchange(int Index1, int Index2);
  virtual void Clear();
  [[nodiscard]] TCustomMapObject* Get(int Index) const;
  void Put(int Index, TCustomMapObject* Item);
  [[nodiscard]] TCustomMapObject* First() const { return Get(0); }
  [[nodiscard]] TCustomMapObject* Last() const { return Get(Count() - 1); }
  [[nodiscard]] TCustomMapObject* GetItem(int Index) const { return Get(Index); }
  void SetItem(int Index, TCustomMapObject* MapObject) { Put(Index, MapObject); }

  [[nodiscard]] bool Contains(const TCustomMapObject* Item) const;
  // Removes every entry of MapObject (an object drawn twice is listed twice).
  void RemoveAll(const TCustomMapObject* MapObject);
  // Removes every entry of an object of Layer.
  void RemoveAllOfLayer(const TMapLayer* Layer);

  // The entries in order, empty slots skipped.
  class TIterator {
  public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = TCustomMapObject*;
    using difference_type = std::ptrdiff_t;
    using pointer = TCustomMapObject* const*;
    using reference = TCustomMapObject* const&;

    TIterator() = default;
    TIterator(const TMapObjectsList* List, std::size_t Slot) : FList(List), FSlot(Slot) {}
    reference operator*() const { return FList->FSlots[FSlot]; }
    TIterator& operator++() {
      FSlot = FList->NextLive(FSlot + 1);
      return *this;
    }
    TIterator operator++(int) {
      TIterator Before = *this;
      ++*this;
      return Before;
    }
    TIterator& operator--() {
      do --FSlot;
      while (FList->FSlots[FSlot] == Vacant());
      return *this;
    }
    TIterator operator--(int) {
      TIterator Before = *this;
      --*this;
      return Before;
    }
    friend bool operator==(const TIterator& A, const TIterator& B) { return A.FSlot == B.FSlot; }

  private:
    const TMapObjectsList* FList = nullptr;
    std::size_t FSlot = 0;
  };
  // A walk starts on packed slots (as does its end, whichever is asked
  // first), so that reads by position during the walk find nothing to pack.
  [[nodiscard]] TIterator begin() const {
    Pack(false);
    return {this, NextLive(FHead)};
  }
  [[nodiscard]] TIterator end() const {
    Pack(false);
    return {this, FSlots.size()};
  }

  // Slots, for the picking index: numbers stay with their entries while
  // Layout stays the same; an emptied slot holds no entry.
  [[nodiscard]] std::size_t SlotCount() const { return FSlots.size(); }
  [[nodiscard]] bool SlotUsed(std::size_t Slot) const {
    return Slot >= FHead && Slot < FTail && FSlots[Slot] != Vacant();
  }
  [[nodiscard]] TCustomMapObject* SlotItem(std::size_t Slot) const { return FSlots[Slot]; }
  // Changes whenever an entry moves to another slot or a slot gets another
  // entry; adding at the end and removing change it not.
  [[nodiscard]] std::uint64_t Layout() const { return FLayout; }
  // Calls Visit with every slot holding Item, in order.
  template <class TVisit>
  void ForEachSlotOf(const TCustomMapObject* Item, TVisit&& Visit) const;

protected:
  // Removes the first entry of Item without reporting its index; false when
  // it is not listed.
  bool Discard(const TCustomMapObject* Item);

  TLumara* FMap = nullptr; // not owned; may be null

private:
  // Where an object's entries are: the first and last slot and how many.
  struct TPlace {
    std::uint32_t First = 0;
    std::uint32_t Last = 0;
    std::uint32_t Count = 0;
  };

  // The mark of an emptied slot: an address no object has.
  [[nodiscard]] static TCustomMapObject* Vacant() {
    return reinterpret_cast<TCustomMapObject*>(std::uintptr_t{1}); // NOLINT: a mark, never read
  }
  [[nodiscard]] std::size_t NextLive(std::size_t Slot) const {
    while (Slot < FSlots.size() && FSlots[Slot] == Vacant()) ++Slot;
    return Slot;
  }
  void CheckIndex(int Index) const;
  // Packs the slots when some are empty between the first and the last
  // entry (Whole: when any is empty), so that position Index is slot
  // FHead + Index.
  void Pack(bool Whole) const;
  [[nodiscard]] std::size_t SlotAt(int Index) const;
  // Hashes where each object sits, unless done already.
  void Place() const;
  void Placed(std::size_t Slot, const TCustomMapObject* Item) const;
  // Forgets the entry in Slot in the hash (when hashed) and empties the slot.
  void Vacate(std::size_t Slot);
  // Empties the slot without looking at the hash.
  void Empty(std::size_t Slot);
  // The first (last) slot of Item in [From, To).
  [[nodiscard]] std::size_t FindSlot(const TCustomMapObject* Item, std::size_t From,
                                     std::size_t To) const;
  [[nodiscard]] std::size_t FindLastSlot(const TCustomMapObject* Item, std::size_t From,
                                         std::size_t To) const;
  void Relaid() const;

  mutable std::vector<TCustomMapObject*> FSlots;
  mutable std::size_t FHead = 0; // slots before it are empty
  mutable std::size_t FTail = 0; // slots from it on are empty
  int FLive = 0;
  mutable QHash<const TCustomMapObject*, TPlace> FPlaces;
  mutable bool FPlaced = false; // FPlaces holds every entry
  mutable std::uint64_t FLayout = 0;
};

template <class TVisit>
void TMapObjectsList::ForEachSlotOf(const TCustomMapObject* Item, TVisit&& Visit) const {
  Place();
  const auto Found = FPlaces.constFind(Item);
  if (Found == FPlaces.cend()) return;
  const TPlace Where = *Found;
  Visit(std::size_t{Where.First});
  if (Where.Count > 2)
    for (std::size_t Slot = Where.First + 1; Slot < Where.Last; ++Slot)
      if (FSlots[Slot] == Item) Visit(Slot);
  if (Where.Count > 1) Visit(std::size_t{Where.Last});
}

// The selected objects of a map. In fast-selection mode a change draws or
// removes the object's highlight at once (exclusive-or, so drawing it again
// removes it); otherwise every change asks for a repaint.
class TSelection : public TMapObjectsList {
public:
  ~TSelection() override;

  // Selects MapObject, first unselecting everything when ClearFirst; an
  // object already selected changes nothing at all, and neither does one
  // that is being destroyed. Raises EInvalidOperation for an object that
  // is not on this map.
  void Add(TCustomMapObject* MapObject, bool ClearFirst);
  // Unselects the entry at Index without telling the observers.
  void Delete(int Index);
  // Puts MapObject at Index without any event or duplicate test (the same
  // objects as Add are refused). The object is pinned while the handlers
  // of the clearing run.
  void Insert(TCustomMapObject* MapObject, int Index, bool ClearFirst);
  // Unselects MapObject if it is selected, with every event and notification.
  void Remove(TCustomMapObject* MapObject);
  // Unselects every selected object of Layer.
  void RemoveLayer(const TMapLayer* Layer);
  // Unselects the objects selected when it is called, the last selected
  // first, each once; then empties the list (what handlers selected
  // meanwhile goes silently, with a repaint). A map that is not placed (or
  // is being destroyed) has its selection emptied silently.
  void Clear() override;
  // Draws every highlight (fast-selection mode only).
  void Paint();
  // Centres and zooms the map onto the selected objects.
  void Zoom();

private:
  // Whether the map may select MapObject; raises for an object of no or
  // another map.
  [[nodiscard]] bool Selectable(const TCustomMapObject* MapObject) const;
  // What follows taking MapObject out: its event and its highlight.
  void Unselected(TCustomMapObject* MapObject);
};
