#include "MapPoints.h"

#include "Errors.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

namespace {

// Values compared to the bit, so that 0 and -0 or two NaNs are told apart:
// the 64 bits of the mantissa, then the 16 of sign and exponent.
static_assert(std::numeric_limits<Extended>::digits == 64, "the 80-bit extended layout");
bool SameBits(Extended A, Extended B) {
  std::uint64_t MantissaA = 0, MantissaB = 0;
  std::uint16_t ExponentA = 0, ExponentB = 0;
  std::memcpy(&MantissaA, &A, sizeof MantissaA);
  std::memcpy(&MantissaB, &B, sizeof MantissaB);
  std::memcpy(&ExponentA, reinterpret_cast<const char*>(&A) + 8, sizeof ExponentA);
  std::memcpy(&ExponentB, reinterpret_cast<const char*>(&B) + 8, sizeof ExponentB);
  return MantissaA == MantissaB && ExponentA == ExponentB;
}

bool SameBits(const TMapBounds& A, const TMapBounds& B) {
  return SameBits(A.MinX, B.MinX) && SameBits(A.MinY, B.MinY) && SameBits(A.MaxX, B.MaxX) &&
         SameBits(A.MaxY, B.MaxY);
}

bool Ordered(Extended X, Extended Y) { return !std::isnan(X) && !std::isnan(Y); }

} // namespace

TMapBounds TMapPoints::FollowedBounds() const {
  TMapBounds Box;
  if (Count() == 1) Box.Widen(FItems.Data()->X(), FItems.Data()->Y());
  return Box;
}

bool TMapPoints::FollowedBoundsAreExact() const {
  return Count() == 0 || Ordered(FItems.Data()->X(), FItems.Data()->Y());
}

const TMapBounds* TMapPoints::StoredBounds() const {
  if (FItems.InBlock()) return &FItems.Header();
  if (FHasExtra && FExtra->HasBounds) return &FExtra->Bounds;
  return nullptr;
}

bool TMapPoints::BoundsAre(const TMapBounds& Value) const {
  const TMapBounds* const Stored = StoredBounds();
  return SameBits(Stored ? *Stored : FollowedBounds(), Value);
}

TMapBounds TMapPoints::Bounds() const {
  const TMapBounds* const Stored = StoredBounds();
  return Stored ? *Stored : FollowedBounds();
}

bool TMapPoints::BoundsAreExact() const {
  return StoredBounds() ? FExact : FollowedBoundsAreExact();
}

TMapBounds& TMapPoints::KeepBounds() {
  if (const TMapBounds* const Stored = StoredBounds()) return const_cast<TMapBounds&>(*Stored);
  TExtra& Kept = Extra();
  Kept.Bounds = FollowedBounds();
  Kept.HasBounds = true;
  FExact = FollowedBoundsAreExact();
  return Kept.Bounds;
}

void TMapPoints::FollowIfSame() {
  if (FItems.InBlock() || !FHasExtra || !FExtra->HasBounds) return;
  if (!SameBits(FExtra->Bounds, FollowedBounds())) return;
  FExtra->HasBounds = false;
  TrimExtra();
}

TParts* TMapPoints::Follower() const {
  TParts* const Parts = Owner();
  return Parts && Parts->Follows(*this) ? Parts : nullptr;
}

TMapPoints::TExtra& TMapPoints::Extra() const {
  if (!FHasExtra) {
    auto Made = std::make_unique<TExtra>(TExtra{FOwner, {}, false, false, {}});
    std::construct_at(&FExtra, std::move(Made)); // in the owner's place
    FHasExtra = true;
  }
  return *FExtra;
}

void TMapPoints::TrimExtra() noexcept {
  if (FHasExtra && !FExtra->HasHandler && !FExtra->HasBounds) FreeExtra();
}

void TMapPoints::FreeExtra() noexcept {
  if (!FHasExtra) return;
  TParts* const Parts = FExtra->Owner;
  std::destroy_at(&FExtra);
  FHasExtra = false;
  FOwner = Parts;
}

TMapBounds& TMapPoints::BoundsToWiden(int Wanted) {
  MakeRoom(Wanted);
  return KeepBounds();
}

TMapPointRef TMapPoints::Add(Extended X, Extended Y, Extended Z) {
  if (Count() == 0 && !StoredBounds()) {
    FItems.EmplaceBack(X, Y, Z); // the bounds follow the point from here
  } else {
    TMapBounds& Box = BoundsToWiden(Count() + 1);
    FItems.EmplaceBack(X, Y, Z);
    Box.Widen(X, Y);
    FExact = FExact && Ordered(X, Y);
  }
  // Wider bounds may now cover a point that had left them.
  if (FCoverage == cvUncovered) FCoverage = cvUnknown;
  Report(X, Y, Z);
  Changed();
  return {*this, Count() - 1};
}

void TMapPoints::Report(Extended X, Extended Y, Extended Z) {
  if (FHasExtra && FExtra->HasHandler) {
    if (FExtra->Handler) FExtra->Handler(X, Y, Z);
  } else if (TParts* const Parts = Owner()) {
    Parts->Widen(*this, X, Y);
  }
}

bool TMapPoints::ReportTarget(TParts*& Parts) const {
  Parts = nullptr;
  if (!FHasExtra || !FExtra->HasHandler) {
    Parts = Owner();
    return true;
  }
  const TAddPointEvent& Handler = FExtra->Handler;
  if (!Handler) return true;
  const auto* const Part = Handler.target<TPartBoundsReport>();
  if (!Part) return false;
  Parts = Part->Parts;
  return true;
}

const TAddPointEvent& TMapPoints::OnAddPoint() const {
  static const TAddPointEvent None;
  if (!FHasExtra || !FExtra->HasHandler) {
    TParts* const Parts = Owner();
    if (!Parts) return None;
    // Made when first asked for: few callers ever ask.
    TExtra& Made = Extra();
    Made.Handler = TPartBoundsReport{Parts};
    Made.HasHandler = true;
  }
  return FExtra->Handler;
}

void TMapPoints::SetOnAddPoint(TAddPointEvent Value) {
  if (FHasExtra && FExtra->HasHandler) {
    if (TParts* const Parts = Follower()) Parts->KeepBounds();
    FExtra->Handler = std::move(Value);
  } else if (Value || Owner()) { // an empty handler of a loose list is no handler
    // The part list may no longer hear of this list's points.
    if (TParts* const Parts = Follower()) Parts->KeepBounds();
    TExtra& Made = Extra();
    Made.Handler = std::move(Value);
    Made.HasHandler = true;
  }
}

void TMapPoints::SetBounds(const TMapBounds& Value) {
  FCoverage = cvUnknown;
  if (BoundsAre(Value)) return; // what they promise stays true
  if (TParts* const Parts = Follower()) Parts->KeepBounds();
  KeepBounds() = Value;
  FExact = false;
  FollowIfSame();
  Changed(); // the general rectangle test reads these bounds
}

void TMapPoints::Move(int Index, bool IsX, Extended Value) {
  CheckIndex(Index);
  const TMapPoint& Point = Data()[Index];
  if (SameBits(IsX ? Point.X() : Point.Y(), Value) && !StoredBounds()) {
    // The bounds of a lone point cover it unless a coordinate is NaN.
    if (!Ordered(Point.X(), Point.Y()))
      FCoverage = cvUncovered;
    else if (FCoverage == cvUncovered)
      FCoverage = cvUnknown;
    return Changed();
  }
  KeepBounds(); // they stay where they were, also for a point that moved
  if (!SameBits(IsX ? Point.X() : Point.Y(), Value)) FExact = false;
  TMapPoint& Target = Data()[Index];
  if (IsX)
    Target.SetX(Value);
  else
    Target.SetY(Value);
  if (!Bounds().Covers(Target.X(), Target.Y()))
    FCoverage = cvUncovered;
  else if (FCoverage == cvUncovered)
    FCoverage = cvUnknown; // it may have been the point that was outside
  Changed();
}

void TMapPoints::Relocate(int Capacity) {
  if (FItems.InBlock()) return FItems.Grow(Capacity, {});
  const TMapBounds Current = Bounds();
  const bool Exact = BoundsAreExact();
  FItems.Grow(Capacity, Current);
  FExact = Exact;
  if (FHasExtra) FExtra->HasBounds = false; // they are in the block now
  TrimExtra();
}

void TMapPoints::ShrinkToFit() {
  if (Capacity() <= std::max(Count(), 1)) return;
  if (Count() > 1) return FItems.Grow(Count(), {});
  // Back inside the list: the bounds are kept beside it unless they follow
  // the point anyway.
  TExtra& Kept = Extra();
  const bool Exact = FExact;
  Kept.Bounds = FItems.MoveInside();
  Kept.HasBounds = true;
  FExact = Exact;
  FollowIfSame();
}

// The other list is left fresh and empty, with its owner and without a handler.
void TMapPoints::Take(TMapPoints& Other) noexcept {
  FItems = std::move(Other.FItems);
  FCoverage = Other.FCoverage;
  FExact = Other.FExact;
  Other.FCoverage = cvCovered;
  Other.FExact = true;
  FHasExtra = Other.FHasExtra;
  if (FHasExtra) {
    std::construct_at(&FExtra, std::move(Other.FExtra));
    std::destroy_at(&Other.FExtra);
    Other.FHasExtra = false;
    Other.FOwner = FExtra->Owner;
  } else {
    FOwner = Other.FOwner;
  }
}

namespace {

// The extremes of a run, folded as TMapBounds::Widen folds points but from
// the infinities, so that of equal values (0 and -0) the later one wins as
// it does there. Widening bounds by them then gives what widening by every
// point in turn gives, unless a coordinate is NaN: a NaN takes over the
// fold and the next value replaces it, which only the point by point fold
// reproduces.
struct TRunExtremes {
  TMapBounds Box;
  bool Unordered = false; // some coordinate is NaN
};

TRunExtremes RunExtremes(std::span<const TMapPoint> Run) {
  constexpr Extended Infinity = std::numeric_limits<Extended>::infinity();
  TRunExtremes Result{{Infinity, Infinity, -Infinity, -Infinity}};
  for (const TMapPoint& Point : Run) {
    Result.Box.Widen(Point.X(), Point.Y());
    Result.Unordered |= std::isnan(Point.X()) || std::isnan(Point.Y());
  }
  return Result;
}

// Widens Box as widening it by every point of a run in turn does, given the
// run's extremes as RunExtremes folds them (no coordinate of the run is NaN).
void WidenByExtremes(TMapBounds& Box, const TMapBounds& Extremes) {
  Box.MaxX = std::max(Extremes.MaxX, Box.MaxX);
  Box.MaxY = std::max(Extremes.MaxY, Box.MaxY);
  Box.MinX = std::min(Extremes.MinX, Box.MinX);
  Box.MinY = std::min(Extremes.MinY, Box.MinY);
}

} // namespace

void TPartBoundsReport::operator()(Extended X, Extended Y, Extended Z) const {
  Parts->AddPoint(X, Y, Z);
}

void TMapPoints::AddRun(std::span<const TMapPoint> Run) {
  if (Run.empty()) return;
  TParts* Parts = nullptr;
  if (!ReportTarget(Parts)) return AddEach(Run);
  const TMapPoint* const Own = Data();
  if (std::less_equal<>()(Own, Run.data()) && std::less<>()(Run.data(), Own + Count())) {
    const std::vector<TMapPoint> Copy(Run.begin(), Run.end()); // growth would move Run
    return AddRun(Copy);
  }
  if (Run.size() == 1 && Count() == 0 && !StoredBounds()) {
    const TMapPoint& Point = Run.front();
    FItems.EmplaceBack(Point); // the bounds follow the point from here
    if (Parts) Parts->Widen(*this, Point.X(), Point.Y());
  } else {
    TMapBounds& Box = BoundsToWiden(Count() + static_cast<int>(Run.size()));
    for (const TMapPoint& Point : Run) FItems.EmplaceBack(Point);
    const TRunExtremes Extremes = RunExtremes(Run);
    if (Extremes.Unordered) {
      for (const TMapPoint& Point : Run) {
        Box.Widen(Point.X(), Point.Y());
        if (Parts) Parts->Widen(*this, Point.X(), Point.Y());
      }
      FExact = false;
    } else {
      WidenByExtremes(Box, Extremes.Box);
      if (Parts) Parts->WidenByRun(*this, Extremes.Box);
    }
  }
  if (FCoverage == cvUncovered) FCoverage = cvUnknown;
  Changed();
}

// One by one, for a handler that must see each point.
void TMapPoints::AddEach(std::span<const TMapPoint> Run) {
  // The handler may change this list, so Run is not read from it meanwhile.
  const std::vector<TMapPoint> Copy(Run.begin(), Run.end());
  for (const TMapPoint& Point : Copy) Add(Point.X(), Point.Y(), Point.Z());
}

void TMapPoints::Delete(int Index) {
  CheckIndex(Index);
  KeepBounds(); // they stay as they are
  FExact = false;
  FItems.Erase(Index);
  if (FCoverage == cvUncovered) FCoverage = cvUnknown;
  Changed();
}

void TMapPoints::Clear() {
  if (Count() > 0) {
    KeepBounds(); // they stay as they are
    FExact = false;
    FItems.Clear();
  }
  FCoverage = cvCovered;
  Changed();
}

void TMapPoints::RaiseIndexError(int Index) { RaiseListIndexError(Index); }

TMapPointRef TMapPoints::GetPoint(int Index) {
  CheckIndex(Index);
  return {*this, Index};
}

void TMapPoints::SetPoint(int Index, const TMapPoint& Value) {
  const TMapPoint& Dest = std::as_const(*this).GetPoint(Index);
  RaiseAssignError(typeid(Value), typeid(Dest));
}

bool TMapPoints::BoundsCoverPoints() const {
  if (FCoverage == cvUnknown) {
    const TMapBounds Box = Bounds();
    const bool Covered = std::all_of(
        begin(), end(), [&](const TMapPoint& Point) { return Box.Covers(Point.X(), Point.Y()); });
    FCoverage = Covered ? cvCovered : cvUncovered;
  }
  return FCoverage == cvCovered;
}

void TMapPoints::AssignTo(TMapPoints& Dest) const {
  if (&Dest == this) return;
  Dest.Clear();
  Dest.Reserve(Count());
  Dest.AddRun(std::span<const TMapPoint>(begin(), end()));
}

TPart::TPart(TParts& Owner) { FPoints.SetOwner(&Owner); }

TParts::~TParts() {
  FItems.Clear(); // the parts' points still find their list while they go
  FreeExtra();
}

void TParts::FreeExtra() noexcept {
  if (!FHasExtra) return;
  TGeometryWatcher* const Watching = FExtra->Watcher;
  std::destroy_at(&FExtra);
  FHasExtra = false;
  FWatcher = Watching;
}

TMapBounds TParts::Bounds() const {
  if (FItems.InBlock()) return FItems.Header();
  if (FHasExtra) return FExtra->Bounds;
  return Count() == 1 ? Data()->Points().Bounds() : TMapBounds();
}

TMapBounds& TParts::KeepBounds() {
  if (FItems.InBlock()) return FItems.Header();
  if (!FHasExtra) {
    auto Made = std::make_unique<TExtra>(TExtra{FWatcher, Bounds()});
    std::construct_at(&FExtra, std::move(Made)); // in the watcher's place
    FHasExtra = true;
  }
  return FExtra->Bounds;
}

void TParts::FollowIfSame() {
  if (FItems.InBlock() || !FHasExtra || Count() > 1) return;
  if (Count() == 1) {
    // Only while the part's points report here and nowhere else.
    const TMapPoints& Points = Data()->Points();
    if (Points.FHasExtra && Points.FExtra->HasHandler) return;
    if (!SameBits(FExtra->Bounds, Points.Bounds())) return;
  } else if (!SameBits(FExtra->Bounds, TMapBounds())) {
    return;
  }
  FreeExtra();
}

void TParts::SetBounds(const TMapBounds& Value) {
  const bool Same =
      FollowsPart() && Count() == 1 ? Data()->Points().BoundsAre(Value) : SameBits(Bounds(), Value);
  if (Same) return;
  KeepBounds() = Value;
  FollowIfSame();
}

void TParts::WidenByRun(const TMapPoints& Points, const TMapBounds& Extremes) {
  if (!Follows(Points)) WidenByExtremes(KeepBounds(), Extremes);
}

void TParts::MakeRoom() {
  if (Count() < FItems.Capacity()) return;
  const TMapBounds Current = Bounds();
  FItems.Grow(2 * FItems.Capacity(), Current);
  FreeExtra(); // the block's header holds the bounds now
}

TPart& TParts::Add() {
  if (Count() > 0 || !FollowsPart()) MakeRoom();
  TPart& Part = FItems.EmplaceBack(*this); // a fresh part: followed bounds stay inverted
  Changed();
  return Part;
}

TPart& TParts::Insert(int Index) {
  if (Index < 0 || Index > Count()) RaiseListIndexError(Index);
  if (Index == Count()) return Add();
  MakeRoom();
  TPart& Part = FItems.EmplaceAt(Index, *this);
  Changed();
  return Part;
}

void TParts::Delete(int Index) {
  CheckIndex(Index);
  KeepBounds();
  FItems.Erase(Index);
  Changed();
}

void TParts::Clear() {
  if (Count() > 0) {
    KeepBounds();
    FItems.Clear();
  }
  Changed();
}

void TParts::AddPoint(Extended X, Extended Y, Extended) { KeepBounds().Widen(X, Y); }

void TParts::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count()) RaiseListIndexError(Index);
}

void TParts::SetItems(int Index, const TPart& Value) {
  const TPart& Dest = GetItems(Index);
  RaiseAssignError(typeid(Value), typeid(Dest));
}

// The many objects of one point rely on these.
static_assert(sizeof(TMapPoints) == 64 && sizeof(TPart) == 64 && sizeof(TParts) == 80);
