#include "MapPoints.h"

#include "Errors.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

TMapPointRef TMapPoints::Add(Extended X, Extended Y, Extended Z) {
  MakeRoom(FCount + 1);
  std::construct_at(Data() + FCount, X, Y, Z);
  ++FCount;
  Widen(X, Y);
  // Wider bounds may now cover a point that had left them.
  if (FCoverage == cvUncovered) FCoverage = cvUnknown;
  Report(X, Y, Z);
  Changed();
  return {*this, Count() - 1};
}

void TMapPoints::Report(Extended X, Extended Y, Extended Z) {
  if (FHasHandler) {
    if (FHandler->Handler) FHandler->Handler(X, Y, Z);
  } else if (FOwner) {
    FOwner->Widen(X, Y);
  }
}

bool TMapPoints::ReportTarget(TParts*& Parts) const {
  Parts = nullptr;
  if (!FHasHandler) {
    Parts = FOwner;
    return true;
  }
  const TAddPointEvent& Handler = FHandler->Handler;
  if (!Handler) return true;
  const auto* const Part = Handler.target<TPartBoundsReport>();
  if (!Part) return false;
  Parts = Part->Parts;
  return true;
}

const TAddPointEvent& TMapPoints::OnAddPoint() const {
  static const TAddPointEvent None;
  if (!FHasHandler) {
    if (!FOwner) return None;
    // Made when first asked for: few callers ever ask.
    FHandler = new THandlerBox{FOwner, TPartBoundsReport{FOwner}};
    FHasHandler = true;
  }
  return FHandler->Handler;
}

void TMapPoints::SetOnAddPoint(TAddPointEvent Value) {
  if (FHasHandler) {
    FHandler->Handler = std::move(Value);
  } else if (Value || FOwner) { // an empty handler of a loose list is no handler
    FHandler = new THandlerBox{FOwner, std::move(Value)};
    FHasHandler = true;
  }
}

void TMapPoints::FreeHandler() noexcept {
  if (!FHasHandler) return;
  TParts* const Parts = FHandler->Owner;
  delete FHandler;
  FHasHandler = false;
  FOwner = Parts;
}

void TMapPoints::Relocate(int Capacity) {
  if (Capacity <= 1) {
    if (!FInBlock) return;
    const auto Block = FBlock;
    if (FCount == 1)
      std::construct_at(&FInline, Block.Points[0]);
    else
      std::construct_at(&FInline);
    FInBlock = false;
    std::allocator<TMapPoint>().deallocate(Block.Points, static_cast<std::size_t>(Block.Capacity));
    return;
  }
  TMapPoint* const Points =
      std::allocator<TMapPoint>().allocate(static_cast<std::size_t>(Capacity));
  std::uninitialized_copy_n(Data(), FCount, Points);
  FreeBlock();
  FBlock = {Points, Capacity};
  FInBlock = true;
}

void TMapPoints::FreeBlock() noexcept {
  if (!FInBlock) return;
  std::allocator<TMapPoint>().deallocate(FBlock.Points, static_cast<std::size_t>(FBlock.Capacity));
  std::construct_at(&FInline);
  FInBlock = false;
}

// The other list is left empty, with its owner and without a handler.
void TMapPoints::Take(TMapPoints& Other) noexcept {
  TGrowingBounds::SetBounds(Other.Bounds());
  if (Other.FInBlock) {
    FBlock = Other.FBlock;
    FInBlock = true;
    std::construct_at(&Other.FInline);
    Other.FInBlock = false;
  } else {
    std::construct_at(&FInline, Other.FInline);
    FInBlock = false;
  }
  FCount = std::exchange(Other.FCount, 0);
  FCoverage = std::exchange(Other.FCoverage, cvCovered);
  FHasHandler = Other.FHasHandler;
  if (FHasHandler) {
    FHandler = Other.FHandler;
    Other.FHasHandler = false;
    Other.FOwner = FHandler->Owner;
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

} // namespace

void TPartBoundsReport::operator()(Extended X, Extended Y, Extended Z) const {
  Parts->AddPoint(X, Y, Z);
}

void TMapPoints::AddRun(std::span<const TMapPoint> Run) {
  if (Run.empty()) return;
  TParts* Parts = nullptr;
  if (!ReportTarget(Parts)) return AddEach(Run);
  const TMapPoint* const Own = Data();
  if (std::less_equal<>()(Own, Run.data()) && std::less<>()(Run.data(), Own + FCount)) {
    const std::vector<TMapPoint> Copy(Run.begin(), Run.end()); // growth would move Run
    return AddRun(Copy);
  }
  MakeRoom(FCount + static_cast<int>(Run.size()));
  std::uninitialized_copy(Run.begin(), Run.end(), Data() + FCount);
  FCount += static_cast<int>(Run.size());
  const TRunExtremes Extremes = RunExtremes(Run);
  if (Extremes.Unordered) {
    for (const TMapPoint& Point : Run) {
      Widen(Point.X(), Point.Y());
      if (Parts) Parts->Widen(Point.X(), Point.Y());
    }
  } else {
    WidenByRun(Extremes.Box);
    if (Parts) Parts->WidenByRun(Extremes.Box);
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
  TMapPoint* const Points = Data();
  std::copy(Points + Index + 1, Points + FCount, Points + Index);
  --FCount;
  if (FCoverage == cvUncovered) FCoverage = cvUnknown;
  Changed();
}

void TMapPoints::Clear() {
  FCount = 0;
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
    const TMapBounds& Box = Bounds();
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
  DestroyParts();
  if (FInBlock)
    std::allocator<TPart>().deallocate(FBlock.Parts, static_cast<std::size_t>(FBlock.Capacity));
}

void TParts::DestroyParts() noexcept {
  std::destroy_n(Data(), FCount);
  FCount = 0;
}

void TParts::MakeRoom() {
  if (FCount < Capacity()) return;
  const int Wanted = 2 * Capacity();
  TPart* const Parts = std::allocator<TPart>().allocate(static_cast<std::size_t>(Wanted));
  std::uninitialized_move_n(Data(), FCount, Parts);
  std::destroy_n(Data(), FCount);
  if (FInBlock)
    std::allocator<TPart>().deallocate(FBlock.Parts, static_cast<std::size_t>(FBlock.Capacity));
  FBlock = {Parts, Wanted};
  FInBlock = true;
}

TPart& TParts::Add() {
  MakeRoom();
  TPart& Part = *std::construct_at(Data() + FCount, *this);
  ++FCount;
  Changed();
  return Part;
}

TPart& TParts::Insert(int Index) {
  if (Index < 0 || Index > Count()) RaiseListIndexError(Index);
  if (Index == Count()) return Add();
  MakeRoom();
  TPart* const Parts = Data();
  std::construct_at(Parts + FCount, std::move(Parts[FCount - 1]));
  ++FCount;
  std::move_backward(Parts + Index, Parts + FCount - 2, Parts + FCount - 1);
  Parts[Index] = TPart(*this);
  Changed();
  return Parts[Index];
}

void TParts::Delete(int Index) {
  CheckIndex(Index);
  TPart* const Parts = Data();
  std::move(Parts + Index + 1, Parts + FCount, Parts + Index);
  std::destroy_at(Parts + FCount - 1);
  --FCount;
  Changed();
}

void TParts::AddPoint(Extended X, Extended Y, Extended) { Widen(X, Y); }

void TParts::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count()) RaiseListIndexError(Index);
}

void TParts::SetItems(int Index, const TPart& Value) {
  const TPart& Dest = GetItems(Index);
  RaiseAssignError(typeid(Value), typeid(Dest));
}
