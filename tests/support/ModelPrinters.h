/*
 * Teaches GoogleTest to print the model's bounds, map points and pixels as coordinate tuples in
 * failure messages, and adds shorthands for empty bounds and for bounds with given extremes.
 */
#pragma once
// Readable failure output for the model's value types.

#include "MapPoints.h"

#include <ostream>

inline void PrintTo(const TMapBounds& Bounds, std::ostream* Out) {
  *Out << "(" << Bounds.MinX << ", " << Bounds.MinY << ") .. (" << Bounds.MaxX << ", "
       << Bounds.MaxY << ")";
}

inline void PrintTo(const TMapPoint& Point, std::ostream* Out) {
  *Out << "(" << Point.X() << ", " << Point.Y() << ", " << Point.Z() << ")";
}

inline void PrintTo(const TPoint& Pixel, std::ostream* Out) {
  *Out << "[" << Pixel.x << ", " << Pixel.y << "]";
}

inline const TMapBounds EmptyBounds{};

// Takes the extremes in the struct's own field order: MinX, MinY, MaxX, MaxY.
inline TMapBounds Bounds(Extended MinX, Extended MinY, Extended MaxX, Extended MaxY) {
  return TMapBounds{MinX, MinY, MaxX, MaxY};
}
