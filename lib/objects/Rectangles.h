#pragma once
// Shapes that applications place on the map by their exact geometry: the
// axis-parallel rectangle and the circle of a radius in map units. Both
// answer the spatial questions with that geometry, and their part-list
// bounds follow it, so whatever reads bounds (culling, zooms) sees where the
// shape is.

#include "MapObject.h"

// Given by two corner points (point 0 and point 1 of part 0), in any order.
class TRectangle : public TCustomMapObject {
public:
  // One part with two corner points at (0, 0).
  TRectangle();

  // The normalised rectangle: X0 <= X1, Y0 <= Y1. The Get forms first add
  // corner points (0, 0) until there are two; the plain reads take a
  // missing corner as (0, 0).
  [[nodiscard]] Extended GetX0();
  [[nodiscard]] Extended GetY0();
  [[nodiscard]] Extended GetX1();
  [[nodiscard]] Extended GetY1();
  [[nodiscard]] Extended X0() const;
  [[nodiscard]] Extended Y0() const;
  [[nodiscard]] Extended X1() const;
  [[nodiscard]] Extended Y1() const;
  // X0 and Y0 set point 0, X1 and Y1 point 1; the bounds follow.
  void SetX0(Extended Value);
  void SetY0(Extended Value);
  void SetX1(Extended Value);
  void SetY1(Extended Value);

  // Outlined with the pen and filled with the brush; an edge outside the
  // view lies just beyond the window, so only the visible part shows.
  void Draw() override;
  void DrawSelection() override;
  // All of these are closed: edges count as inside.
  [[nodiscard]] bool ContainsPoint(Extended X, Extended Y) const override;
  // Rectangles and circles: their areas meet; other objects: some vertex of
  // theirs lies in this rectangle.
  [[nodiscard]] bool Intersects(const TCustomMapObject& MapObject) const override;
  // The other object's bounds lie in this rectangle.
  [[nodiscard]] bool Contains(const TCustomMapObject& MapObject) const override;
  [[nodiscard]] bool IntersectsRect(Extended X0, Extended Y0, Extended X1,
                                    Extended Y1) const override;
  [[nodiscard]] bool WithinRect(Extended X0, Extended Y0, Extended X1, Extended Y1) const override;
  // ContainsRect is the base four-corner test: the given rectangle lies in
  // this one.
  // Both rectangle questions hold only for rectangles meeting this one.
  [[nodiscard]] TRectReach IntersectsRectReach(TMapBounds& Box) const override;
  [[nodiscard]] TRectReach WithinRectReach(TMapBounds& Box) const override;

private:
  // Corner Index (0 or 1), (0, 0) when missing.
  [[nodiscard]] TMapPoint Corner(int Index) const;
  // Corner Index, after adding corners (0, 0) until there are two.
  TMapPointRef CornerPoint(int Index);
  void BoundsToCorners();
};

// A disc: a centre (point 0 of part 0) and a radius in map units. A negative
// radius is taken by its size.
class TCircle : public TCustomMapObject {
public:
  // One part with the centre (0, 0); radius 0.
  TCircle();

  [[nodiscard]] Extended Radius() const { return FRadius; }
  void SetRadius(Extended Value);

  // The centre, made on demand by the Get forms; (0, 0) when missing.
  [[nodiscard]] Extended GetX();
  [[nodiscard]] Extended GetY();
  [[nodiscard]] Extended X() const { return Centre().X(); }
  [[nodiscard]] Extended Y() const { return Centre().Y(); }
  void SetX(Extended Value);
  void SetY(Extended Value);

  // An ellipse in a box of twice the radius in pixels, centred on the
  // centre, at its true size also when it reaches beyond the window.
  void Draw() override;
  void DrawSelection() override;
  // The closed disc.
  [[nodiscard]] bool ContainsPoint(Extended X, Extended Y) const override;
  // Circles: the centres lie closer than the sum of the radii (discs that
  // only touch do not intersect). Rectangles: their areas meet. Other
  // objects: some vertex of theirs lies in the disc.
  [[nodiscard]] bool Intersects(const TCustomMapObject& MapObject) const override;
  // The other object lies wholly in the disc: a circle with its whole disc,
  // a rectangle with its four corners, anything else with every vertex.
  [[nodiscard]] bool Contains(const TCustomMapObject& MapObject) const override;
  // The disc and the closed rectangle share a point.
  [[nodiscard]] bool IntersectsRect(Extended X0, Extended Y0, Extended X1,
                                    Extended Y1) const override;
  // The square around the disc lies strictly inside the rectangle.
  [[nodiscard]] bool WithinRect(Extended X0, Extended Y0, Extended X1, Extended Y1) const override;
  // Both hold only for rectangles meeting the square around the disc.
  [[nodiscard]] TRectReach IntersectsRectReach(TMapBounds& Box) const override;
  [[nodiscard]] TRectReach WithinRectReach(TMapBounds& Box) const override;
  // ContainsRect is the base four-corner test: all four corners of the
  // rectangle lie in the disc.

private:
  [[nodiscard]] TMapPoint Centre() const;
  TMapPointRef CentrePoint(Extended X, Extended Y);
  // The radius as a distance.
  [[nodiscard]] Extended Reach() const;
  void BoundsToDisc();

  Extended FRadius = 0;
};
