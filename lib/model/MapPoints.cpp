#include "MapPoints.h"

#include "Errors.h"

#include <algorithm>
#include <cmath>
#include <limits>

TMapPointRef TMapPoints::Add(Extended X, Extended Y, Extended Z) {
  FPoints.emplace_back(X, Y, Z);
  Widen(X, Y);
  // Wider bounds may now cover a point that had left them.
  if (FCoverage == cvUncovered) FCoverage = cvUnknown;
  if (FOnAddPoint) FOnAddPoint(X, Y, Z);
  Changed();
  return {*this, Count() - 1};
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
  const auto* const Part = FOnAddPoint.target<TPartBoundsReport>();
  if (FOnAddPoint && !Part) return AddEach(Run);
  const TMapPoint* const Own = FPoints.data();
  if (std::less_equal<>()(Own, Run.data()) && std::less<>()(Run.data(), Own + FPoints.size())) {
    const std::vector<TMapPoint> Copy(Run.begin(), Run.end()); // growth would move Run
    return AddRun(Copy);
  }
  FPoints.insert(FPoints.end(), Run.begin(), Run.end());
  const TRunExtremes Extremes = RunExtremes(Run);
  TParts* const Parts = Part ? Part->Parts : nullptr;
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
  FPoints.erase(FPoints.begin() + Index);
  if (FCoverage == cvUncovered) FCoverage = cvUnknown;
  Changed();
}

void TMapPoints::Clear() {
  FPoints.clear();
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
    const bool Covered = std::all_of(FPoints.begin(), FPoints.end(), [&](const TMapPoint& Point) {
      return Box.Covers(Point.X(), Point.Y());
    });
    FCoverage = Covered ? cvCovered : cvUncovered;
  }
  return FCoverage == cvCovered;
}

void TMapPoints::AssignTo(TMapPoints& Dest) const {
  if (&Dest == this) return;
  Dest.Clear();
  Dest.Reserve(Count());
  Dest.AddRun(FPoints);
}

TPart::TPart(TParts& Owner) {
  FPoints.SetOnAddPoint(TPartBoundsReport{&Owner});
  FPoints.SetWatcher(Owner.Watcher());
}

TPart& TParts::Add() {
  TPart& Part = FParts.emplace_back(*this);
  Changed();
  return Part;
}

TPart& TParts::Insert(int Index) {
  if (Index < 0 || Index > Count()) RaiseListIndexError(Index);
  TPart& Part = *FParts.emplace(FParts.begin() + Index, *this);
  Changed();
  return Part;
}

void TParts::Delete(int Index) {
  CheckIndex(Index);
  FParts.erase(FParts.begin() + Index);
  Changed();
}

void TParts::SetWatcher(TGeometryWatcher* Value) {
  FWatcher = Value;
  for (TPart& Part : FParts) Part.Points().SetWatcher(Value);
}

void TParts::AddPoint(Extended X, Extended Y, Extended) { Widen(X, Y); }

void TParts::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count()) RaiseListIndexError(Index);
}

void TParts::SetItems(int Index, const TPart& Value) {
  const TPart& Dest = GetItems(Index);
  RaiseAssignError(typeid(Value), typeid(Dest));
}
