#pragma once
// Geometry containers: a part list (TParts) holds parts (TPart), each part a
// point list (TMapPoints) of points (TMapPoint). Points live contiguously in
// their list; parts live contiguously in theirs.
//
// Both list levels keep bounds that start inverted (MinX = MinY = 2147483647,
// MaxX = MaxY = -2147483647, covering nothing) and are widened by every point
// added through Add. Bounds never shrink: deleting points or parts, clearing,
// or moving a point with SetX/SetY leaves them as they are; only the explicit
// bound setters change them otherwise.

// Bounds are a promise that speed shortcuts rely on (a list wholly inside
// the view needs no clipping; a ring whose bounds miss a point cannot hold
// it). A point moved outside them breaks that promise without changing them,
// so every point list also knows whether its bounds still cover its points,
// and the shortcuts ask it. Points inside a list are changed only through
// the list (TMapPointRef), so no change goes unseen.

#include "MapBounds.h"
#include "Types.h"

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

// The bounds both list levels keep: inverted at first, widened by every
// added point, lowered only by the explicit setters.
class TGrowingBounds {
public:
  [[nodiscard]] Extended MinX() const { return FBounds.MinX; }
  [[nodiscard]] Extended MinY() const { return FBounds.MinY; }
  [[nodiscard]] Extended MaxX() const { return FBounds.MaxX; }
  [[nodiscard]] Extended MaxY() const { return FBounds.MaxY; }
  void SetMinX(Extended Value) { FBounds.MinX = Value; }
  void SetMinY(Extended Value) { FBounds.MinY = Value; }
  void SetMaxX(Extended Value) { FBounds.MaxX = Value; }
  void SetMaxY(Extended Value) { FBounds.MaxY = Value; }
  void SetBounds(const TMapBounds& Value) { FBounds = Value; }
  [[nodiscard]] const TMapBounds& Bounds() const { return FBounds; }

protected:
  void Widen(Extended X, Extended Y) { FBounds.Widen(X, Y); }
  // The same as widening by every point of a run in turn, given the run's
  // extremes as RunExtremes folds them (no coordinate of the run is NaN).
  void WidenByRun(const TMapBounds& Extremes) {
    FBounds.MaxX = std::max(Extremes.MaxX, FBounds.MaxX);
    FBounds.MaxY = std::max(Extremes.MaxY, FBounds.MaxY);
    FBounds.MinX = std::min(Extremes.MinX, FBounds.MinX);
    FBounds.MinY = std::min(Extremes.MinY, FBounds.MinY);
  }

private:
  TMapBounds FBounds;
};

// One point in map coordinates: X east, Y north. Z is carried only.
class TMapPoint {
public:
  TMapPoint() = default;
  TMapPoint(Extended X, Extended Y, Extended Z) : FY(Y), FX(X), FZ(Z) {}

  [[nodiscard]] Extended X() const { return FX; }
  [[nodiscard]] Extended Y() const { return FY; }
  [[nodiscard]] Extended Z() const { return FZ; }
  // Plain stores: no bounds are touched and nobody is told.
  void SetX(Extended Value) { FX = Value; }
  void SetY(Extended Value) { FY = Value; }
  void SetZ(Extended Value) { FZ = Value; }

private:
  Extended FY = 0;
  Extended FX = 0;
  Extended FZ = 0;
};

class TMapPoints;

// A point of a list, as the list hands it out for changing: the same reads
// and plain stores as the point itself (no bounds change, nobody is told),
// but the list learns when a point leaves its bounds. It stays valid while
// the list holds that many points, also across growth of the list.
class TMapPointRef {
public:
  TMapPointRef(TMapPoints& List, int Index) : FList(&List), FIndex(Index) {}

  [[nodiscard]] Extended X() const { return Point().X(); }
  [[nodiscard]] Extended Y() const { return Point().Y(); }
  [[nodiscard]] Extended Z() const { return Point().Z(); }
  void SetX(Extended Value);
  void SetY(Extended Value);
  void SetZ(Extended Value);
  [[nodiscard]] const TMapPoint& Point() const;
  operator const TMapPoint&() const { return Point(); } // NOLINT: reads as the point

private:
  TMapPoints* FList; // not owned
  int FIndex;
};

// Told whenever the geometry of a list changes: points added, deleted or
// moved, parts added or deleted. Caches of where an object lies (the map's
// picking index) rely on it.
class TGeometryWatcher {
public:
  virtual void GeometryChanged() noexcept = 0;

protected:
  ~TGeometryWatcher() = default;
};

// Called after a point was added, with the list's bounds already covering it.
using TAddPointEvent = std::function<void(Extended X, Extended Y, Extended Z)>;

class TParts;

// The handler a part gives its points: it widens the part list's bounds by
// each added point. A named type, so that a run of points can see that it is
// the only handler and widen the part list once for the whole run.
struct TPartBoundsReport {
  TParts* Parts; // not owned
  void operator()(Extended X, Extended Y, Extended Z) const;
};

class TMapPoints : public TGrowingBounds {
public:
  TMapPoints() = default;
  TMapPoints(const TMapPoints&) = delete;
  TMapPoints& operator=(const TMapPoints&) = delete;
  TMapPoints(TMapPoints&&) noexcept = default;
  TMapPoints& operator=(TMapPoints&&) noexcept = default;

  [[nodiscard]] int Count() const { return static_cast<int>(FPoints.size()); }
  // Appends (X, Y, Z), widens the bounds, then tells OnAddPoint.
  TMapPointRef Add(Extended X, Extended Y, Extended Z);
  // Appends the points of Run in order with the result of adding them one by
  // one: the same bounds to the bit, the same coverage, the same part list
  // bounds. A handler of the caller's own is told of each point in turn, with
  // the bounds covering it; otherwise the bounds are widened once for the
  // run and the watcher is told once. Run may lie in this list.
  void AddRun(std::span<const TMapPoint> Run);
  void Delete(int Index);
  void Clear();
  // Room for Count points, so that adding them allocates once.
  void Reserve(int Count) { FPoints.reserve(static_cast<std::size_t>(Count)); }
  // Gives memory that growth left unused back; for lists that are complete.
  void ShrinkToFit() { FPoints.shrink_to_fit(); }

  [[nodiscard]] TMapPointRef GetPoint(int Index);
  [[nodiscard]] const TMapPoint& GetPoint(int Index) const {
    CheckIndex(Index);
    return FPoints[static_cast<std::size_t>(Index)];
  }
  [[nodiscard]] TMapPointRef operator[](int Index) { return GetPoint(Index); }
  [[nodiscard]] const TMapPoint& operator[](int Index) const { return GetPoint(Index); }
  // Points define no copy: after the index check this raises the assignment error.
  void SetPoint(int Index, const TMapPoint& Value);
  [[nodiscard]] TMapPointRef First() { return GetPoint(0); }
  [[nodiscard]] TMapPointRef Last() { return GetPoint(Count() - 1); }
  [[nodiscard]] const TMapPoint& First() const { return GetPoint(0); }
  [[nodiscard]] const TMapPoint& Last() const { return GetPoint(Count() - 1); }

  // Plain stores, like those of the base; the list then no longer vouches
  // for its bounds until it has checked them again.
  void SetMinX(Extended Value) {
    TGrowingBounds::SetMinX(Value);
    BoundsChanged();
  }
  void SetMinY(Extended Value) {
    TGrowingBounds::SetMinY(Value);
    BoundsChanged();
  }
  void SetMaxX(Extended Value) {
    TGrowingBounds::SetMaxX(Value);
    BoundsChanged();
  }
  void SetMaxY(Extended Value) {
    TGrowingBounds::SetMaxY(Value);
    BoundsChanged();
  }
  void SetBounds(const TMapBounds& Value) {
    TGrowingBounds::SetBounds(Value);
    BoundsChanged();
  }

  // Whether every point lies within the bounds. True for points only ever
  // added; a point moved outside them makes it false; after other changes
  // (a point moved back, bounds set by hand) the points are checked once.
  [[nodiscard]] bool BoundsCoverPoints() const;

  // Clears Dest and adds a copy of every point to it. Dest's bounds are not
  // reset, so they end as the union of their old value and the copies, and
  // Dest's OnAddPoint is told of each copy.
  void AssignTo(TMapPoints& Dest) const;

  [[nodiscard]] const TAddPointEvent& OnAddPoint() const { return FOnAddPoint; }
  void SetOnAddPoint(TAddPointEvent Value) { FOnAddPoint = std::move(Value); }

  // Points are read in place; they are changed through GetPoint.
  [[nodiscard]] auto begin() const { return FPoints.cbegin(); }
  [[nodiscard]] auto end() const { return FPoints.cend(); }

private:
  friend class TMapPointRef;
  friend class TPart;
  friend class TParts;
  enum TCoverage : std::uint8_t { cvCovered, cvUncovered, cvUnknown };

  void CheckIndex(int Index) const {
    if (Index < 0 || Index >= Count()) RaiseIndexError(Index);
  }
  [[noreturn]] static void RaiseIndexError(int Index);
  void AddEach(std::span<const TMapPoint> Run);
  // A point of the list changed through a reference.
  void Moved(const TMapPoint& Point) {
    if (!Bounds().Covers(Point.X(), Point.Y()))
      FCoverage = cvUncovered;
    else if (FCoverage == cvUncovered)
      FCoverage = cvUnknown; // it may have been the point that was outside
    Changed();
  }
  void Changed() const {
    if (FWatcher) FWatcher->GeometryChanged();
  }
  void BoundsChanged() { FCoverage = cvUnknown; }
  // Who is told of every change of the points; not owned, may be null.
  void SetWatcher(TGeometryWatcher* Value) { FWatcher = Value; }

  std::vector<TMapPoint> FPoints;
  TAddPointEvent FOnAddPoint;
  TGeometryWatcher* FWatcher = nullptr;    // not owned
  mutable TCoverage FCoverage = cvCovered; // an empty list is covered
};

inline const TMapPoint& TMapPointRef::Point() const {
  return std::as_const(*FList).GetPoint(FIndex);
}

inline void TMapPointRef::SetX(Extended Value) {
  FList->CheckIndex(FIndex);
  TMapPoint& Target = FList->FPoints[static_cast<std::size_t>(FIndex)];
  Target.SetX(Value);
  FList->Moved(Target);
}

inline void TMapPointRef::SetY(Extended Value) {
  FList->CheckIndex(FIndex);
  TMapPoint& Target = FList->FPoints[static_cast<std::size_t>(FIndex)];
  Target.SetY(Value);
  FList->Moved(Target);
}

inline void TMapPointRef::SetZ(Extended Value) {
  FList->CheckIndex(FIndex);
  FList->FPoints[static_cast<std::size_t>(FIndex)].SetZ(Value); // Z is in no bounds
}

// One line string or ring. Its points report every added point to the part
// list that created the part, so the part list's bounds cover all its parts.
class TPart {
public:
  explicit TPart(TParts& Owner);
  TPart(const TPart&) = delete;
  TPart& operator=(const TPart&) = delete;
  TPart(TPart&&) noexcept = default;
  TPart& operator=(TPart&&) noexcept = default;

  [[nodiscard]] TMapPoints& Points() { return FPoints; }
  [[nodiscard]] const TMapPoints& Points() const { return FPoints; }
  // Replaces the points by copies of Value's, added as usual, so the part
  // list's bounds cover them too.
  void SetPoints(const TMapPoints& Value) { Value.AssignTo(FPoints); }

private:
  TMapPoints FPoints;
};

class TParts : public TGrowingBounds {
public:
  TParts() = default;
  // Parts point back here: the list stays where it was made.
  TParts(const TParts&) = delete;
  TParts& operator=(const TParts&) = delete;

  [[nodiscard]] int Count() const { return static_cast<int>(FParts.size()); }
  // Appends or inserts an empty part. References to parts stay valid until
  // the next part is added, inserted or deleted; references to points inside
  // a part are not affected by that.
  TPart& Add();
  TPart& Insert(int Index);
  void Delete(int Index);
  void Clear() {
    FParts.clear();
    Changed();
  }

  // Widens the bounds; every part's point list calls it for each added point.
  void AddPoint(Extended X, Extended Y, Extended Z);

  [[nodiscard]] TPart& GetItems(int Index) {
    CheckIndex(Index);
    return FParts[static_cast<std::size_t>(Index)];
  }
  [[nodiscard]] const TPart& GetItems(int Index) const {
    CheckIndex(Index);
    return FParts[static_cast<std::size_t>(Index)];
  }
  [[nodiscard]] TPart& operator[](int Index) { return GetItems(Index); }
  [[nodiscard]] const TPart& operator[](int Index) const { return GetItems(Index); }
  // Parts define no copy: after the index check these raise the assignment error.
  void SetItems(int Index, const TPart& Value);
  void SetFirst(const TPart& Value) { SetItems(0, Value); }
  void SetLast(const TPart& Value) { SetItems(Count() - 1, Value); }
  [[nodiscard]] TPart& GetFirst() { return GetItems(0); }
  [[nodiscard]] TPart& GetLast() { return GetItems(Count() - 1); }
  [[nodiscard]] const TPart& GetFirst() const { return GetItems(0); }
  [[nodiscard]] const TPart& GetLast() const { return GetItems(Count() - 1); }

  [[nodiscard]] auto begin() const { return FParts.begin(); }
  [[nodiscard]] auto end() const { return FParts.end(); }
  [[nodiscard]] auto begin() { return FParts.begin(); }
  [[nodiscard]] auto end() { return FParts.end(); }

private:
  friend class TPart;
  friend class TMapPoints; // widens the bounds once for a run of points
  friend class TCustomMapObject;
  // Who is told of every change of the parts and of their points (the
  // object owning them); not owned, may be null. Parts made later tell it too.
  [[nodiscard]] TGeometryWatcher* Watcher() const { return FWatcher; }
  void SetWatcher(TGeometryWatcher* Value);
  void CheckIndex(int Index) const;
  void Changed() const {
    if (FWatcher) FWatcher->GeometryChanged();
  }

  std::vector<TPart> FParts;
  TGeometryWatcher* FWatcher = nullptr; // not owned
};
