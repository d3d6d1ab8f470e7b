#include "MapPoints.h"
#include "Errors.h"
#include "ModelPrinters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <random>
#include <span>
#include <vector>

namespace {

TEST(MapPoints, FreshListsHaveInvertedBounds) {
  TMapPoints Points;
  TParts Parts;
  EXPECT_EQ(Points.Bounds(), Bounds(2147483647, 2147483647, -2147483647, -2147483647));
  EXPECT_EQ(Parts.Bounds(), EmptyBounds);
}

TEST(MapPoints, AddWidensBoundsBeforeTellingTheHandler) {
  TMapPoints Points;
  std::vector<TMapBounds> SeenByHandler;
  std::vector<Extended> Zs;
  Points.SetOnAddPoint([&](Extended, Extended, Extended Z) {
    SeenByHandler.push_back(Points.Bounds());
    Zs.push_back(Z);
  });
  const TMapPoint& First = Points.Add(3, -5, 7);
  EXPECT_EQ(First.X(), 3);
  EXPECT_EQ(First.Y(), -5);
  EXPECT_EQ(Points.Bounds(), Bounds(3, -5, 3, -5)) << "Z widens nothing";
  Points.Add(-1, 2, 0);
  EXPECT_EQ(Points.Bounds(), Bounds(-1, -5, 3, 2));
  EXPECT_EQ(SeenByHandler, (std::vector<TMapBounds>{Bounds(3, -5, 3, -5), Bounds(-1, -5, 3, 2)}));
  EXPECT_EQ(Zs, (std::vector<Extended>{7, 0}));
}

TEST(MapPoints, BoundsNeverShrink) {
  TMapPoints Points;
  Points.Add(0, 0, 0);
  Points.Add(10, 20, 0);
  Points.GetPoint(1).SetX(50);
  EXPECT_EQ(Points.Bounds(), Bounds(0, 0, 10, 20)) << "moving a point is a plain store";
  Points.Delete(1);
  EXPECT_EQ(Points.Bounds(), Bounds(0, 0, 10, 20));
  Points.Clear();
  EXPECT_EQ(Points.Bounds(), Bounds(0, 0, 10, 20));
  Points.SetMinX(-3);
  Points.SetMaxY(4);
  EXPECT_EQ(Points.Bounds(), Bounds(-3, 0, 10, 4)) << "only the explicit setters lower them";
}

TEST(MapPoints, PartsReportTheirPointsToTheirList) {
  TParts Parts;
  Parts.Add().Points().Add(1, 1, 0);
  TPart& Second = Parts.Add();
  Second.Points().Add(5, -2, 0);
  EXPECT_EQ(Parts[0].Points().Bounds(), Bounds(1, 1, 1, 1)) << "other parts are untouched";
  EXPECT_EQ(Parts[1].Points().Bounds(), Bounds(5, -2, 5, -2));
  EXPECT_EQ(Parts.Bounds(), Bounds(1, -2, 5, 1));

  // Parts move in memory as the list grows; their points keep reporting here.
  for (int I = 0; I < 100; ++I) Parts.Add();
  Parts.Insert(0).Points().Add(-9, 9, 0);
  Parts.GetLast().Points().Add(20, 0, 0);
  EXPECT_EQ(Parts.Bounds(), Bounds(-9, -2, 20, 9));
  Parts.Delete(0);
  Parts.Clear();
  EXPECT_EQ(Parts.Bounds(), Bounds(-9, -2, 20, 9));
}

TEST(MapPoints, IndexErrorsAndTheMissingCopy) {
  TMapPoints Points;
  EXPECT_THROW((void)Points.First(), EListError);
  const TMapPoint& Only = Points.Add(1, 2, 3);
  EXPECT_EQ(&Points.Last().Point(), &Only);
  EXPECT_THROW((void)Points.GetPoint(1), EListError);
  EXPECT_THROW(Points.SetPoint(5, TMapPoint()), EListError) << "the index is checked first";
  EXPECT_THROW(Points.SetPoint(0, TMapPoint(9, 9, 9)), EConvertError) << "points define no copy";
  EXPECT_EQ(Points[0].X(), 1);

  TParts Parts;
  EXPECT_THROW((void)Parts.GetFirst(), EListError);
  EXPECT_THROW((void)Parts.GetLast(), EListError);
  TParts Other;
  const TPart& Foreign = Other.Add();
  EXPECT_THROW(Parts.SetFirst(Foreign), EListError);
  Parts.Add();
  EXPECT_THROW(Parts.SetLast(Foreign), EConvertError) << "parts define no copy";
  EXPECT_THROW(Parts.Insert(3), EListError);
}

TEST(MapPoints, AssignToReplacesThePointsAndWidensTheDestination) {
  TMapPoints Source;
  Source.Add(1, 1, 1);
  Source.Add(2, 2, 2);
  Source.Add(3, 3, 3);
  TMapPoints Dest;
  Dest.Add(-10, -10, 0);
  Dest.Add(0, 0, 0);
  int Told = 0;
  Dest.SetOnAddPoint([&](Extended, Extended, Extended) { ++Told; });
  Source.AssignTo(Dest);
  ASSERT_EQ(Dest.Count(), 3);
  for (int I = 0; I < 3; ++I) EXPECT_EQ(Dest[I].Z(), I + 1);
  EXPECT_EQ(Told, 3);
  EXPECT_EQ(Dest.Bounds(), Bounds(-10, -10, 3, 3)) << "the union of the old bounds and the copies";

  TParts Parts;
  TPart& Part = Parts.Add();
  Part.SetPoints(Source);
  EXPECT_EQ(Part.Points().Count(), 3);
  EXPECT_EQ(Parts.Bounds(), Bounds(1, 1, 3, 3))
      << "points given to a part still report to its list";
}

// Bounds compared to the bit: 0 and -0, or two NaNs, are told apart.
bool SameBits(Extended A, Extended B) { return std::memcmp(&A, &B, 10) == 0; }

testing::AssertionResult SameBounds(const TMapBounds& A, const TMapBounds& B) {
  if (SameBits(A.MinX, B.MinX) && SameBits(A.MinY, B.MinY) && SameBits(A.MaxX, B.MaxX) &&
      SameBits(A.MaxY, B.MaxY))
    return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << testing::PrintToString(A) << " and " << testing::PrintToString(B) << " differ";
}

// Coordinates that test the fold of the bounds: ties of 0 and -0, the
// infinities, values beyond the inverted bounds, plain numbers and NaN.
enum TMix { mxWide, mxTies, mxWithNaN };

Extended AnyCoordinate(std::mt19937& Random, TMix Mix) {
  constexpr Extended Infinity = std::numeric_limits<Extended>::infinity();
  const Extended Special[] = {0.0L,      -0.0L,         1.0L,           -1.0L, Infinity,
                              -Infinity, 2147483647.0L, -2147483647.0L, 3e9L,  -3e9L};
  const int Kind = std::uniform_int_distribution<>(0, Mix == mxTies ? 3 : 11)(Random);
  if (Kind < 10) return Special[Kind];
  if (Kind == 11 && Mix == mxWithNaN) return std::numeric_limits<Extended>::quiet_NaN();
  return std::uniform_real_distribution<double>(-1000, 1000)(Random);
}

// Two part lists built alike, the one point by point and the other in runs,
// with hand-set bounds and points moved in place between the runs.
TEST(MapPoints, RunsEndAsPointByPointDoes) {
  for (const TMix Mix : {mxWide, mxTies, mxWithNaN}) {
    for (unsigned Seed = 1; Seed <= 40; ++Seed) {
      SCOPED_TRACE(testing::Message() << "mix " << Mix << ", seed " << Seed);
      std::mt19937 Random(Seed);
      const auto Chance = [&](double P) { return std::bernoulli_distribution(P)(Random); };
      TParts ByPoint, ByRun;
      for (int Step = 0; Step < 30; ++Step) {
        if (ByPoint.Count() == 0 || Chance(0.2)) {
          ByPoint.Add();
          ByRun.Add();
        }
        const int Part = std::uniform_int_distribution<>(0, ByPoint.Count() - 1)(Random);
        TMapPoints& One = ByPoint[Part].Points();
        TMapPoints& Run = ByRun[Part].Points();
        if (Chance(0.15)) {
          const TMix Hand = Mix == mxWithNaN ? mxWide : Mix;
          const TMapBounds Box{AnyCoordinate(Random, Hand), AnyCoordinate(Random, Hand),
                               AnyCoordinate(Random, Hand), AnyCoordinate(Random, Hand)};
          One.SetBounds(Box);
          Run.SetBounds(Box);
        }
        if (One.Count() > 0 && Chance(0.3)) {
          const int Index = std::uniform_int_distribution<>(0, One.Count() - 1)(Random);
          const Extended X = AnyCoordinate(Random, Mix);
          One.GetPoint(Index).SetX(X);
          Run.GetPoint(Index).SetX(X);
        }
        std::vector<TMapPoint> Points(std::uniform_int_distribution<>(0, 12)(Random));
        for (TMapPoint& Point : Points)
          Point = TMapPoint(AnyCoordinate(Random, Mix), AnyCoordinate(Random, Mix),
                            AnyCoordinate(Random, mxWithNaN));
        for (const TMapPoint& Point : Points) One.Add(Point.X(), Point.Y(), Point.Z());
        Run.AddRun(Points);

        ASSERT_EQ(One.Count(), Run.Count());
        for (int Index = 0; Index < One.Count(); ++Index) {
          ASSERT_TRUE(SameBits(One[Index].X(), Run[Index].X()));
          ASSERT_TRUE(SameBits(One[Index].Y(), Run[Index].Y()));
          ASSERT_TRUE(SameBits(One[Index].Z(), Run[Index].Z()));
        }
        ASSERT_TRUE(SameBounds(One.Bounds(), Run.Bounds())) << "step " << Step;
        ASSERT_TRUE(SameBounds(ByPoint.Bounds(), ByRun.Bounds())) << "step " << Step;
        ASSERT_EQ(One.BoundsCoverPoints(), Run.BoundsCoverPoints()) << "step " << Step;
      }
    }
  }
}

// Lists as the plain rule has them: every point stored, bounds widened by
// each added point and left alone by everything else but the setters.
struct TPlainPoints {
  std::vector<TMapPoint> Points;
  TMapBounds Box;
  bool Reports = true; // to the part list
  bool Fresh = true;   // only points added since the bounds were inverted
  // Whether the bounds cover the points, as a list keeps track of it: true
  // for points only ever added (NaN too), checked again after changes.
  enum { Covered, Uncovered, Unknown } Coverage = Covered;
  void Recheck() {
    if (Coverage == Uncovered) Coverage = Unknown;
  }
  void Moved(const TMapPoint& Point) {
    if (!Box.Covers(Point.X(), Point.Y()))
      Coverage = Uncovered;
    else
      Recheck();
  }
  bool CoverPoints() {
    if (Coverage == Unknown)
      Coverage =
          std::all_of(Points.begin(), Points.end(),
                      [&](const TMapPoint& Point) { return Box.Covers(Point.X(), Point.Y()); })
              ? Covered
              : Uncovered;
    return Coverage == Covered;
  }
};

struct TPlainParts {
  std::vector<TPlainPoints> Parts;
  TMapBounds Box;
};

bool AnyNaN(const std::vector<TMapPoint>& Points) {
  return std::any_of(Points.begin(), Points.end(), [](const TMapPoint& Point) {
    return std::isnan(Point.X()) || std::isnan(Point.Y());
  });
}

TMapBounds Widened(const std::vector<TMapPoint>& Points) {
  TMapBounds Box;
  for (const TMapPoint& Point : Points) Box.Widen(Point.X(), Point.Y());
  return Box;
}

// Lists that store bounds only where their points do not give them answer
// what the plain rule answers, to the bit, through every change: points
// added one by one and in runs, bounds set by hand (also to what they are),
// points moved in place (also to the same value, or to the other zero),
// deleted back to one point and none, cleared; parts added, inserted,
// deleted; handlers of the caller's own; coordinates with NaN, both zeros
// and the infinities. Where a list vouches that its bounds are exactly its
// points', a walk over the points finds them again.
TEST(MapPoints, BoundsAnswerAsThePlainRuleDoes) {
  for (const TMix Mix : {mxWide, mxTies, mxWithNaN}) {
    for (unsigned Seed = 1; Seed <= 60; ++Seed) {
      SCOPED_TRACE(testing::Message() << "mix " << Mix << ", seed " << Seed);
      std::mt19937 Random(Seed);
      const auto Pick = [&](int Last) { return std::uniform_int_distribution<>(0, Last)(Random); };
      const auto Any = [&] { return AnyCoordinate(Random, Mix); };
      TParts Parts;
      TPlainParts Plain;
      int Told = 0, Expected = 0; // calls of the handlers of our own
      for (int Step = 0; Step < 60; ++Step) {
        const int PartCount = static_cast<int>(Plain.Parts.size());
        const int Kind = Pick(15);

        if (PartCount == 0 || Kind == 15) { // a part added or inserted
          const int Index = Pick(PartCount);
          if (Index == PartCount)
            Parts.Add();
          else
            Parts.Insert(Index);
          Plain.Parts.insert(Plain.Parts.begin() + Index, TPlainPoints());
          continue;
        }
        const int Part = Pick(PartCount - 1);
        TMapPoints& Points = Parts[Part].Points();
        TPlainPoints& Want = Plain.Parts[static_cast<std::size_t>(Part)];
        const int Count = static_cast<int>(Want.Points.size());
        const auto Added = [&](const TMapPoint& Point) {
          Want.Recheck();
          Want.Points.push_back(Point);
          Want.Box.Widen(Point.X(), Point.Y());
          if (Want.Reports)
            Plain.Box.Widen(Point.X(), Point.Y());
          else
            ++Expected;
        };
        switch (Kind) {
        case 0:
        case 1:
        case 2: {
          const TMapPoint Point(Any(), Any(), Any());
          Points.Add(Point.X(), Point.Y(), Point.Z());
          Added(Point);
          break;
        }
        case 3:
        case 4: {
          std::vector<TMapPoint> Run(static_cast<std::size_t>(Pick(3)));
          for (TMapPoint& Point : Run) Point = TMapPoint(Any(), Any(), 0);
          Points.AddRun(Run);
          for (const TMapPoint& Point : Run) Added(Point);
          break;
        }
        case 5: { // the point list's bounds by hand: one, all, or as they are
          TMapBounds Box = Want.Box;
          const int Which = Pick(4);
          const Extended Value = AnyCoordinate(Random, Mix == mxWithNaN ? mxWide : Mix);

          if (Which == 0) Points.SetMinX(Box.MinX = Value);
          if (Which == 1) Points.SetMaxY(Box.MaxY = Value);
          if (Which == 2) Points.SetBounds(Box = TMapBounds{Value, Value, Value + 1, Value + 1});
          if (Which == 4 && Count > 0) { // as a symbol does after a move
            const TMapPoint& At = Want.Points.front();
            Box = TMapBounds{At.X(), At.Y(), At.X(), At.Y()};
          }
          if (Which >= 3) Points.SetBounds(Box);
          if (!SameBounds(Box, Want.Box)) Want.Fresh = false;
          Want.Box = Box;
          Want.Coverage = TPlainPoints::Unknown;
          break;
        }
        case 6: { // the part list's bounds by hand
          if (Pick(1) == 0) {
            Plain.Box.MaxX = Any();
            Parts.SetMaxX(Plain.Box.MaxX);
          } else {
            if (Pick(1) == 0) Plain.Box = Want.Box;
            Parts.SetBounds(Plain.Box);
          }
          break;
        }
        case 7:
        case 8: // a point moved in place
          if (Count > 0) {
            const int Index = Pick(Count - 1);
            TMapPoint& At = Want.Points[static_cast<std::size_t>(Index)];
            const int How = Pick(2);
            const Extended Value = How == 0 ? At.X() : How == 1 ? -At.X() : Any();
            if (!SameBits(Value, At.X())) Want.Fresh = false;
            At.SetX(Value);
            Want.Moved(At);
            Points.GetPoint(Index).SetX(Value);
          }
          break;
        case 9:
        case 10: // back to one point and to none
          if (Count > 0) {
            const int Index = Pick(Count - 1);
            Points.Delete(Index);
            Want.Points.erase(Want.Points.begin() + Index);
            Want.Fresh = false;
            Want.Recheck();
          }
          break;
        case 11:
          if (Pick(1) == 0) {
            if (Count > 0) Want.Fresh = false;
            Points.Clear();
            Want.Points.clear();
            Want.Coverage = TPlainPoints::Covered;
          } else if (Pick(1) == 0) {
            Points.ShrinkToFit();
          } else {
            Points.Reserve(Pick(3));
          }
          break;
        case 12: // a handler of our own takes the part list's place
          if (Pick(3) == 0) {
            Points.SetOnAddPoint([&Told](Extended, Extended, Extended) { ++Told; });
            Want.Reports = false;
          }
          break;
        case 13:
          if (Pick(3) == 0) {
            Parts.Delete(Part);
            Plain.Parts.erase(Plain.Parts.begin() + Part);
          }
          break;
        default:
          if (Pick(5) == 0) {
            Parts.Clear();
            Plain.Parts.clear();
          }
        }

        ASSERT_EQ(Parts.Count(), static_cast<int>(Plain.Parts.size()));
        ASSERT_TRUE(SameBounds(Parts.Bounds(), Plain.Box)) << "step " << Step;
        ASSERT_EQ(Told, Expected);
        for (int Index = 0; Index < Parts.Count(); ++Index) {
          const TMapPoints& Have = Parts[Index].Points();
          TPlainPoints& Model = Plain.Parts[static_cast<std::size_t>(Index)];
          ASSERT_EQ(Have.Count(), static_cast<int>(Model.Points.size()));
          for (int At = 0; At < Have.Count(); ++At) {
            ASSERT_TRUE(SameBits(Have[At].X(), Model.Points[static_cast<std::size_t>(At)].X()));
            ASSERT_TRUE(SameBits(Have[At].Y(), Model.Points[static_cast<std::size_t>(At)].Y()));
          }
          ASSERT_TRUE(SameBounds(Have.Bounds(), Model.Box))
              << "step " << Step << ", part " << Index;
          ASSERT_TRUE(SameBits(Have.MaxY(), Model.Box.MaxY));
          ASSERT_EQ(Have.BoundsCoverPoints(), Model.CoverPoints()) << "step " << Step;
          const bool Exact = Model.Fresh && !AnyNaN(Model.Points);
          if (Exact) {
            ASSERT_TRUE(Have.BoundsAreExact()) << "step " << Step << ", part " << Index;
          }
          if (Have.BoundsAreExact()) {
            ASSERT_FALSE(AnyNaN(Model.Points));
            ASSERT_TRUE(SameBounds(Have.Bounds(), Widened(Model.Points))) << "step " << Step;
          }
        }
      }
    }
  }
}

// A handler of the caller's own sees every point of a run in order, each
// with the bounds already covering it, and may change the list meanwhile.
TEST(MapPoints, ARunTellsTheCallersHandlerOfEachPoint) {
  TMapPoints Points;
  Points.Add(0, 0, 1);
  Points.Add(5, -5, 2);
  std::vector<TMapBounds> Seen;
  std::vector<Extended> Zs;
  Points.SetOnAddPoint([&](Extended, Extended, Extended Z) {
    Seen.push_back(Points.Bounds());
    Zs.push_back(Z);
    if (Z == 2) Points.Delete(0); // changes the list the run came from
  });
  Points.AddRun(std::span<const TMapPoint>(Points.begin(), Points.end()));
  EXPECT_EQ(Zs, (std::vector<Extended>{1, 2}));
  EXPECT_EQ(Seen, (std::vector<TMapBounds>{Bounds(0, -5, 5, 0), Bounds(0, -5, 5, 0)}));
  ASSERT_EQ(Points.Count(), 3);
  EXPECT_EQ(Points[2].Z(), 2) << "the run was read as it stood before the handler ran";
}

// A part gives its points a handler that widens the part list; a run widens
// it too, also through that handler copied to a list of another part list.
TEST(MapPoints, ARunOfAPartWidensItsPartList) {
  TParts Parts;
  TPart& Part = Parts.Add();
  const std::vector<TMapPoint> Run{{3, 4, 0}, {-2, 9, 0}, {1, 1, 0}};
  Part.Points().AddRun(Run);
  EXPECT_EQ(Part.Points().Bounds(), Bounds(-2, 1, 3, 9));
  EXPECT_EQ(Parts.Bounds(), Bounds(-2, 1, 3, 9));

  TMapPoints Loose;
  Loose.SetOnAddPoint(Part.Points().OnAddPoint());
  Loose.AddRun(std::vector<TMapPoint>{{20, -20, 0}});
  EXPECT_EQ(Loose.Bounds(), Bounds(20, -20, 20, -20));
  EXPECT_EQ(Parts.Bounds(), Bounds(-2, -20, 20, 9));

  Parts.Add().SetPoints(Parts[0].Points());
  EXPECT_EQ(Parts[1].Points().Count(), 3);
  Loose.AddRun(Run); // the run's points lie in Loose's own list now too
  Loose.AddRun(std::span<const TMapPoint>(Loose.begin(), Loose.end()));
  EXPECT_EQ(Loose.Count(), 8);
  EXPECT_EQ(Loose.Bounds(), Bounds(-2, -20, 20, 9));
  EXPECT_EQ(Parts.Bounds(), Bounds(-2, -20, 20, 9));
}

// A list holds its first point in itself and moves to a block of its own
// at the second: whatever the sequence of growth, deletion, shrinking,
// moves of the list, bounds set by hand and points moved in place, it holds
// what a vector of the same points holds with the bounds the plain rule
// gives, and a reference taken before a switch still reaches its point
// after it.
TEST(MapPoints, TheFirstPointInsideTheListBehavesAsAnyOther) {
  for (unsigned Seed = 1; Seed <= 60; ++Seed) {
    SCOPED_TRACE(testing::Message() << "seed " << Seed);
    std::mt19937 Random(Seed);
    const auto Pick = [&](int Last) { return std::uniform_int_distribution<>(0, Last)(Random); };
    auto Points = std::make_unique<TMapPoints>();
    std::vector<TMapPoint> Expected;
    TMapBounds Box;
    for (int Step = 0; Step < 80; ++Step) {
      const Extended Next = Step;
      switch (Pick(10)) {
      case 0:
      case 1:
        Points->Add(Next, -Next, Next / 2);
        Expected.emplace_back(Next, -Next, Next / 2);
        Box.Widen(Next, -Next);
        break;
      case 2: { // a run, at times of the list's own points
        std::vector<TMapPoint> Run(static_cast<std::size_t>(Pick(3)), TMapPoint(Next, 1, 2));
        if (!Expected.empty() && Pick(1) == 0) {
          Points->AddRun(std::span<const TMapPoint>(Points->begin(), Points->end()));
          Run = Expected;
        } else {
          Points->AddRun(Run);
        }
        for (const TMapPoint& Point : Run) Box.Widen(Point.X(), Point.Y());
        Expected.insert(Expected.end(), Run.begin(), Run.end());
        break;
      }
      case 3:
        if (!Expected.empty()) {
          const int Index = Pick(static_cast<int>(Expected.size()) - 1);
          Points->Delete(Index);
          Expected.erase(Expected.begin() + Index);
        }
        break;
      case 4:
        if (Pick(3) == 0) {
          Points->Clear();
          Expected.clear();
        } else {
          Points->ShrinkToFit();
        }
        break;
      case 5:
        Points->Reserve(Pick(4));
        break;
      case 9: { // bounds by hand: around the points, to what they are, or apart
        const int How = Pick(2);
        if (How == 0) Box = TMapBounds{-Next, -Next, Next, Next};
        if (How == 2) Box.MinY = Next;
        Points->SetBounds(Box);
        break;
      }
      case 10: // a point moved in place: to where it is, or elsewhere
        if (!Expected.empty()) {
          const int Index = Pick(static_cast<int>(Expected.size()) - 1);
          const Extended X = Pick(1) == 0 ? Expected[static_cast<std::size_t>(Index)].X() : Next;
          Points->GetPoint(Index).SetX(X);
          Expected[static_cast<std::size_t>(Index)].SetX(X);
        }
        break;
      case 6: { // the list moves; the old one is left empty
        auto Moved = std::make_unique<TMapPoints>();
        if (Pick(1) == 0)
          *Moved = std::move(*Points);
        else
          Moved = std::make_unique<TMapPoints>(std::move(*Points));
        EXPECT_EQ(Points->Count(), 0);
        Points = std::move(Moved);
        break;
      }
      default: // a reference across growth and back
        if (!Expected.empty()) {
          const int Index = Pick(static_cast<int>(Expected.size()) - 1);
          TMapPointRef Ref = Points->GetPoint(Index);
          Points->Add(Next, Next, 0);
          Box.Widen(Next, Next);
          Points->Delete(Points->Count() - 1);
          Points->ShrinkToFit();
          Ref.SetZ(Next);
          Expected[static_cast<std::size_t>(Index)].SetZ(Next);
        }
      }
      ASSERT_EQ(Points->Count(), static_cast<int>(Expected.size())) << "step " << Step;
      for (std::size_t Index = 0; Index < Expected.size(); ++Index) {
        const TMapPoint& Point = (*Points)[static_cast<int>(Index)];
        ASSERT_EQ(Point.X(), Expected[Index].X()) << "step " << Step << ", point " << Index;
        ASSERT_EQ(Point.Y(), Expected[Index].Y());
        ASSERT_EQ(Point.Z(), Expected[Index].Z());
      }
      ASSERT_EQ(Points->end() - Points->begin(), static_cast<std::ptrdiff_t>(Expected.size()));
      ASSERT_TRUE(SameBounds(Points->Bounds(), Box)) << "step " << Step;
      const bool Covered = std::all_of(Expected.begin(), Expected.end(), [&](const TMapPoint& P) {
        return Box.Covers(P.X(), P.Y());
      });
      ASSERT_EQ(Points->BoundsCoverPoints(), Covered) << "step " << Step;
    }
  }
}

// The parts of a list move as it grows; the point inside each part moves
// with it, and it still reports to its part list and tells the watcher.
TEST(MapPoints, APartsInsidePointMovesWithThePart) {
  TParts Parts;
  for (int Index = 0; Index < 50; ++Index) Parts.Add().Points().Add(Index, -Index, Index);
  Parts.Insert(0).Points().Add(100, 100, 0);
  Parts.Delete(10);
  ASSERT_EQ(Parts.Count(), 50);
  for (int Index = 1; Index < 50; ++Index) {
    const int Added = Index < 10 ? Index - 1 : Index;
    ASSERT_EQ(Parts[Index].Points().Count(), 1);
    EXPECT_EQ(Parts[Index].Points()[0].Z(), Added) << "part " << Index;
    EXPECT_EQ(Parts[Index].Points().Bounds(), Bounds(Added, -Added, Added, -Added));
  }
  Parts[49].Points().Add(-7, 200, 0);
  EXPECT_EQ(Parts[49].Points().Count(), 2);
  EXPECT_EQ(Parts[49].Points()[0].X(), 49) << "the first point went to the block with the second";
  EXPECT_EQ(Parts.Bounds(), Bounds(-7, -49, 100, 200));
}

// The part list holds its first part in itself too: random additions,
// insertions, deletions and clearing keep the parts in order, each with its
// points, reporting to the list.
TEST(MapPoints, PartsKeepTheirOrderAcrossTheSwitchToABlock) {
  for (unsigned Seed = 1; Seed <= 40; ++Seed) {
    SCOPED_TRACE(testing::Message() << "seed " << Seed);
    std::mt19937 Random(Seed);
    const auto Pick = [&](int Last) { return std::uniform_int_distribution<>(0, Last)(Random); };
    TParts Parts;
    std::vector<int> Expected; // the mark of each part: the Z of its points
    TMapBounds Box;
    for (int Mark = 0; Mark < 60; ++Mark) {
      const int Count = static_cast<int>(Expected.size());
      const int Kind = Pick(9);
      TPart* Made = nullptr;
      if (Kind < 4) {
        Made = &Parts.Add();
        Expected.push_back(Mark);
      } else if (Kind < 7) {
        const int Index = Pick(Count);
        Made = &Parts.Insert(Index);
        Expected.insert(Expected.begin() + Index, Mark);
      } else if (Kind < 9 && Count > 0) {
        const int Index = Pick(Count - 1);
        Parts.Delete(Index);
        Expected.erase(Expected.begin() + Index);
      } else if (Kind == 9) {
        Parts.Clear();
        Expected.clear();
      }
      if (Made)
        for (int Point = 0; Point <= Mark % 3; ++Point) {
          Made->Points().Add(Mark, -Mark - Point, Mark);
          Box.Widen(Mark, -Mark - Point);
        }
      ASSERT_EQ(Parts.Count(), static_cast<int>(Expected.size())) << "mark " << Mark;
      int Index = 0;
      for (const TPart& Part : Parts) {
        const int Want = Expected[static_cast<std::size_t>(Index++)];
        ASSERT_EQ(Part.Points().Count(), Want % 3 + 1) << "mark " << Mark;
        for (const TMapPoint& Point : Part.Points()) ASSERT_EQ(Point.Z(), Want);
      }
      ASSERT_EQ(Parts.Bounds(), Box);
    }
  }
}

// What a part reports to follows the handler a caller sets: none (an empty
// handler) stops the reports, the part's own handler, asked for and given
// back, keeps them.
TEST(MapPoints, APartReportsThroughTheHandlerSetLast) {
  TParts Parts;
  TMapPoints& Points = Parts.Add().Points();
  const TAddPointEvent Own = Points.OnAddPoint();
  ASSERT_TRUE(Own);
  Points.SetOnAddPoint({});
  EXPECT_FALSE(Points.OnAddPoint());
  Points.Add(5, 5, 0);
  Points.AddRun(std::vector<TMapPoint>{{6, 6, 0}});
  EXPECT_EQ(Parts.Bounds(), EmptyBounds) << "an empty handler tells nobody";
  Points.SetOnAddPoint(Own);
  Points.Add(1, 2, 0);
  Points.AddRun(std::vector<TMapPoint>{{3, 4, 0}});
  EXPECT_EQ(Parts.Bounds(), Bounds(1, 2, 3, 4));
  int Told = 0;
  Points.SetOnAddPoint([&](Extended, Extended, Extended) { ++Told; });
  Points.AddRun(std::vector<TMapPoint>{{-1, -1, 0}, {9, 9, 0}});
  EXPECT_EQ(Told, 2);
  EXPECT_EQ(Parts.Bounds(), Bounds(1, 2, 3, 4))
      << "a handler of the caller's own replaces the report";
  EXPECT_EQ(Points.Bounds(), Bounds(-1, -1, 9, 9));
}

} // namespace
