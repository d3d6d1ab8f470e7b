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

// Where the bounds are still what widening fresh bounds by the points gives
// and that answer is cheap (a list of at most one point; a part list of one
// part, whose points report to it), a list stores none and answers them from
// what it holds, to the bit. A list stores its bounds before a change would
// make the two differ: bounds set by hand, the only point moved, deleted or
// cleared away, a second point or part added.
//
// Bounds are a promise that speed shortcuts rely on (a list wholly inside
// the view needs no clipping; a ring whose bounds miss a point cannot hold
// it). A point moved outside them breaks that promise without changing them,
// so every point list also knows whether its bounds still cover its points,
// and the shortcuts ask it. Points inside a list are changed only through
// the list (TMapPointRef), so no change goes unseen.

#include "InlineOneList.h"
#include "MapBounds.h"
#include "Types.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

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
class TMapPoints {
public:
  TMapPoints() {} // NOLINT: the union starts with the owner
  ~TMapPoints() { FreeExtra(); }
  TMapPoints(const TMapPoints&) = delete;
  TMapPoints& operator=(const TMapPoints&) = delete;
  // The other list is left as a fresh one (empty, bounds inverted) with its
  // owner and without a handler.
  TMapPoints(TMapPoints&& Other) noexcept { Take(Other); }
  TMapPoints& operator=(TMapPoints&& Other) noexcept {
    if (&Other != this) {
      FreeExtra();
      Take(Other);
    }
    return *this;
  }

  [[nodiscard]] int Count() const { return FItems.Count(); }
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
  void ShrinkToFit();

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

  // Inverted at first, widened by every added point, lowered only by the
  // setters.
  [[nodiscard]] TMapBounds Bounds() const;
  [[nodiscard]] Extended MinX() const { return Bounds().MinX; }
  [[nodiscard]] Extended MinY() const { return Bounds().MinY; }
  [[nodiscard]] Extended MaxX() const { return Bounds().MaxX; }
  [[nodiscard]] Extended MaxY() const { return Bounds().MaxY; }
  // Plain stores; the list then no longer vouches for its bounds until it
  // has checked them again.
  void SetMinX(Extended Value) { SetBoundsField(&TMapBounds::MinX, Value); }
  void SetMinY(Extended Value) { SetBoundsField(&TMapBounds::MinY, Value); }
  void SetMaxX(Extended Value) { SetBoundsField(&TMapBounds::MaxX, Value); }
  void SetMaxY(Extended Value) { SetBoundsField(&TMapBounds::MaxY, Value); }
  void SetBounds(const TMapBounds& Value);

  // Whether every point lies within the bounds. True for points only ever
  // added; a point moved outside them makes it false; after other changes
  // (a point moved back, bounds set by hand) the points are checked once.
  [[nodiscard]] bool BoundsCoverPoints() const;
  // Whether the bounds are exactly what widening fresh bounds by the points
  // in turn gives, so that a walk over the points would find them again: no
  // coordinate is NaN, and since the list was made (or emptied with its
  // bounds fresh) no bound was set by hand and no point was moved, deleted
  // or cleared away. False answers may be cautious.
  [[nodiscard]] bool BoundsAreExact() const;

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
  [[nodiscard]] const TMapPoint* end() const { return Data() + Count(); }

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
  // Stores X (or Y) of the point at Index, as a reference does.
  void Move(int Index, bool IsX, Extended Value);
  inline void Changed() const;
  void SetBoundsField(Extended TMapBounds::*Field, Extended Value) {
    TMapBounds Changed = Bounds();
    Changed.*Field = Value;
    SetBounds(Changed);
  }

  // The bounds while none are stored: those of at most one point.
  [[nodiscard]] TMapBounds FollowedBounds() const;
  [[nodiscard]] bool FollowedBoundsAreExact() const;
  [[nodiscard]] const TMapBounds* StoredBounds() const;
  [[nodiscard]] bool BoundsAre(const TMapBounds& Value) const;
  // The stored bounds, stored first (as they stand) if they were not.
  TMapBounds& KeepBounds();
  // Stores no bounds where following the points gives the same ones.
  void FollowIfSame();
  // The part list whose bounds follow this list's, if one does.
  [[nodiscard]] TParts* Follower() const;
  // Bounds to widen by points about to be added after the present ones.
  TMapBounds& BoundsToWiden(int Wanted);

  [[nodiscard]] int Capacity() const { return FItems.Capacity(); }
  [[nodiscard]] TMapPoint* Data() { return FItems.Data(); }
  [[nodiscard]] const TMapPoint* Data() const { return FItems.Data(); }
  // Room for Wanted points, growing as a vector does.
  void MakeRoom(int Wanted) {
    if (Wanted > Capacity()) Relocate(std::max(Wanted, 2 * Capacity()));
  }
  // Moves the points to a block with room for Capacity of them (> 1).
  void Relocate(int Capacity);

  // What few lists need, beside the owner: a handler a caller set (also an
  // empty one), bounds kept while the points are inside the list.
  struct TExtra {
    TParts* Owner; // not owned
    TAddPointEvent Handler;
    bool HasHandler = false;
    bool HasBounds = false;
    TMapBounds Bounds;
  };
  [[nodiscard]] TParts* Owner() const { return FHasExtra ? FExtra->Owner : FOwner; }
  void SetOwner(TParts* Value) {
    if (FHasExtra)
      FExtra->Owner = Value;
    else
      FOwner = Value;
  }
  TExtra& Extra() const;
  // Frees the extra part once nothing in it is needed.
  void TrimExtra() noexcept;
  void FreeExtra() noexcept;
  void Take(TMapPoints& Other) noexcept;

  // With the bounds in the block's header, a list of one point takes 64
  // bytes: the point, the count and flags, and one word for the links.
  [[no_unique_address]] TInlineOneList<TMapPoint, TMapBounds> FItems;
  mutable bool FHasExtra : 1 = false;
  mutable TCoverage FCoverage : 2 = cvCovered; // an empty list is covered
  bool FExact : 1 = true;                      // while bounds are stored: BoundsAreExact
  union {
    // Not owned: the part list of the part holding the points, told of each
    // added point while no handler is set.
    TParts* FOwner = nullptr;
    mutable std::unique_ptr<TExtra> FExtra; // while FHasExtra
  };
};

inline const TMapPoint& TMapPointRef::Point() const {
  return std::as_const(*FList).GetPoint(FIndex);
}

inline void TMapPointRef::SetX(Extended Value) { FList->Move(FIndex, true, Value); }

inline void TMapPointRef::SetY(Extended Value) { FList->Move(FIndex, false, Value); }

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
// the list until a second one comes. Its bounds cover the points added to
// any of its parts; while it holds one part whose points report here, and
// nothing else widened or set them, they are that part's bounds and the list
// stores none.
class TParts {
public:
  TParts() {} // NOLINT: the union starts with the watcher
  ~TParts();
  // Parts point back here: the list stays where it was made.
  TParts(const TParts&) = delete;
  TParts& operator=(const TParts&) = delete;

  [[nodiscard]] int Count() const { return FItems.Count(); }
  // Appends or inserts an empty part. References to parts stay valid until
  // the next part is added, inserted or deleted; references to points inside
  // a part are not affected by that.
  TPart& Add();
  TPart& Insert(int Index);
  void Delete(int Index);
  void Clear();

  // Widens the bounds; every part's point list calls it for each added point.
  void AddPoint(Extended X, Extended Y, Extended Z);

  [[nodiscard]] TMapBounds Bounds() const;
  [[nodiscard]] Extended MinX() const { return Bounds().MinX; }
  [[nodiscard]] Extended MinY() const { return Bounds().MinY; }
  [[nodiscard]] Extended MaxX() const { return Bounds().MaxX; }
  [[nodiscard]] Extended MaxY() const { return Bounds().MaxY; }
  // Plain stores.
  void SetMinX(Extended Value) { SetBoundsField(&TMapBounds::MinX, Value); }
  void SetMinY(Extended Value) { SetBoundsField(&TMapBounds::MinY, Value); }
  void SetMaxX(Extended Value) { SetBoundsField(&TMapBounds::MaxX, Value); }
  void SetMaxY(Extended Value) { SetBoundsField(&TMapBounds::MaxY, Value); }
  void SetBounds(const TMapBounds& Value);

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
  [[nodiscard]] const TPart* end() const { return Data() + Count(); }
  [[nodiscard]] TPart* begin() { return Data(); }
  [[nodiscard]] TPart* end() { return Data() + Count(); }

private:
  friend class TPart;
  friend class TMapPoints; // widens the bounds once for a run of points
  friend class TCustomMapObject;
  // Who is told of every change of the parts and of their points (the
  // object owning them); not owned, may be null. The points find it here.
  [[nodiscard]] TGeometryWatcher* Watcher() const { return FHasExtra ? FExtra->Watcher : FWatcher; }
  void SetWatcher(TGeometryWatcher* Value) {
    if (FHasExtra)
      FExtra->Watcher = Value;
    else
      FWatcher = Value;
  }
  void CheckIndex(int Index) const;
  void Changed() const {
    if (TGeometryWatcher* const Watching = Watcher()) Watching->GeometryChanged();
  }
  void SetBoundsField(Extended TMapBounds::*Field, Extended Value) {
    TMapBounds Changed = Bounds();
    Changed.*Field = Value;
    SetBounds(Changed);
  }

  // Whether the bounds are those of Points, the only part's, stored nowhere.
  [[nodiscard]] bool Follows(const TMapPoints& Points) const {
    return !FItems.InBlock() && !FHasExtra && Count() == 1 && &Data()->Points() == &Points;
  }
  [[nodiscard]] bool FollowsPart() const { return !FItems.InBlock() && !FHasExtra; }
  // The stored bounds, stored first (as they stand) if they were not.
  TMapBounds& KeepBounds();
  // Stores no bounds where following the only part gives the same ones.
  void FollowIfSame();
  // Widens by a point or run of Points's that Points has already widened
  // its own bounds by.
  void Widen(const TMapPoints& Points, Extended X, Extended Y) {
    if (!Follows(Points)) KeepBounds().Widen(X, Y);
  }
  void WidenByRun(const TMapPoints& Points, const TMapBounds& Extremes);

  [[nodiscard]] TPart* Data() { return FItems.Data(); }
  [[nodiscard]] const TPart* Data() const { return FItems.Data(); }
  // Room for one more part, growing as a vector does.
  void MakeRoom();
  void FreeExtra() noexcept;

  // Bounds kept while the parts are inside the list, beside the watcher.
  struct TExtra {
    TGeometryWatcher* Watcher; // not owned
    TMapBounds Bounds;
  };

  [[no_unique_address]] TInlineOneList<TPart, TMapBounds> FItems;
  bool FHasExtra = false;
  union {
    TGeometryWatcher* FWatcher = nullptr; // not owned
    std::unique_ptr<TExtra> FExtra;       // while FHasExtra
  };
};

inline void TMapPoints::Changed() const {
  if (TParts* const Parts = Owner()) Parts->Changed();
}
