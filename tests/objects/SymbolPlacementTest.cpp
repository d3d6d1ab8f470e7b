// Placing a symbol (as the reader places every one) ends in the state that
// storing its coordinates and setting the bounds of both lists by hand ends
// in: the same bounds to the bit, the same answers about them, and the same
// answers after later edits, whichever way the lists hold their bounds.
#include "Symbol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

bool SameBits(Extended A, Extended B) { return std::memcmp(&A, &B, 10) == 0; }

bool SameBits(const TMapBounds& A, const TMapBounds& B) {
  return SameBits(A.MinX, B.MinX) && SameBits(A.MinY, B.MinY) && SameBits(A.MaxX, B.MaxX) &&
         SameBits(A.MaxY, B.MaxY);
}

struct TPlacement {
  const char* Name;
  Extended X, Y;
};

constexpr Extended Inf = std::numeric_limits<Extended>::infinity();
const Extended NaN = std::numeric_limits<Extended>::quiet_NaN();

const TPlacement Placements[] = {
    {"origin", 0, 0},
    {"negative_zero", -0.0L, -0.0L},
    {"ordinary", 13.25L, -52.5L},
    {"past_the_inverted_bounds", 3e9L, -3e9L},
    {"at_the_inverted_bounds", 2147483647.0L, -2147483647.0L},
    {"infinite", Inf, -Inf},
    {"nan_x", NaN, 4},
    {"nan_y", 4, NaN},
};

// What one-step placement must match: the coordinates stored through the
// point, then both lists' bounds set by hand.
void PlaceByHand(TSymbol& Symbol, Extended X, Extended Y) {
  TMapPointRef Point = Symbol.Parts()[0].Points()[0];
  Point.SetX(X);
  Point.SetY(Y);
  const TMapBounds AtPoint{X, Y, X, Y};
  Symbol.Parts()[0].Points().SetBounds(AtPoint);
  Symbol.Parts().SetBounds(AtPoint);
}

void ExpectSameState(const TSymbol& Placed, const TSymbol& ByHand, const std::string& Step) {
  const TMapPoints& A = Placed.Parts()[0].Points();
  const TMapPoints& B = ByHand.Parts()[0].Points();
  ASSERT_EQ(A.Count(), B.Count()) << Step;
  for (int Index = 0; Index < A.Count(); ++Index) {
    EXPECT_TRUE(SameBits(A[Index].X(), B[Index].X())) << Step;
    EXPECT_TRUE(SameBits(A[Index].Y(), B[Index].Y())) << Step;
  }
  EXPECT_TRUE(SameBits(A.Bounds(), B.Bounds())) << Step;
  EXPECT_TRUE(SameBits(Placed.Parts().Bounds(), ByHand.Parts().Bounds())) << Step;
  EXPECT_EQ(A.BoundsCoverPoints(), B.BoundsCoverPoints()) << Step;
  EXPECT_EQ(A.BoundsAreExact(), B.BoundsAreExact()) << Step;
}

TEST(SymbolPlacement, OneStepEndsAsStoringAndSettingBoundsByHand) {
  for (const TPlacement& Case : Placements) {
    SCOPED_TRACE(Case.Name);
    for (const bool CheckedFirst : {false, true}) {
      TSymbol Placed, ByHand;
      if (CheckedFirst) { // coverage already answered for the point at the origin
        (void)Placed.Parts()[0].Points().BoundsCoverPoints();
        (void)ByHand.Parts()[0].Points().BoundsCoverPoints();
      }
      Placed.SetPosition(Case.X, Case.Y);
      PlaceByHand(ByHand, Case.X, Case.Y);
      ExpectSameState(Placed, ByHand, "placed");

      Placed.SetPosition(Case.Y, Case.X); // and once more, from there
      PlaceByHand(ByHand, Case.Y, Case.X);
      ExpectSameState(Placed, ByHand, "placed again");

      for (TSymbol* Symbol : {&Placed, &ByHand}) Symbol->Parts()[0].Points()[0].SetX(-7);
      ExpectSameState(Placed, ByHand, "moved in place");

      for (TSymbol* Symbol : {&Placed, &ByHand}) Symbol->Parts()[0].Points().Add(1e10L, 5, 0);
      ExpectSameState(Placed, ByHand, "second point");
    }
  }
}

} // namespace
