#include "PickIndex.h"

#include "MapObject.h"
#include "ViewTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A box spanning more cells than this is kept aside and tested on its own.
constexpr int MaxCellsPerEntry = 16;
constexpr int MaxCellsPerSide = 1024;
// Pixels of the view a cell covers along each axis: a pick reaches into a
// few cells.
constexpr int CellPixels = 16;
// Pixels added around the reach of a hit, for the rounding of conversions.
constexpr int MarginPixels = 2;

constexpr Extended Infinity = std::numeric_limits<Extended>::infinity();

// Floats at or beyond the value: a step of at least one unit in the last
// place away from it, without asking the library for the neighbour.
float Below(float Rounded) { return Rounded - std::fabs(Rounded) * 0x1p-22f - 0x1p-120f; }

float Above(float Rounded) { return Rounded + std::fabs(Rounded) * 0x1p-22f + 0x1p-120f; }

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
  FHeads.clear();
  FNodes.clear();
  FWide.clear();
  FAlways.clear();
  FMoved.clear();
}

int TPickIndex::Column(double X) const { return CellOf(X, FOriginX, FColumnsPerUnit, FColumns); }

int TPickIndex::Row(double Y) const { return CellOf(Y, FOriginY, FRowsPerUnit, FRows); }

void TPickIndex::LayOut(const TMapObjectsList& List, const TViewTransform& View) {
  Reset();
  const TMapBounds Shown = View.ViewBounds();
  const auto Cells = [](int Pixels) {
    return std::clamp((Pixels + CellPixels - 1) / CellPixels, 1, MaxCellsPerSide);
  };
  const double MinX = static_cast<double>(std::min(Shown.MinX, Shown.MaxX));
  const double MaxX = static_cast<double>(std::max(Shown.MinX, Shown.MaxX));
  const double MinY = static_cast<double>(std::min(Shown.MinY, Shown.MaxY));
  const double MaxY = static_cast<double>(std::max(Shown.MinY, Shown.MaxY));
  const bool Spans = std::isfinite(MinX) && std::isfinite(MinY) && std::isfinite(MaxX - MinX) &&
                     std::isfinite(MaxY - MinY) && MaxX > MinX && MaxY > MinY;
  FColumns = Spans ? Cells(View.ClientWidth()) : 1;
  FRows = Spans ? Cells(View.ClientHeight()) : 1;
  FOriginX = Spans ? MinX : 0;
  FOriginY = Spans ? MinY : 0;
  FColumnsPerUnit = Spans ? FColumns / (MaxX - MinX) : 1;
  FRowsPerUnit = Spans ? FRows / (MaxY - MinY) : 1;
  if (!std::isfinite(FColumnsPerUnit) || !std::isfinite(FRowsPerUnit)) {
    FColumns = FRows = 1;
    FColumnsPerUnit = FRowsPerUnit = 1;
  }
  FHeads.assign(static_cast<std::size_t>(FColumns) * FRows, 0);
  FExtent = TFloatBox();
  FLayout = List.Layout();
  FSlotCount = 0;
  FBuilt = true;
}

void TPickIndex::Place(std::size_t Slot, const TCustomMapObject* Object) {
  const auto Number = static_cast<std::uint32_t>(Slot);
  TMapBounds Box;
  if (!Object || !Object->PickBox(Box)) {
    FAlways.push_back(Number);
    return;
  }
  if (Box.MinX > Box.MaxX || Box.MinY > Box.MaxY) return; // no points: never hit
  const TEntry Entry{Number, Below(static_cast<float>(Box.MinX)),
                     Below(static_cast<float>(Box.MinY)), Above(static_cast<float>(Box.MaxX)),
                     Above(static_cast<float>(Box.MaxY))};
  if (!(std::isfinite(Entry.MinX) && std::isfinite(Entry.MinY) && std::isfinite(Entry.MaxX) &&
        std::isfinite(Entry.MaxY))) {
    FAlways.push_back(Number);
    return;
  }
  const int C0 = Column(Entry.MinX), C1 = Column(Entry.MaxX);
  const int R0 = Row(Entry.MinY), R1 = Row(Entry.MaxY);
  if ((C1 - C0 + 1) * (R1 - R0 + 1) > MaxCellsPerEntry) {
    FWide.push_back({Number, Entry.Bounds()});
    return;
  }
  FExtent.Widen(Entry);
  for (int R = R0; R <= R1; ++R)
    for (int C = C0; C <= C1; ++C) {
      std::uint32_t& Head = FHeads[static_cast<std::size_t>(R) * FColumns + C];
      FNodes.push_back({Number, Head});
      Head = static_cast<std::uint32_t>(FNodes.size());
    }
}

void TPickIndex::Noted(const TMapObjectsList& List, std::size_t Slot, const TViewTransform* View) {
  if (Slot == 0 || (FBuilt && FLayout != List.Layout())) {
    if (!View) {
      Reset();
      return;
    }
    LayOut(List, *View);
  }
  // After a gap the entry stays a candidate of every pick.
  if (!FBuilt || FLayout != List.Layout() || Slot != FSlotCount) return;
  try {
    Place(Slot, List.SlotItem(Slot));
  } catch (...) {
    Reset(); // the next pick visits the objects instead
    throw;
  }
  ++FSlotCount;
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

void TPickIndex::Build(const TMapObjectsList& List, const TViewTransform& View) {
  LayOut(List, View);
  FNodes.reserve(List.SlotCount());
  try {
    for (std::size_t Slot = 0; Slot < List.SlotCount(); ++Slot)
      if (List.SlotUsed(Slot)) Place(Slot, List.SlotItem(Slot));
  } catch (...) {
    Reset();
    throw;
  }
  FSlotCount = List.SlotCount();
}

bool TPickIndex::Candidates(const TMapObjectsList& List, const TViewTransform& View, Extended X,
                            Extended Y, std::vector<std::size_t>& Slots) {
  Slots.clear();
  TMapBounds Reach;
  if (!ReachOfPick(View, X, Y, Reach)) return false;
  if (!Current(List)) Build(List, View);
  if (Meets(Reach, FExtent.Bounds())) {
    const int C0 = Column(static_cast<double>(Reach.MinX));
    const int C1 = Column(static_cast<double>(Reach.MaxX));
    const int R0 = Row(static_cast<double>(Reach.MinY));
    const int R1 = Row(static_cast<double>(Reach.MaxY));
    for (int R = R0; R <= R1; ++R)
      for (int C = C0; C <= C1; ++C)
        for (std::uint32_t Node = FHeads[static_cast<std::size_t>(R) * FColumns + C]; Node != 0;
             Node = FNodes[Node - 1].Next)
          Slots.push_back(FNodes[Node - 1].Slot);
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
