/*
 * Builds and keeps the rectangle index of one layer. Build asks each object for its reach in the
 * index's mode, rounds boxes outwards to floats and lays a pyramid of grids over their extent. It
 * then files each box, by counting, in one cell of one level. Candidates rebuilds when the index
 * is missing, stale or out of step with the layer, then Collect scans the cells a query can touch
 * and Order returns the entries ascending. Added, Moved and Left patch states and the loose list
 * until too many changes mark the index stale. TRectIndexes passes the map's notices to both
 * indexes of a layer, and TDepartures records what leaves during a walk.
 */
#include "RectIndex.h"

#include "MapLayer.h"
#include "MapObject.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace {

// Cells of the finest grid per placed entry, and its cells along a side at
// most.
constexpr double EntriesPerCell = 2;
// Each side is clamped to 4096, so the finest level holds at most 4096 × 4096 cells however many
// boxes are placed.
constexpr int MaxCellsPerSide = 4096;
// Past this many entries changed since the build, building afresh costs
// less than asking them all.
constexpr std::size_t MinChangedForRebuild = 1024;
// The threshold is max(MinChangedForRebuild, entries / RebuildShare). With 20000 entries that is
// max(1024, 2500) = 2500, so the 2501st change marks the index stale; with 4000 entries it stays
// 1024.
constexpr std::size_t RebuildShare = 8;

constexpr float FloatInfinity = std::numeric_limits<float>::infinity();
constexpr float FloatMax = std::numeric_limits<float>::max();

// The largest float at or below Value (never NaN here).
float Down(Extended Value) {
  // Values past the float range clamp on their own side, to FloatMax, which is still at or below a
  // huge value, or to minus infinity. Otherwise the cast may round either way, so a result above
  // Value steps one float down. 0.1 casts to about 0.10000000149 and ends as about 0.0999999940.
  if (Value > FloatMax) return FloatMax;
  if (Value < -FloatMax) return -FloatInfinity;
  float Result = static_cast<float>(Value);
  if (Result > Value) Result = std::nextafter(Result, -FloatInfinity);
  return Result;
}

// The smallest float at or above Value.
float Up(Extended Value) {
  // The mirror of Down. Using Down for minima and Up for maxima keeps every float box covering the
  // exact one, so no float comparison can miss a true overlap.
  if (Value > FloatMax) return FloatInfinity;
  if (Value < -FloatMax) return -FloatMax;
  float Result = static_cast<float>(Value);
  if (Result < Value) Result = std::nextafter(Result, FloatInfinity);
  return Result;
}

// The cell of a coordinate along one side: monotonic in it, so that the
// cells of a box and of a rectangle that meets it lie in order.
int CellAlong(float Value, double Origin, double PerUnit, int Cells) {
  // Example: with origin 0, PerUnit 0.5 and 4 cells, Value 3 gives 1.5 and cell 1, Value 10 gives
  // 5 and clamps to cell 3, and a negative value gives cell 0. With PerUnit 0, every finite value
  // lands in cell 0; an infinite one makes NaN, which the test below also sends to 0.
  const double Cell = (static_cast<double>(Value) - Origin) * PerUnit;
  if (!(Cell > 0)) return 0; // also NaN
  return Cell >= Cells - 1 ? Cells - 1 : static_cast<int>(Cell);
}

// Grows Extent by the finite edges of Box: the grids span what they can.
template <class TBox>
void Widen(TBox& Extent, const TBox& Box) {
  // Infinite edges come from values past the float range. Counting them would make the width
  // infinite, and LayOut would then give that side a single cell.
  for (const float X : {Box.MinX, Box.MaxX})
    if (std::isfinite(X)) {
      Extent.MinX = std::min(Extent.MinX, X);
      Extent.MaxX = std::max(Extent.MaxX, X);
    }
  for (const float Y : {Box.MinY, Box.MaxY})
    if (std::isfinite(Y)) {
      Extent.MinY = std::min(Extent.MinY, Y);
      Extent.MaxY = std::max(Extent.MaxY, Y);
    }
}

} // namespace

// ------------------------------------------------------------------ TRectIndex

int TRectIndex::Column(const TLevel& Level, float X) const {
  return CellAlong(X, FOriginX, Level.ColumnsPerUnit, Level.Columns);
}

int TRectIndex::Row(const TLevel& Level, float Y) const {
  return CellAlong(Y, FOriginY, Level.RowsPerUnit, Level.Rows);
}

void TRectIndex::Release() noexcept {
  // Leaves the index unbuilt and empty; the next Candidates outside a walk builds it again.
  FBuilt = false;
  FStale = false;
  FObjects = {};
  FStates = {};
  FBoxes = {};
  FLoose = {};
  FNumbers = {};
  FNumbered = false;
  FLevels = {};
  FStarts = {};
  FCells = {};
  FMarks = {};
  FLive = FChanged = 0;
}

void TRectIndex::MarkStale() noexcept {
  FStale = true;
  // While a walk holds the index (FUseCount above 0), the entries and numbers stay, so Entry still
  // answers. The flag alone makes the next question outside a walk rebuild.
  if (FUseCount == 0) Release();
}

// Cells about the size that holds EntriesPerCell boxes of an even spread,
// square where the extent allows; each coarser level halves the count
// along both sides, down to one cell.
void TRectIndex::LayOut(const TBox& Extent, std::size_t Placed) {
  const double Width = static_cast<double>(Extent.MaxX) - Extent.MinX;
  const double Height = static_cast<double>(Extent.MaxY) - Extent.MinY;
  // A side whose span is zero, not finite or empty (no placed boxes, all on one line, or an edge
  // past the float range) stays one cell with a rate of 0.
  const bool Wide = std::isfinite(Width) && Width > 0;
  const bool High = std::isfinite(Height) && Height > 0;
  // Example: 800 placed boxes over a 200 × 50 extent give 400 cells and Side = sqrt(200 × 50 /
  // 400) = 5, hence 40 columns by 10 rows. The coarser levels are then 20 × 5, 10 × 3, 5 × 2, 3 ×
  // 1, 2 × 1 and 1 × 1, each numbered after the previous one through First.
  const double Cells = std::max(1.0, static_cast<double>(Placed) / EntriesPerCell);
  const auto Limit = [](double Count) {
    return static_cast<int>(std::clamp(std::ceil(Count), 1.0, double{MaxCellsPerSide}));
  };
  int Columns = 1, Rows = 1;
  if (Wide && High) {
    const double Side = std::sqrt(Width * Height / Cells);
    Columns = Limit(Width / Side);
    Rows = Limit(Height / Side);
  } else if (Wide) {
    Columns = Limit(Cells);
  } else if (High) {
    Rows = Limit(Cells);
  }
  FOriginX = Wide ? Extent.MinX : 0;
  FOriginY = High ? Extent.MinY : 0;
  FLevels.clear();
  std::size_t First = 0;
  for (int Scale = 1;; Scale *= 2) {
    TLevel Level;
    Level.Columns = (Columns + Scale - 1) / Scale;
    Level.Rows = (Rows + Scale - 1) / Scale;
    // Rates come from the unrounded counts, so a coarser level's last cell may reach past the
    // extent. For example, 10 rows over height 50 at scale 4 give 3 rows of 20 units; CellAlong
    // clamps into it.
    Level.ColumnsPerUnit = Wide ? Columns / Width / Scale : 0;
    Level.RowsPerUnit = High ? Rows / Height / Scale : 0;
    Level.First = First;
    First += static_cast<std::size_t>(Level.Columns) * Level.Rows;
    FLevels.push_back(Level);
    if (Level.Columns == 1 && Level.Rows == 1) break;
  }
  // One start per cell of all levels plus an end sentinel, so cell c's entries are FCells from
  // FStarts[c] up to FStarts[c + 1].
  FStarts.assign(First + 1, 0);
}

// The finest level where the box spans at most two cells either way; the
// one cell of the last level takes any box.
std::size_t TRectIndex::CellOf(const TBox& Box) const {
  // Example on the 40 × 10 level above (5 units a cell): a box from x 3 to 7 spans columns 0 and 1
  // and is filed there. One from 3 to 12 spans columns 0 to 2, so it goes up to the 20 × 5 level,
  // where it spans columns 0 and 1.
  for (const TLevel& Level : FLevels) {
    const int Column0 = Column(Level, Box.MinX);
    const int Row0 = Row(Level, Box.MinY);
    if (Column(Level, Box.MaxX) - Column0 <= 1 && Row(Level, Box.MaxY) - Row0 <= 1)
      return Level.First + static_cast<std::size_t>(Row0) * Level.Columns + Column0;
  }
  return FLevels.back().First;
}

void TRectIndex::Build(const TMapLayer& Layer) {
  // Released first so that a failed build leaves nothing half made; the catch below releases again
  // and rethrows, and the index stays unbuilt.
  Release();
  try {
    const std::size_t Count = static_cast<std::size_t>(Layer.GetObjectCount());
    FObjects.reserve(Count);
    FStates.reserve(Count);
    FBoxes.reserve(Count);
    TBox Extent{FloatInfinity, FloatInfinity, -FloatInfinity, -FloatInfinity};
    std::size_t Placed = 0;
    for (const std::unique_ptr<TCustomMapObject>& Owned : Layer) {
      const TCustomMapObject& Object = *Owned;
      const auto Number = static_cast<std::uint32_t>(FObjects.size());
      FObjects.push_back(Owned.get());
      TMapBounds Reach;
      // An answer of anywhere makes the entry loose, and a box places it. Any other answer leaves
      // it nowhere: it is never a candidate until Moved loosens it.
      const TRectReach Where =
          FMode == rsmWithin ? Object.WithinRectReach(Reach) : Object.IntersectsRectReach(Reach);
      TBox Box{};
      TState State = esNowhere;
      if (Where == rrAnywhere) {
        State = esLoose;
        FLoose.push_back(Number);
      } else if (Where == rrBox) {
        State = esPlaced;
        Box = {Down(Reach.MinX), Down(Reach.MinY), Up(Reach.MaxX), Up(Reach.MaxY)};
        Widen(Extent, Box);
        ++Placed;
      }
      FStates.push_back(State);
      FBoxes.push_back(Box);
    }
    LayOut(Extent, Placed);
    // Counted per cell, then listed in entry order, so each cell's entries
    // are in order too.
    std::vector<std::uint32_t> Cells(FObjects.size());
    for (std::size_t Number = 0; Number < FObjects.size(); ++Number) {
      if (FStates[Number] != esPlaced) continue;
      Cells[Number] = static_cast<std::uint32_t>(CellOf(FBoxes[Number]));
      // Counted in the slot after the cell's, so the prefix sums below turn counts into starts.
      // Example: entries 0, 1, 2 in cells 1, 0, 1 of three cells give starts 0, 1, 3, 3, and
      // FCells becomes 1, 0, 2.
      ++FStarts[Cells[Number] + 1];
    }
    for (std::size_t Cell = 1; Cell < FStarts.size(); ++Cell) FStarts[Cell] += FStarts[Cell - 1];
    FCells.resize(Placed);
    std::vector<std::uint32_t> Next(FStarts.begin(), FStarts.end() - 1);
    for (std::size_t Number = 0; Number < FObjects.size(); ++Number)
      if (FStates[Number] == esPlaced)
        FCells[Next[Cells[Number]]++] = static_cast<std::uint32_t>(Number);
  } catch (...) {
    Release();
    throw;
  }
  // FLive counts every object, loose and nowhere ones included, because Candidates compares it
  // with the layer's object count.
  FLive = FObjects.size();
  FBuilt = true;
}

// Every level is searched where a box could lie that meets the query: from
// one cell before the query's first (a box reaches at most one cell past
// the cell of its corner) to the query's last.
void TRectIndex::Collect(const TBox& Query, std::vector<std::uint32_t>& Entries) const {
  for (const TLevel& Level : FLevels) {
    const int Column0 = std::max(0, Column(Level, Query.MinX) - 1);
    const int Column1 = Column(Level, Query.MaxX);
    const int Row0 = std::max(0, Row(Level, Query.MinY) - 1);
    const int Row1 = Row(Level, Query.MaxY);
    for (int R = Row0; R <= Row1; ++R) {
      const std::size_t RowFirst = Level.First + static_cast<std::size_t>(R) * Level.Columns;
      // A row's cells are consecutive, so columns Column0 to Column1 of row R are one run of
      // FCells.
      const std::uint32_t* Entry = FCells.data() + FStarts[RowFirst + Column0];
      const std::uint32_t* End = FCells.data() + FStarts[RowFirst + Column1 + 1];
      for (; Entry != End; ++Entry) {
        const std::uint32_t Number = *Entry;
        const TBox& Box = FBoxes[Number];
        // Loosened and left entries stay in FCells, and the state test skips them. Loosened ones
        // come once through FLoose instead, and each placed entry sits in one cell of one level,
        // so no entry is listed twice.
        if (FStates[Number] == esPlaced && Query.MinX <= Box.MaxX && Box.MinX <= Query.MaxX &&
            Query.MinY <= Box.MaxY && Box.MinY <= Query.MaxY)
          Entries.push_back(Number);
      }
    }
  }
  for (const std::uint32_t Number : FLoose)
    if (FStates[Number] == esLoose) Entries.push_back(Number);
}

// Few candidates are sorted; many are marked in a bit per entry and read
// back in order, which costs a pass over the bits instead of a sort.
void TRectIndex::Order(std::vector<std::uint32_t>& Entries) {
  // Example: with 100000 entries, 300 candidates are sorted (300 × 256 < 100000), while 1000 go
  // through 1563 words of bits.
  if (Entries.size() <= 64 || Entries.size() * 256 < FObjects.size()) {
    std::sort(Entries.begin(), Entries.end());
    return;
  }
  FMarks.resize((FObjects.size() + 63) / 64);
  for (const std::uint32_t Number : Entries)
    FMarks[Number / 64] |= std::uint64_t{1} << (Number % 64);
  Entries.clear();
  for (std::size_t Word = 0; Word < FMarks.size(); ++Word)
    for (std::uint64_t Bits = FMarks[Word]; Bits != 0; Bits &= Bits - 1)
      Entries.push_back(static_cast<std::uint32_t>(Word * 64 + std::countr_zero(Bits)));
  // Cleared for the next call, but kept allocated.
  std::fill(FMarks.begin(), FMarks.end(), 0);
}

bool TRectIndex::Candidates(const TMapLayer& Layer, const TMapBounds& Rect,
                            std::vector<std::uint32_t>& Entries) {
  Entries.clear();
  // A live count different from the layer's means an addition or departure the index was not told
  // of.
  const bool Current =
      FBuilt && !FStale && FLive == static_cast<std::size_t>(Layer.GetObjectCount());
  if (!Current) {
    // A walk holds the entry numbers, and a rebuild would renumber them under it, so the caller
    // walks every object instead.
    if (FUseCount > 0) return false;
    Build(Layer);
  }
  // Rounded outwards like the boxes, so no box that meets the exact rectangle is dropped.
  const TBox Query{Down(Rect.MinX), Down(Rect.MinY), Up(Rect.MaxX), Up(Rect.MaxY)};
  Collect(Query, Entries);
  Order(Entries);
  return true;
}

std::int64_t TRectIndex::Find(const TCustomMapObject* Object) {
  // The newest entry is checked first, without the hash. The hash is made on the first other
  // lookup, from entries not yet left, and Added and Left keep it current afterwards.
  if (!FObjects.empty() && FObjects.back() == Object)
    return static_cast<std::int64_t>(FObjects.size()) - 1;
  if (!FNumbered) {
    FNumbers.reserve(static_cast<qsizetype>(FLive));
    for (std::size_t Number = 0; Number < FObjects.size(); ++Number)
      if (FObjects[Number]) FNumbers.insert(FObjects[Number], static_cast<std::uint32_t>(Number));
    FNumbered = true;
  }
  const auto Found = FNumbers.constFind(Object);
  return Found == FNumbers.cend() ? -1 : std::int64_t{*Found};
}

void TRectIndex::Loosen(std::uint32_t Number) {
  // Its box stays in FCells; Collect skips it there by its state and lists it through FLoose.
  FStates[Number] = esLoose;
  FLoose.push_back(Number);
}

void TRectIndex::Added(TCustomMapObject* Object) noexcept {
  // Not built or stale: the next build takes the layer as it then is. An added entry starts loose
  // with an empty box, so every question asks it.
  if (!FBuilt || FStale) return;
  try {
    const auto Number = static_cast<std::uint32_t>(FObjects.size());
    FObjects.push_back(Object);
    FStates.push_back(esLoose);
    FBoxes.push_back({});
    FLoose.push_back(Number);
    if (FNumbered) FNumbers.insert(Object, Number);
  } catch (...) {
    // A failed step may leave the arrays out of step, so the index is given up rather than
    // trusted.
    MarkStale();
    return;
  }
  ++FLive;
  if (++FChanged > std::max(MinChangedForRebuild, FObjects.size() / RebuildShare)) MarkStale();
}

void TRectIndex::Moved(const TCustomMapObject* Object) noexcept {
  if (!FBuilt || FStale) return;
  try {
    const std::int64_t Number = Find(Object);
    if (Number < 0) return;
    const TState State = FStates[static_cast<std::size_t>(Number)];
    // A loose or left entry needs nothing, and no change is counted for it. A nowhere entry is
    // loosened as well, since its object may now have a reach.
    if (State == esLoose || State == esLeft) return;
    Loosen(static_cast<std::uint32_t>(Number));
  } catch (...) {
    MarkStale();
    return;
  }
  if (++FChanged > std::max(MinChangedForRebuild, FObjects.size() / RebuildShare)) MarkStale();
}

void TRectIndex::Left(const TCustomMapObject* Object) noexcept {
  if (!FBuilt || FStale) return;
  try {
    const std::int64_t Number = Find(Object);
    // An unknown or already left object changes nothing. Otherwise the entry is emptied, not
    // removed, so later numbers stay valid.
    if (Number < 0 || FStates[static_cast<std::size_t>(Number)] == esLeft) return;
    FStates[static_cast<std::size_t>(Number)] = esLeft;
    FObjects[static_cast<std::size_t>(Number)] = nullptr;
    if (FNumbered) FNumbers.remove(Object);
  } catch (...) {
    MarkStale();
    return;
  }
  --FLive;
  if (++FChanged > std::max(MinChangedForRebuild, FObjects.size() / RebuildShare)) MarkStale();
}

// ---------------------------------------------------------------- TRectIndexes

TRectIndexes::TSlot* TRectIndexes::SlotOf(const TMapLayer* Layer) {
  for (TSlot& Slot : FSlots)
    if (Slot.Layer == Layer) return &Slot;
  return nullptr;
}

std::shared_ptr<TRectIndex> TRectIndexes::For(const TMapLayer* Layer, TRectSelectMode Mode) {
  TSlot* Slot = SlotOf(Layer);
  if (!Slot) Slot = &FSlots.emplace_back(TSlot{Layer, {}});
  // Index 1 is the within index and index 0 the intersects index, each made on first request. The
  // returned shared pointer keeps the index alive for its caller even after LayerLeft or Prune
  // drops the slot.
  std::shared_ptr<TRectIndex>& Index = Slot->Indexes[Mode == rsmWithin ? 1 : 0];
  if (!Index) Index = std::make_shared<TRectIndex>(Mode);
  return Index;
}

void TRectIndexes::Added(const TMapLayer* Layer) noexcept {
  TSlot* Slot = SlotOf(Layer);
  // Only layers that have an index hear of additions, and the new object is taken to be the
  // layer's last.
  if (!Slot || Layer->GetObjectCount() == 0) return;
  TCustomMapObject* Object = Layer->Last();
  for (const std::shared_ptr<TRectIndex>& Index : Slot->Indexes)
    if (Index) Index->Added(Object);
}

void TRectIndexes::Moved(const TCustomMapObject* Object) noexcept {
  // With no index at all there is nothing to tell, and the object is not even asked for its layer.
  if (FSlots.empty()) return;
  if (TSlot* Slot = SlotOf(Object->Layer()))
    for (const std::shared_ptr<TRectIndex>& Index : Slot->Indexes)
      if (Index) Index->Moved(Object);
}

void TRectIndexes::Left(const TCustomMapObject* Object) noexcept {
  if (FSlots.empty()) return;
  if (TSlot* Slot = SlotOf(Object->Layer()))
    for (const std::shared_ptr<TRectIndex>& Index : Slot->Indexes)
      if (Index) Index->Left(Object);
}

void TRectIndexes::LayerLeft(const TMapLayer* Layer) noexcept {
  std::erase_if(FSlots, [Layer](const TSlot& Slot) { return Slot.Layer == Layer; });
}

void TRectIndexes::Prune(const TMapLayers& Layers) noexcept {
  std::erase_if(FSlots, [&Layers](const TSlot& Slot) { return Layers.IndexOf(Slot.Layer) < 0; });
}

// ----------------------------------------------------------------- TDepartures

bool TDepartures::LayerGone(const TMapLayer* Layer) const {
  // A lost departure makes every layer count as gone, so the walk stops.
  return FLost || std::find(FLayers.begin(), FLayers.end(), Layer) != FLayers.end();
}

void TDepartures::ObjectLeft(const TCustomMapObject* Object) noexcept {
  try {
    FObjects.insert(Object);
  } catch (...) {
    // When an object cannot be recorded, Gone answers true for all, and the walk visits nothing
    // more.
    FLost = true;
  }
}

void TDepartures::LayerLeft(const TMapLayer* Layer) noexcept {
  try {
    FLayers.push_back(Layer);
  } catch (...) {
    FLost = true;
  }
}
