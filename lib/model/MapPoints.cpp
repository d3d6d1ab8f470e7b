#include "MapPoints.h"

#include "Errors.h"

#include <algorithm>

TMapPointRef TMapPoints::Add(Extended X, Extended Y, Extended Z) {
  FPoints.emplace_back(X, Y, Z);
  Widen(X, Y);
  // Wider bounds may now cover a point that had left them.
  if (FCoverage == cvUncovered) FCoverage = cvUnknown;
  if (FOnAddPoint) FOnAddPoint(X, Y, Z);
  Changed();
  return {*this, Count() - 1};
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
  for (const TMapPoint& Point : FPoints) Dest.Add(Point.X(), Point.Y(), Point.Z());
}

TPart::TPart(TParts& Owner) {
  FPoints.SetOnAddPoint(
      [Parts = &Owner](Extended X, Extended Y, Extended Z) { Parts->AddPoint(X, Y, Z); });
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
