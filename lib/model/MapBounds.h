#pragma once
// A rectangle of the map plane by its four edges. The empty value is
// inverted (MinX = MinY = 2147483647, MaxX = MaxY = -2147483647): it covers
// nothing, and widening it by a point makes the point's own rectangle.

#include "Types.h"

#include <algorithm>

inline constexpr Extended InvertedMin = 2147483647;
inline constexpr Extended InvertedMax = -2147483647;

struct TMapBounds {
  Extended MinX = InvertedMin;
  Extended MinY = InvertedMin;
  Extended MaxX = InvertedMax;
  Extended MaxY = InvertedMax;

  // Grows to cover the point (X, Y).
  void Widen(Extended X, Extended Y) {
    MaxX = std::max(X, MaxX);
    MaxY = std::max(Y, MaxY);
    MinX = std::min(X, MinX);
    MinY = std::min(Y, MinY);
  }
  // Grows to cover Other as well.
  void Widen(const TMapBounds& Other) {
    MinX = std::min(MinX, Other.MinX);
    MinY = std::min(MinY, Other.MinY);
    MaxX = std::max(MaxX, Other.MaxX);
    MaxY = std::max(MaxY, Other.MaxY);
  }
  // The point lies on or inside the edges.
  [[nodiscard]] bool Covers(Extended X, Extended Y) const {
    return MinX <= X && X <= MaxX && MinY <= Y && Y <= MaxY;
  }
  friend bool operator==(const TMapBounds&, const TMapBounds&) = default;
};
