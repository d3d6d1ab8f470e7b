#pragma once
// An index over the objects of one layer that narrows a rectangle question
// (IntersectsRect or WithinRect) down to the objects that can answer true.
// It only ever leaves out certain misses: every object tells where the
// question can hold for it (IntersectsRectReach, WithinRectReach), the index
// keeps those boxes in grids of growing cells, and the map still asks each
// candidate itself, in the layer's order, so the answer is the one a walk
// over the whole layer gives.
//
// Entries are the layer's objects in order, numbered when the index is
// built; an object added later gets the next number (a layer adds only at
// its end), and an object that leaves empties its entry. Objects that make
// no promise, objects added since the build and objects whose geometry
// changed since their box was taken are candidates of every question; when
// the last two grow too many, the next question builds the index afresh.

#include "MapBounds.h"
#include "MapHost.h"

#include <QHash>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

class TCustomMapObject;
class TMapLayer;
class TMapLayers;

// Which objects a rectangle selects: those that meet it (IntersectsRect) or
// those that lie in it (WithinRect).
enum TRectSelectMode : std::uint8_t { rsmIntersects, rsmWithin };

class TRectIndex {
public:
  explicit TRectIndex(TRectSelectMode Mode) : FMode(Mode) {}

  // The entries whose objects may answer the question for Rect (X0 <= X1,
  // Y0 <= Y1, no NaN), in increasing order; the index is first brought up
  // to date with Layer. False, with nothing in Entries, when that cannot be
  // done now (a walk over the entries is under way): then every object is
  // a candidate. What an object's promise raises goes to the caller.
  bool Candidates(const TMapLayer& Layer, const TMapBounds& Rect,
                  std::vector<std::uint32_t>& Entries);
  [[nodiscard]] std::size_t EntryCount() const { return FObjects.size(); }
  // The object of an entry; null once it left. While the index is stale it
  // may also name an object that left since: check departures first.
  [[nodiscard]] TCustomMapObject* Entry(std::size_t Number) const { return FObjects[Number]; }
  // Keeps the entries and their numbers while a walk over them calls out.
  [[nodiscard]] TInUse Use() { return TInUse(FUseCount); }

  // What the map tells: an object joined the layer at its end, the geometry
  // of one changed, one left.
  void Added(TCustomMapObject* Object) noexcept;
  void Moved(const TCustomMapObject* Object) noexcept;
  void Left(const TCustomMapObject* Object) noexcept;

private:
  enum TState : std::uint8_t { esPlaced, esLoose, esNowhere, esLeft };
  // A box rounded outwards to floats.
  struct TBox {
    float MinX, MinY, MaxX, MaxY;
  };
  // One grid: cells of 2^k times the finest size. Each placed entry sits in
  // the one cell of the finest grid where its box spans at most two cells
  // either way: the cell of its south-west corner.
  struct TLevel {
    int Columns = 1, Rows = 1;
    double ColumnsPerUnit = 0, RowsPerUnit = 0;
    std::size_t First = 0; // its first cell among all cells
  };

  void Build(const TMapLayer& Layer);
  void LayOut(const TBox& Extent, std::size_t Placed);
  // The level and cell of a box (over all levels' cells).
  [[nodiscard]] std::size_t CellOf(const TBox& Box) const;
  [[nodiscard]] int Column(const TLevel& Level, float X) const;
  [[nodiscard]] int Row(const TLevel& Level, float Y) const;
  void Collect(const TBox& Query, std::vector<std::uint32_t>& Entries) const;
  void Order(std::vector<std::uint32_t>& Entries);
  // The entry of Object, or -1 when it has none.
  [[nodiscard]] std::int64_t Find(const TCustomMapObject* Object);
  void Loosen(std::uint32_t Number);
  // Too much changed, or bookkeeping failed: the next question builds
  // afresh; memory goes now unless a walk holds the entries.
  void MarkStale() noexcept;
  void Release() noexcept;

  TRectSelectMode FMode;
  bool FBuilt = false;
  bool FStale = false;
  std::uint16_t FUseCount = 0;
  std::vector<TCustomMapObject*> FObjects; // not owned; null once left
  std::vector<TState> FStates;
  std::vector<TBox> FBoxes;          // of placed entries
  std::vector<std::uint32_t> FLoose; // entries asked every time
  std::size_t FLive = 0;             // entries not left
  std::size_t FChanged = 0;          // entries loosened, added or left since the build
  QHash<const TCustomMapObject*, std::uint32_t> FNumbers; // made when first needed
  bool FNumbered = false;
  double FOriginX = 0, FOriginY = 0;
  std::vector<TLevel> FLevels;
  std::vector<std::uint32_t>
      FStarts; // per cell: where its entries start in FCells; one more at the end
  std::vector<std::uint32_t> FCells; // the placed entries, cell by cell, each cell's in order
  std::vector<std::uint64_t> FMarks; // one bit per entry, for ordering many candidates
};

// The indexes of a map's layers, one per layer and question, made on the
// first question and kept up to date by what the map is told.
class TRectIndexes {
public:
  [[nodiscard]] std::shared_ptr<TRectIndex> For(const TMapLayer* Layer, TRectSelectMode Mode);
  // Layer's last object just joined it.
  void Added(const TMapLayer* Layer) noexcept;
  void Moved(const TCustomMapObject* Object) noexcept;
  void Left(const TCustomMapObject* Object) noexcept;
  void LayerLeft(const TMapLayer* Layer) noexcept;
  // Drops the indexes of layers the list no longer holds.
  void Prune(const TMapLayers& Layers) noexcept;

private:
  struct TSlot {
    const TMapLayer* Layer; // not owned
    std::shared_ptr<TRectIndex> Indexes[2];
  };
  [[nodiscard]] TSlot* SlotOf(const TMapLayer* Layer);

  std::vector<TSlot> FSlots;
};

// What leaves the map while a selection walks a layer and calls out to
// handlers: the walk skips those objects and stops at a layer that left.
class TDepartures {
public:
  [[nodiscard]] bool Any() const { return FLost || !FObjects.empty() || !FLayers.empty(); }
  [[nodiscard]] bool Gone(const TCustomMapObject* Object) const {
    return FLost || FObjects.contains(Object);
  }
  [[nodiscard]] bool LayerGone(const TMapLayer* Layer) const;
  void ObjectLeft(const TCustomMapObject* Object) noexcept;
  void LayerLeft(const TMapLayer* Layer) noexcept;

private:
  std::unordered_set<const TCustomMapObject*> FObjects;
  std::vector<const TMapLayer*> FLayers;
  bool FLost = false; // a departure could not be noted: nothing is safe to visit
};
