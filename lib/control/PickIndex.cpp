#include "PickIndex.h"

#include "MapObject.h"
#include "ViewTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A box spanning more cells than this is kept aside and tested on its own.
constexpr int MaxCellsPerEntry = 16;
constexpr int MaxCellsPerSide = 2048;
// Pixels added around the reach of a hit, for the rounding of conversions.
constexpr int MarginPixels = 2;

constexpr Extended Infinity = std::numeric_limits<Extended>::infinity();

// Floats at or beyond the value: a step of at least one unit in the last
// place away from it, without asking the library for the neighbour.
float Below(Extended Value) {
  const auto Rounded = static_cast<float>(Value);
  return Rounded - std::fabs(Rounded) * 0x1p-22f - 0x1p-120f;
}

float Above(Extended Value) {
  const auto Rounded = static_cast<float>(Value);
  return Rounded + std::fabs(Rounded) * 0x1p-22f + 0x1p-120f;
}

// Where an entry lies in the grid while it is built.
struct TCellSpan {
  std::uint32_t Slot;
  std::uint16_t Column0, Column1, Row0, Row1;
};

// The cell of a coordinate: monotonic in it, so that a box and a query
// that meet always share a cell. Doubles suffice for that and cost less.
int CellOf(double Value, double Origin, double PerUnit, int Cells) {
  const double Cell = (Value - Origin) * PerUnit;
  if (!(Cell > 0)) return 0; // also NaN
  return Cell >= Cells - 1 ? Cells - 1 : static_cast<int>(Cell);
}

// The map rectangle holding every point whose clipped pixel lies within the
// reach of the clipped pixel of (X, Y), widened by the margin; a side
// reaching past an edge of the window is open, since every point beyond
// that edge clips onto it. False when the view gives no such rectangle.
bool ReachOfPick(const TViewTransform& View, Extended X, Extended Y, TMapBounds& Reach) {
  constexpr Extended Largest = 1e300L;
  if (!(std::fabs(X) <= Largest && std::fabs(Y) <= Largest)) return false; // also NaN
  const int Width = View.ClientWidth();
  const int Height = View.ClientHeight();
  if (Width <= 0 || Height <= 0) return false;
  Extended X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  View.ScreenToMap(0, 0, X0, Y0);
  View.ScreenToMap(1, 1, X1, Y1);
  const Extended PixelWidth = X1 - X0;
  const Extended PixelHeight = Y0 - Y1;
  if (!(PixelWidth > 0 && PixelHeight > 0 && std::isfinite(PixelWidth) &&
        std::isfinite(PixelHeight)))
    return false;
  // Pixels must stay far apart in the precision of the coordinates.
  const TMapBounds Shown = View.ViewBounds();
  const Extended Magnitude = std::max(
      {std::fabs(Shown.MinX), std::fabs(Shown.MaxX), std::fabs(Shown.MinY), std::fabs(Shown.MaxY)});
  if (!std::isfinite(Magnitude) || Magnitude * 0x1p-40L > std::min(PixelWidth, PixelHeight))
    return false;
  const TPoint Query = View.MapToScreen(X, Y, true);
  const int Within = TCustomMapObject::PickReach;
  const int Far = Within + MarginPixels;
  Extended Ignored = 0;
  Reach.MinX = Query.x - Within <= -1 ? -Infinity : 0;
  Reach.MaxX = Query.x + Within >= Width ? Infinity : 0;
  Reach.MaxY = Query.y - Within <= -1 ? Infinity : 0;
  Reach.MinY = Query.y + Within >= Height ? -Infinity : 0;
  if (Reach.MinX == 0) View.ScreenToMap(Query.x - Far, 0, Reach.MinX, Ignored);
  if (Reach.MaxX == 0) View.ScreenToMap(Query.x + Far, 0, Reach.MaxX, Ignored);
  if (Reach.MaxY == 0) View.ScreenToMap(0, Query.y - Far, Ignored, Reach.MaxY);
  if (Reach.MinY == 0) View.ScreenToMap(0, Query.y + Far, Ignored, Reach.MinY);
  return true;
}

bool Meets(const TMapBounds& A, const TMapBounds& B) {
  return A.MinX <= B.MaxX && B.MinX <= A.MaxX && A.MinY <= B.MaxY && B.MinY <= A.MaxY;
}

} // namespace

void TPickIndex::Reset() noexcept {
  FBuilt = false;
  FNoting = false;
  FNoted.clear();
  FNotedAlways.clear();
  FCellStart.clear();
  FCellSlots.clear();
  FWide.clear();
  FAlways.clear();
  FMoved.clear();
}

void TPickIndex::Noted(const TMapObjectsList& List, std::size_t Slot) {
  if (FBuilt && FLayout == List.Layout()) return; // later entries are candidates anyway
  if (!FNoting || FNotedLayout != List.Layout() || Slot != FNotedCount) {
    // Noting starts with a list laid out afresh (a paint empties it).
    Reset();
    if (Slot != 0) return;
    FNoting = true;
    FNotedLayout = List.Layout();
    FNotedCount = 0;
  }
  try {
    Take(Slot, List.SlotItem(Slot), FNoted, FNotedAlways);
  } catch (...) {
    Reset(); // the next pick visits the objects instead
    throw;
  }
  ++FNotedCount;
}

void TPickIndex::Moved(const TCustomMapObject* MapObject) noexcept {
  if (!FBuilt && !FNoting) return;
  try {
    FMoved.insert(MapObject);
  } catch (...) {
    Reset(); // without room to note it, the grid goes
    return;
  }
  // Past this many, building afresh costs less than testing them all.
  if (FMoved.size() > std::max<std::size_t>(1024, std::max(FSlotCount, FNotedCount) / 8)) Reset();
}

bool TPickIndex::Current(const TMapObjectsList& List) const {
  return FBuilt && List.Layout() == FLayout &&
         List.SlotCount() - FSlotCount <= std::max<std::size_t>(4096, FSlotCount / 4);
}

void TPickIndex::CellRange(double Min, double Max, double Origin, double PerUnit, int Cells,
                           int& First, int& Last) const {
  First = CellOf(Min, Origin, PerUnit, Cells);
  Last = CellOf(Max, Origin, PerUnit, Cells);
}

void TPickIndex::Take(std::size_t Slot, const TCustomMapObject* Object, std::vector<TEntry>& Boxes,
                      std::vector<std::uint32_t>& Always) {
  TMapBounds Box;
  if (!Object || !Object->PickBox(Box)) {
    Always.push_back(static_cast<std::uint32_t>(Slot));
    return;
  }
  if (Box.MinX > Box.MaxX || Box.MinY > Box.MaxY) return; // no points: never hit
  const TEntry Entry{static_cast<std::uint32_t>(Slot), Below(Box.MinX), Below(Box.MinY),
                     Above(Box.MaxX), Above(Box.MaxY)};
  if (std::isfinite(Entry.MinX) && std::isfinite(Entry.MinY) && std::isfinite(Entry.MaxX) &&
      std::isfinite(Entry.MaxY))
    Boxes.push_back(Entry);
  else
    Always.push_back(Entry.Slot);
}

void TPickIndex::Build(const TMapObjectsList& List) {
  const bool WasNoted = FNoting && FNotedLayout == List.Layout();
  FBuilt = false;
  FNoting = false;
  FCellStart.clear();
  FCellSlots.clear();
  FWide.clear();
  FAlways.clear();
  FLayout = List.Layout();
  if (WasNoted) {
    // Objects moved since their boxes were noted stay candidates.
    FSlotCount = FNotedCount;
    FAlways.swap(FNotedAlways);
  } else {
    FMoved.clear();
    FNoted.clear();
    FSlotCount = List.SlotCount();
    for (std::size_t Slot = 0; Slot < FSlotCount; ++Slot)
      if (List.SlotUsed(Slot)) Take(Slot, List.SlotItem(Slot), FNoted, FAlways);
  }
  // The noted boxes keep their room for the next paint.
  const std::vector<TEntry>& Boxes = FNoted;
  FExtent = TMapBounds();
  for (const TEntry& Entry : Boxes) FExtent.Widen(Entry.Bounds());
  const auto Side = static_cast<int>(
      std::clamp<double>(std::sqrt(static_cast<double>(Boxes.size()) / 2), 1, MaxCellsPerSide));
  const Extended Width = FExtent.MaxX - FExtent.MinX;
  const Extended Height = FExtent.MaxY - FExtent.MinY;
  FColumns = Width > 0 ? Side : 1;
  FRows = Height > 0 ? Side : 1;
  FColumnsPerUnit = Width > 0 ? static_cast<double>(FColumns / Width) : 1;
  FRowsPerUnit = Height > 0 ? static_cast<double>(FRows / Height) : 1;

  const std::pair<double, double> Origin{static_cast<double>(FExtent.MinX),
                                         static_cast<double>(FExtent.MinY)};
  std::vector<TCellSpan> Spans;
  Spans.reserve(Boxes.size());
  FCellStart.assign(static_cast<std::size_t>(FColumns) * FRows + 1, 0);
  for (const TEntry& Entry : Boxes) {
    const std::uint32_t Slot = Entry.Slot;
    int C0 = 0, C1 = 0, R0 = 0, R1 = 0;
    CellRange(Entry.MinX, Entry.MaxX, Origin.first, FColumnsPerUnit, FColumns, C0, C1);
    CellRange(Entry.MinY, Entry.MaxY, Origin.second, FRowsPerUnit, FRows, R0, R1);
    if ((C1 - C0 + 1) * (R1 - R0 + 1) > MaxCellsPerEntry) {
      FWide.push_back({Slot, Entry.Bounds()});
      continue;
    }
    Spans.push_back({Slot, static_cast<std::uint16_t>(C0), static_cast<std::uint16_t>(C1),
                     static_cast<std::uint16_t>(R0), static_cast<std::uint16_t>(R1)});
    for (int Row = R0; Row <= R1; ++Row)
      for (int Column = C0; Column <= C1; ++Column)
        ++FCellStart[static_cast<std::size_t>(Row) * FColumns + Column + 1];
  }
  for (std::size_t Cell = 1; Cell < FCellStart.size(); ++Cell)
    FCellStart[Cell] += FCellStart[Cell - 1];
  FCellSlots.resize(FCellStart.back());
  // Filled in slot order, so every cell lists its slots in increasing order.
  std::vector<std::uint32_t> Fill(FCellStart.begin(), FCellStart.end() - 1);
  for (const TCellSpan& Span : Spans)
    for (int Row = Span.Row0; Row <= Span.Row1; ++Row)
      for (int Column = Span.Column0; Column <= Span.Column1; ++Column)
        FCellSlots[Fill[static_cast<std::size_t>(Row) * FColumns + Column]++] = Span.Slot;
  FNoted.clear();
  FNotedAlways.clear();
  FBuilt = true;
}

bool TPickIndex::Candidates(const TMapObjectsList& List, const TViewTransform& View, Extended X,
                            Extended Y, std::vector<std::size_t>& Slots) {
  Slots.clear();
  TMapBounds Reach;
  if (!ReachOfPick(View, X, Y, Reach)) return false;
  if (!Current(List)) Build(List);
  if (Meets(Reach, FExtent)) {
    int C0 = 0, C1 = 0, R0 = 0, R1 = 0;
    CellRange(static_cast<double>(Reach.MinX), static_cast<double>(Reach.MaxX),
              static_cast<double>(FExtent.MinX), FColumnsPerUnit, FColumns, C0, C1);
    CellRange(static_cast<double>(Reach.MinY), static_cast<double>(Reach.MaxY),
              static_cast<double>(FExtent.MinY), FRowsPerUnit, FRows, R0, R1);
    for (int Row = R0; Row <= R1; ++Row) {
      const std::size_t RowStart = static_cast<std::size_t>(Row) * FColumns;
      Slots.insert(Slots.end(), FCellSlots.begin() + FCellStart[RowStart + C0],
                   FCellSlots.begin() + FCellStart[RowStart + C1 + 1]);
    }
  }
  for (const TWide& Wide : FWide)
    if (Meets(Reach, Wide.Box)) Slots.push_back(Wide.Slot);
  Slots.insert(Slots.end(), FAlways.begin(), FAlways.end());
  for (std::size_t Slot = FSlotCount; Slot < List.SlotCount(); ++Slot) Slots.push_back(Slot);
  for (const TCustomMapObject* Object : FMoved)
    List.ForEachSlotOf(Object, [&Slots](std::size_t Slot) { Slots.push_back(Slot); });
  std::sort(Slots.begin(), Slots.end());
  Slots.erase(std::unique(Slots.begin(), Slots.end()), Slots.end());
  std::erase_if(Slots, [&List](std::size_t Slot) { return !List.SlotUsed(Slot); });
  return true;
}
