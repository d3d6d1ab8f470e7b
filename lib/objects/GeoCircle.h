#pragma once
// A circle of a given radius on the ground, in metres, around a centre in
// geographic degrees, for layers whose map coordinates are longitude (X) and
// latitude (Y). One metre spans different angles of latitude and longitude,
// so the circle shows as an ellipse; its geometry is the rectangle of
// latitude and longitude that encloses that ellipse.

#include "MapObject.h"

class TGeoCircle : public TCustomMapObject {
public:
  // One part holding the unit square (0, 0), (0, 1), (1, 1), (1, 0); centre
  // and radius 0, not yet applied to the points.
  TGeoCircle();

  // Each setter stores its value and recalculates the corners at once, so
  // setting X, Y and radius in turn recalculates three times. A value that
  // would give the circle no finite extent raises (see RecalculatePoints)
  // and changes nothing.
  [[nodiscard]] Extended Radius() const { return FRadius; } // metres
  void SetRadius(Extended Value);
  [[nodiscard]] Extended Y() const { return FY; } // latitude, degrees north
  void SetY(Extended Value);
  [[nodiscard]] Extended X() const { return FX; } // longitude, degrees east
  void SetX(Extended Value);

  // Rewrites the four corners of part 0 from centre and radius, in the
  // order west-south, west-north, east-north, east-south (adding the part or
  // points that are missing), and resets the bounds to them. A zero radius
  // puts all four on the centre; a negative one gives the corners of its
  // magnitude. A non-zero radius where an arc second of latitude or
  // longitude spans no finite, non-zero distance (a centre on a pole) raises
  // EZeroDivide; a centre or radius out of range (not finite, or an extent
  // beyond a double) raises EMathError. Either leaves the object as it was.
  void RecalculatePoints();

  // The ellipse inscribed in the rectangle of points 0 and 2.
  void Draw() override;
  void DrawSelection() override;
  // Inside or on the ellipse; false when the ellipse has no width or height.
  [[nodiscard]] bool ContainsPoint(Extended X, Extended Y) const override;
  // Some vertex of MapObject lies in the ellipse, or MapObject holds its
  // centre (an area that encloses the whole circle).
  [[nodiscard]] bool Intersects(const TCustomMapObject& MapObject) const override;
  // The rectangle questions answer on the enclosing rectangle: it meets the
  // given one; it lies wholly inside it. ContainsRect is the base one: the
  // four corners of the given rectangle lie in the ellipse. Without its four
  // corners the object answers as the base class.
  [[nodiscard]] bool IntersectsRect(Extended X0, Extended Y0, Extended X1,
                                    Extended Y1) const override;
  [[nodiscard]] bool WithinRect(Extended X0, Extended Y0, Extended X1, Extended Y1) const override;
  // Both hold only for rectangles meeting the enclosing rectangle.
  [[nodiscard]] TRectReach IntersectsRectReach(TMapBounds& Box) const override;
  [[nodiscard]] TRectReach WithinRectReach(TMapBounds& Box) const override;

private:
  // Half-extents of the enclosing rectangle in degrees.
  struct THalfExtents {
    double Latitude = 0;
    double Longitude = 0;
  };
  [[nodiscard]] static THalfExtents HalfExtents(Extended X, Extended Y, Extended Radius);
  void WriteCorners(Extended X, Extended Y, const THalfExtents& Half);
  // The points of part 0 when it holds the four corners, else null.
  [[nodiscard]] const TMapPoints* Corners() const;
  // The rectangle the four corners span.
  [[nodiscard]] static TMapBounds Enclosing(const TMapPoints& Corners);

  Extended FRadius = 0;
  Extended FY = 0;
  Extended FX = 0;
};
