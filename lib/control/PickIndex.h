#pragma once
// A grid over the displayed list that narrows a pick at a point down to the
// few entries that can hit it. It only ever adds candidates: the map still
// asks each candidate's own hit test, in the order of the displayed list,
// so the answer is the one a walk over the whole list gives.
//
// It is built from the list's slots on the first pick after a paint and
// then follows the list: entries added at the end since, entries whose
// objects changed their points since (the map tells it) and entries whose
// objects make no promise about where they can be hit are candidates of
// every pick. It is built again when the list was laid out anew, or when
// those entries have grown too many.

#include "MapBounds.h"
#include "Selection.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

class TViewTransform;

class TPickIndex {
public:
  // The slots of List whose entries can hit a pick at (X, Y) in View, in
  // increasing order (each once; emptied slots left out). False, with
  // nothing in Slots, when the view does not allow narrowing (no positive
  // finite scale, or coordinates too large for pixels to be told apart):
  // then every entry is a candidate.
  bool Candidates(const TMapObjectsList& List, const TViewTransform& View, Extended X, Extended Y,
                  std::vector<std::size_t>& Slots);
  // The entry in Slot was just added to List. While the map paints, the
  // object's data are at hand: its box is noted then, so that the next pick
  // builds the grid without visiting every object again.
  void Noted(const TMapObjectsList& List, std::size_t Slot);
  // The object's points changed in place since its box was taken.
  void Moved(const TCustomMapObject* MapObject) noexcept;
  // Drops the grid; the next pick builds it again.
  void Reset() noexcept;

private:
  // An entry's box, rounded outwards to floats.
  struct TEntry {
    std::uint32_t Slot;
    float MinX, MinY, MaxX, MaxY;
    [[nodiscard]] TMapBounds Bounds() const { return {MinX, MinY, MaxX, MaxY}; }
  };
  // Puts the entry of Slot among Boxes, or among Always when its object
  // makes no promise; an object without points goes nowhere.
  static void Take(std::size_t Slot, const TCustomMapObject* Object, std::vector<TEntry>& Boxes,
                   std::vector<std::uint32_t>& Always);
  [[nodiscard]] bool Current(const TMapObjectsList& List) const;
  void Build(const TMapObjectsList& List);
  void CellRange(double Min, double Max, double Origin, double PerUnit, int Cells, int& First,
                 int& Last) const;

  bool FBuilt = false;
  std::uint64_t FLayout = 0;   // the list's layout the grid was built on
  std::size_t FSlotCount = 0;  // slots the grid covers; later ones are candidates
  TMapBounds FExtent;          // of the boxes in the grid
  int FColumns = 0, FRows = 0; // cells
  double FColumnsPerUnit = 1, FRowsPerUnit = 1;
  std::vector<std::uint32_t> FCellStart; // FColumns * FRows + 1 offsets into FCellSlots
  std::vector<std::uint32_t> FCellSlots; // per cell, in increasing order
  // Entries whose box spans too many cells, with their boxes.
  struct TWide {
    std::uint32_t Slot;
    TMapBounds Box;
  };
  std::vector<TWide> FWide;
  std::vector<std::uint32_t> FAlways; // entries without a promise
  std::unordered_set<const TCustomMapObject*> FMoved;
  // The boxes noted since the list was last laid out, for slots 0 up to
  // FNotedCount.
  bool FNoting = false;
  std::uint64_t FNotedLayout = 0;
  std::size_t FNotedCount = 0;
  std::vector<TEntry> FNoted;
  std::vector<std::uint32_t> FNotedAlways;
};
