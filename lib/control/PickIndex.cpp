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

// An entry's box while the grid is built, rounded outwards to floats.
struct TEntry {
  std::uint32_t Slot;
  float MinX, MinY, MaxX, MaxY;
  [[nodiscard]] TMapBounds Bounds() const { return {MinX, MinY, MaxX, MaxY}; }
};

float Below(Extended Value) {
  const auto Rounded = static_cast<float>(Value);
  return Rounded > Value ? std::nextafter(Rounded, -std::numeric_limits<float>::infinity())
                         : Rounded;
}

float Above(Extended Value) {
  const auto Rounded = static_cast<float>(Value);
  return Rounded < Value ? std::nextafter(Rounded, std::numeric_limits<float>::infinity())
                         : Rounded;
}

// Where an entry lies in the grid while it is built.
struct TCellSpan {
  std::uint32_t Slot;
  std::uint16_t Column0, Column1, Row0, Row1;
};

int CellOf(Extended Value, Extended Origin, Extended Step, int Cells) {
  const Extended Cell = std::floor((Value - Origin) / Step);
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
  FCellStart.clear();
  FCellSlots.clear();
  FWide.clear();
  FAlways.clear();
  FMoved.clear();
}

void TPickIndex::Moved(const TCustomMapObject* MapObject) noexcept {
  if (!FBuilt) return;
  try {
    FMoved.insert(MapObject);
  } catch (...) {
    Reset(); // without room to note it, the grid goes
    return;
  }
  // Past this many, building afresh costs less than testing them all.
  if (FMoved.size() > std::max<std::size_t>(1024, FSlotCount / 8)) Reset();
}

bool TPickIndex::Current(const TMapObjectsList& List) const {
  return FBuilt && List.Layout() == FLayout &&
         List.SlotCount() - FSlotCount <= std::max<std::size_t>(4096, FSlotCount / 4);
}

void TPickIndex::CellRange(Extended Min, Extended Max, Extended Origin, Extended Step, int Cells,
                           int& First, int& Last) const {
  First = CellOf(Min, Origin, Step, Cells);
  Last = CellOf(Max, Origin, Step, Cells);
}

void TPickIndex::Build(const TMapObjectsList& List) {
  Reset();
  FLayout = List.Layout();
  FSlotCount = List.SlotCount();
  std::vector<TEntry> Boxes;
  Boxes.reserve(static_cast<std::size_t>(List.Count()));
  FExtent = TMapBounds();
  for (std::size_t Slot = 0; Slot < FSlotCount; ++Slot) {
    if (!List.SlotUsed(Slot)) continue;
    const TCustomMapObject* Object = List.SlotItem(Slot);
    TMapBounds Box;
    if (!Object || !Object->PickBox(Box)) {
      FAlways.push_back(static_cast<std::uint32_t>(Slot));
      continue;
    }
    if (Box.MinX > Box.MaxX || Box.MinY > Box.MaxY) continue; // no points: never hit
    const TEntry Entry{static_cast<std::uint32_t>(Slot), Below(Box.MinX), Below(Box.MinY),
                       Above(Box.MaxX), Above(Box.MaxY)};
    if (!std::isfinite(Entry.MinX) || !std::isfinite(Entry.MinY) || !std::isfinite(Entry.MaxX) ||
        !std::isfinite(Entry.MaxY)) {
      FAlways.push_back(Entry.Slot);
      continue;
    }
    FExtent.Widen(Entry.Bounds());
    Boxes.push_back(Entry);
  }
  const auto Side = static_cast<int>(
      std::clamp<double>(std::sqrt(static_cast<double>(Boxes.size()) / 2), 1, MaxCellsPerSide));
  const Extended Width = FExtent.MaxX - FExtent.MinX;
  const Extended Height = FExtent.MaxY - FExtent.MinY;
  FColumns = Width > 0 ? Side : 1;
  FRows = Height > 0 ? Side : 1;
  FCellWidth = Width > 0 ? Width / FColumns : 1;
  FCellHeight = Height > 0 ? Height / FRows : 1;

  std::vector<TCellSpan> Spans;
  Spans.reserve(Boxes.size());
  FCellStart.assign(static_cast<std::size_t>(FColumns) * FRows + 1, 0);
  for (const TEntry& Entry : Boxes) {
    const TMapBounds Box = Entry.Bounds();
    const std::uint32_t Slot = Entry.Slot;
    int C0 = 0, C1 = 0, R0 = 0, R1 = 0;
    CellRange(Box.MinX, Box.MaxX, FExtent.MinX, FCellWidth, FColumns, C0, C1);
    CellRange(Box.MinY, Box.MaxY, FExtent.MinY, FCellHeight, FRows, R0, R1);
    if ((C1 - C0 + 1) * (R1 - R0 + 1) > MaxCellsPerEntry) {
      FWide.push_back({Slot, Box});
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
    CellRange(Reach.MinX, Reach.MaxX, FExtent.MinX, FCellWidth, FColumns, C0, C1);
    CellRange(Reach.MinY, Reach.MaxY, FExtent.MinY, FCellHeight, FRows, R0, R1);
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
