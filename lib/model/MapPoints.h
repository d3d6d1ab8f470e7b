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

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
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

// A list of points. The first point lives inside the list; a second one
// moves them all to a block of their own, so that the many objects of one
// point each cost no block for it.
class TMapPoints : public TGrowingBounds {
public:
  TMapPoints() = default;
  ~TMapPoints() {
    FreeBlock();
    FreeHandler();
  }
  TMapPoints(const TMapPoints&) = delete;
  TMapPoints& operator=(const TMapPoints&) = delete;
  TMapPoints(TMapPoints&& Other) noexcept { Take(Other); }
  TMapPoints& operator=(TMapPoints&& Other) noexcept {
    if (&Other != this) {
      FreeBlock();
      FreeHandler();
      Take(Other);
    }
    return *this;
  }

  [[nodiscard]] int Count() const { return FCount; }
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
  void Reserve(int Count) {
    if (Count > Capacity()) Relocate(Count);
  }
  // Gives memory that growth left unused back; for lists that are complete.
  void ShrinkToFit() {
    if (Capacity() > std::max(FCount, 1)) Relocate(FCount);
  }

  [[nodiscard]] TMapPointRef GetPoint(int Index);
  [[nodiscard]] const TMapPoint& GetPoint(int Index) const {
    CheckIndex(Index);
    return Data()[Index];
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

  // The handler told of each added point. The points of a part report to
  // their part list until a caller sets a handler of its own.
  [[nodiscard]] const TAddPointEvent& OnAddPoint() const;
  void SetOnAddPoint(TAddPointEvent Value);

  // Points are read in place; they are changed through GetPoint.
  [[nodiscard]] const TMapPoint* begin() const { return Data(); }
  [[nodiscard]] const TMapPoint* end() const { return Data() + FCount; }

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
  // Where Add and AddRun report: the part list to widen, or nullptr; false
  // when a handler of the caller's own must see each point.
  bool ReportTarget(TParts*& Parts) const;
  void Report(Extended X, Extended Y, Extended Z);
  // A point of the list changed through a reference.
  void Moved(const TMapPoint& Point) {
    if (!Bounds().Covers(Point.X(), Point.Y()))
      FCoverage = cvUncovered;
    else if (FCoverage == cvUncovered)
      FCoverage = cvUnknown; // it may have been the point that was outside
    Changed();
  }
  inline void Changed() const;
  // Bounds set by hand change where the general rectangle test holds.
  void BoundsChanged() {
    FCoverage = cvUnknown;
    Changed();
  }

  [[nodiscard]] int Capacity() const { return FInBlock ? FBlock.Capacity : 1; }
  [[nodiscard]] TMapPoint* Data() { return FInBlock ? FBlock.Points : &FInline; }
  [[nodiscard]] const TMapPoint* Data() const { return FInBlock ? FBlock.Points : &FInline; }
  // Room for Wanted points, growing as a vector does.
  void MakeRoom(int Wanted) {
    if (Wanted > Capacity()) Relocate(std::max(Wanted, 2 * Capacity()));
  }
  [[nodiscard]] TParts* Owner() const { return FHasHandler ? FHandler->Owner : FOwner; }
  void SetOwner(TParts* Value) {
    if (FHasHandler)
      FHandler->Owner = Value;
    else
      FOwner = Value;
  }
  void FreeHandler() noexcept;
  // Moves the points to room for Capacity of them (inside the list for one).
  void Relocate(int Capacity);
  void FreeBlock() noexcept;
  void Take(TMapPoints& Other) noexcept;

  // A handler a caller set (also an empty one), beside the owner.
  struct THandlerBox {
    TParts* Owner; // not owned
    TAddPointEvent Handler;
  };
  // The layout keeps a list of one point in 128 bytes: the bounds, the
  // point, and one word each for the counts and for the links.
  union {
    TMapPoint FInline{}; // the only point, while there is room for one
    struct {
      TMapPoint* Points; // owned: room for Capacity points, FCount of them made
      int Capacity;
    } FBlock; // while FInBlock
  };
  int FCount = 0;
  bool FInBlock = false;
  mutable bool FHasHandler = false;
  mutable TCoverage FCoverage = cvCovered; // an empty list is covered
  union {
    // Not owned: the part list of the part holding the points, told of each
    // added point while no handler is set.
    TParts* FOwner = nullptr;
    mutable THandlerBox* FHandler; // owned, while FHasHandler
  };
};

inline const TMapPoint& TMapPointRef::Point() const {
  return std::as_const(*FList).GetPoint(FIndex);
}

inline void TMapPointRef::SetX(Extended Value) {
  FList->CheckIndex(FIndex);
  TMapPoint& Target = FList->Data()[FIndex];
  Target.SetX(Value);
  FList->Moved(Target);
}

inline void TMapPointRef::SetY(Extended Value) {
  FList->CheckIndex(FIndex);
  TMapPoint& Target = FList->Data()[FIndex];
  Target.SetY(Value);
  FList->Moved(Target);
}

inline void TMapPointRef::SetZ(Extended Value) {
  FList->CheckIndex(FIndex);
  FList->Data()[FIndex].SetZ(Value); // Z is in no bounds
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

// A list of parts. Like the points of a part, the first part lives inside
// the list until a second one comes.
class TParts : public TGrowingBounds {
public:
  TParts() {} // NOLINT: the union's part is made when added
  ~TParts();
  // Parts point back here: the list stays where it was made.
  TParts(const TParts&) = delete;
  TParts& operator=(const TParts&) = delete;

  [[nodiscard]] int Count() const { return FCount; }
  // Appends or inserts an empty part. References to parts stay valid until
  // the next part is added, inserted or deleted; references to points inside
  // a part are not affected by that.
  TPart& Add();
  TPart& Insert(int Index);
  void Delete(int Index);
  void Clear() {
    DestroyParts();
    Changed();
  }

  // Widens the bounds; every part's point list calls it for each added point.
  void AddPoint(Extended X, Extended Y, Extended Z);

  [[nodiscard]] TPart& GetItems(int Index) {
    CheckIndex(Index);
    return Data()[Index];
  }
  [[nodiscard]] const TPart& GetItems(int Index) const {
    CheckIndex(Index);
    return Data()[Index];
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

  [[nodiscard]] const TPart* begin() const { return Data(); }
  [[nodiscard]] const TPart* end() const { return Data() + FCount; }
  [[nodiscard]] TPart* begin() { return Data(); }
  [[nodiscard]] TPart* end() { return Data() + FCount; }

private:
  friend class TPart;
  friend class TMapPoints; // widens the bounds once for a run of points
  friend class TCustomMapObject;
  // Who is told of every change of the parts and of their points (the
  // object owning them); not owned, may be null. The points find it here.
  [[nodiscard]] TGeometryWatcher* Watcher() const { return FWatcher; }
  void SetWatcher(TGeometryWatcher* Value) { FWatcher = Value; }
  void CheckIndex(int Index) const;
  void Changed() const {
    if (FWatcher) FWatcher->GeometryChanged();
  }

  [[nodiscard]] TPart* Data() { return FInBlock ? FBlock.Parts : &FSolo; }
  [[nodiscard]] const TPart* Data() const { return FInBlock ? FBlock.Parts : &FSolo; }
  [[nodiscard]] int Capacity() const { return FInBlock ? FBlock.Capacity : 1; }
  // Room for one more part, growing as a vector does.
  void MakeRoom();
  void DestroyParts() noexcept;

  union {
    TPart FSolo; // the only part, while there is room for one; made while FCount is 1
    struct {
      TPart* Parts; // owned: room for Capacity parts, FCount of them made
      int Capacity;
    } FBlock; // while FInBlock
  };
  int FCount = 0;
  bool FInBlock = false;
  TGeometryWatcher* FWatcher = nullptr; // not owned
};

inline void TMapPoints::Changed() const {
  if (TParts* const Parts = Owner()) Parts->Changed();
}
