#pragma once
// A grid over the displayed list that narrows a pick at a point down to the
// few entries that can hit it. It only ever adds candidates: the map still
// asks each candidate's own hit test, in the order of the displayed list,
// so the answer is the one a walk over the whole list gives.
//
// The grid follows the list as it fills: every entry added at the end is
// placed at once (a paint places what it draws, so the first pick after it
// finds the grid ready). Entries the grid does not cover (added after a
// gap), entries whose objects changed their points since they were placed
// (the map tells it) and entries whose objects make no promise about where
// they can be hit are candidates of every pick. The grid is laid out afresh
// when the list was laid out anew, or when those entries have grown too
// many.

#include "MapBounds.h"
#include "Selection.h"

#include <algorithm>
#include <cstdint>
#include <limits>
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
  // The entry in Slot was just added to List. The grid places it while its
  // object's data are at hand. A list that starts afresh (Slot 0) gets a
  // grid laid out for View, the view it is drawn in; without one it waits
  // for the next pick.
  void Noted(const TMapObjectsList& List, std::size_t Slot, const TViewTransform* View);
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
  // One listing of a slot in a cell; cells chain their nodes.
  struct TNode {
    std::uint32_t Slot;
    std::uint32_t Next; // node index + 1; 0 ends the chain
  };
  // The extent of the boxes in the cells, kept in the floats they were
  // rounded to; empty when it holds none.
  struct TFloatBox {
    float MinX = std::numeric_limits<float>::infinity();
    float MinY = std::numeric_limits<float>::infinity();
    float MaxX = -std::numeric_limits<float>::infinity();
    float MaxY = -std::numeric_limits<float>::infinity();
    void Widen(const TEntry& Entry) {
      MinX = std::min(MinX, Entry.MinX);
      MinY = std::min(MinY, Entry.MinY);
      MaxX = std::max(MaxX, Entry.MaxX);
      MaxY = std::max(MaxY, Entry.MaxY);
    }
    [[nodiscard]] TMapBounds Bounds() const { return {MinX, MinY, MaxX, MaxY}; }
  };
  struct TWide {
    std::uint32_t Slot;
    TMapBounds Box;
  };

  [[nodiscard]] bool Current(const TMapObjectsList& List) const;
  // An empty grid whose cells cover Shown, a few pixels of View each.
  void LayOut(const TMapObjectsList& List, const TViewTransform& View);
  void Build(const TMapObjectsList& List, const TViewTransform& View);
  // Places the entry of Slot: in the cells its box meets, among the wide
  // entries, or among Always when its object makes no promise; an object
  // without points goes nowhere.
  void Place(std::size_t Slot, const TCustomMapObject* Object);
  [[nodiscard]] int Column(double X) const;
  [[nodiscard]] int Row(double Y) const;

  bool FBuilt = false;
  std::uint64_t FLayout = 0;  // the list's layout the grid was made for
  std::size_t FSlotCount = 0; // slots the grid covers; later ones are candidates
  TFloatBox FExtent;
  int FColumns = 1, FRows = 1;
  double FOriginX = 0, FOriginY = 0;
  double FColumnsPerUnit = 1, FRowsPerUnit = 1;
  std::vector<std::uint32_t> FHeads; // per cell: its last node + 1, or 0
  std::vector<TNode> FNodes;
  std::vector<TWide> FWide;           // entries whose box spans too many cells
  std::vector<std::uint32_t> FAlways; // entries without a promise
  std::unordered_set<const TCustomMapObject*> FMoved;
};
