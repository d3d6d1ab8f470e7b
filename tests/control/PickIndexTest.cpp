// Picking through the index gives the object a walk over the whole displayed
// list gives, whatever happened since the paint; and the map's object lists
// keep the order and the answers of a plain list while removing in constant
// time.
#include "MapFixture.h"

#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

namespace {

// The point selection's rule, walked over the whole displayed list: from the
// layer CtrlClickCount below the top down, the first listed object of a
// visible and selectable layer that contains the point.
TCustomMapObject* WalkedPick(TLumara& Map, Extended X, Extended Y) {
  for (int Index = Map.Layers()->Count() - 1 - Map.CtrlClickCount(); Index >= 0; --Index) {
    const TMapLayer* Layer = Map.Layers()->GetLayer(Index);
    if (!Layer->Visible() || !Layer->Selectable()) continue;
    for (TCustomMapObject* Object : *Map.Displayed())
      if (Object->Layer() == Layer && Object->ContainsPoint(X, Y)) return Object;
  }
  return nullptr;
}

// Every object under the point, upper layers first, each once.
std::vector<TCustomMapObject*> WalkedPickAll(TLumara& Map, Extended X, Extended Y) {
  std::vector<TCustomMapObject*> Found;
  for (int Index = Map.Layers()->Count() - 1; Index >= 0; --Index) {
    const TMapLayer* Layer = Map.Layers()->GetLayer(Index);
    if (!Layer->Selectable()) continue;
    for (TCustomMapObject* Object : *Map.Displayed())
      if (Object->Layer() == Layer && Object->ContainsPoint(X, Y) &&
          std::find(Found.begin(), Found.end(), Object) == Found.end())
        Found.push_back(Object);
  }
  return Found;
}

std::vector<TCustomMapObject*> Selected(const TLumara& Map) {
  return {Map.Selection()->begin(), Map.Selection()->end()};
}

// A symbol whose hit test is its own: the index cannot know where it hits.
class TWideSymbol : public TSymbol {
public:
  [[nodiscard]] bool ContainsPoint(Extended X, Extended Y) const override {
    return std::fabs(X - this->X()) < 30 && std::fabs(Y - this->Y()) < 2;
  }
};

class PickIndexTest : public TMapTest {
protected:
  PickIndexTest() { Map->SetBounds(0, 0, 400, 300); }

  // A pick through the map, from an empty selection.
  TCustomMapObject* Pick(Extended X, Extended Y) {
    Map->Selection()->Clear();
    Map->SelectObjectAt(X, Y, true);
    const std::vector<TCustomMapObject*> Now = Selected(*Map);
    EXPECT_LE(Now.size(), 1U);
    return Now.empty() ? nullptr : Now.front();
  }
};

// Each change reaches an object that the index has already placed; the pick
// finds it where it is now, and nothing where it was.
TEST_F(PickIndexTest, ObjectsChangedInPlaceArePickedWhereTheyAreNow) {
  struct TCase {
    const char* Name;
    std::function<TCustomMapObject&(TMapLayer&)> Make;
    std::function<void(TCustomMapObject&)> Change;
    std::pair<Extended, Extended> Before, After;
    bool LeavesBefore = true; // nothing is hit any more where it was
  };
  const std::vector<TCase> Cases = {
      {"symbol moved by its setters",
       [](TMapLayer& Layer) -> TCustomMapObject& { return AddSymbol(Layer, 40, 40); },
       [](TCustomMapObject& Object) {
         auto& Symbol = static_cast<TSymbol&>(Object);
         Symbol.SetX(-60);
         Symbol.SetY(-30);
       },
       {40, 40},
       {-60, -30}},
      {"symbol moved through its point",
       [](TMapLayer& Layer) -> TCustomMapObject& { return AddSymbol(Layer, 40, 40); },
       [](TCustomMapObject& Object) { Object.Parts()[0].Points()[0].SetX(-100); },
       {40, 40},
       {-100, 40}},
      {"symbol given a new first part",
       [](TMapLayer& Layer) -> TCustomMapObject& { return AddSymbol(Layer, 40, 40); },
       [](TCustomMapObject& Object) { Object.Parts().Insert(0).Points().Add(-20, 70, 0); },
       {40, 40},
       {-20, 70}},
      {"region's vertex moved outside its bounds",
       [](TMapLayer& Layer) -> TCustomMapObject& {
         return AddObject<TRegion>(Layer, {{{30, 30}, {50, 30}, {50, 50}, {30, 50}}});
       },
       [](TCustomMapObject& Object) {
         TMapPoints& Ring = Object.Parts()[0].Points();
         Ring[1].SetX(150);
         Ring[2].SetX(150);
       },
       {40, 40},
       {140, 40},
       false},
      {"region's parts replaced",
       [](TMapLayer& Layer) -> TCustomMapObject& {
         return AddObject<TRegion>(Layer, {{{30, 30}, {50, 30}, {50, 50}, {30, 50}}});
       },
       [](TCustomMapObject& Object) {
         Object.Parts().Clear();
         AddPart(Object, {{-150, -70}, {-130, -70}, {-130, -50}});
       },
       {40, 40},
       {-135, -65}},
      {"line given a new point",
       [](TMapLayer& Layer) -> TCustomMapObject& {
         return AddObject<TPolyline>(Layer, {{{0, 0}, {10, 0}}});
       },
       [](TCustomMapObject& Object) { Object.Parts()[0].Points().Add(10, 80, 0); },
       {5, 0},
       {10, 60},
       false},
      {"line's point deleted",
       [](TMapLayer& Layer) -> TCustomMapObject& {
         return AddObject<TPolyline>(Layer, {{{0, 0}, {10, 40}, {20, 0}}});
       },
       [](TCustomMapObject& Object) { Object.Parts()[0].Points().Delete(1); },
       {10, 40},
       {10, 0}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TMapLayer& Layer = *Map->Layers()->Add("", "layer");
    // Many neighbours, so that the index has cells to tell apart.
    for (int Index = 0; Index < 500; ++Index)
      AddSymbol(Layer, -175 + Index % 50 * 0.5, -85 + Index / 50 * 0.5);
    TCustomMapObject& Object = Case.Make(Layer);
    Map->Paint();
    // Shifted by a fraction of a pixel from the position itself: the pick
    // is the window's, not the exact point.
    EXPECT_EQ(Pick(Case.After.first + 0.3, Case.After.second - 0.3), nullptr);
    EXPECT_EQ(Pick(Case.Before.first + 0.3, Case.Before.second - 0.3), &Object);
    Case.Change(Object);
    EXPECT_EQ(Pick(Case.After.first + 0.3, Case.After.second - 0.3), &Object);
    if (Case.LeavesBefore) {
      EXPECT_NE(Pick(Case.Before.first + 0.3, Case.Before.second - 0.3), &Object);
    }
    Map->Layers()->Clear();
  }
}

// A randomized walk over what callers do between paints and picks, each pick
// checked against the walk over the whole list.
TEST_F(PickIndexTest, PicksMatchTheWalkOverTheDisplayedList) {
  std::mt19937 Random(20261213);
  std::uniform_real_distribution<double> Lon(-185, 185), Lat(-95, 95), Unit(0, 1);
  const auto Chance = [&](double P) { return Unit(Random) < P; };
  const auto Around = [&](Extended Centre, double Spread) {
    return Centre + (Unit(Random) - 0.5) * Spread;
  };
  std::vector<std::pair<double, double>> Towns(60);
  for (auto& [X, Y] : Towns) X = Lon(Random), Y = Lat(Random);
  const auto NearTown = [&] {
    const auto& [X, Y] = Towns[Random() % Towns.size()];
    return std::pair{Around(X, 6), Around(Y, 6)};
  };

  const auto AddSomething = [&](TMapLayer& Layer) {
    const double Kind = Unit(Random);
    if (Kind < 0.6) {
      const auto [X, Y] = NearTown();
      AddSymbol(Layer, X, Y);
    } else if (Kind < 0.75) {
      const auto [X, Y] = NearTown();
      const Extended R = 1 + Unit(Random) * 8;
      auto& Region = AddObject<TRegion>(Layer, {{{X - R, Y - R}, {X + R, Y - R}, {X, Y + R}}});
      if (Chance(0.5)) AddPart(Region, {{X - R / 3, Y - R / 2}, {X + R / 3, Y - R / 2}, {X, Y}});
    } else if (Kind < 0.9) {
      const auto [X, Y] = NearTown();
      auto& Line = AddObject<TPolyline>(Layer, {});
      TMapPoints& Points = Line.Parts().Add().Points();
      for (int Index = 0; Index < 4; ++Index) Points.Add(Around(X, 20), Around(Y, 20), 0);
    } else if (Kind < 0.95) {
      const auto [X, Y] = NearTown();
      auto& Wide = static_cast<TSymbol&>(*Layer.NewObject(&NewMapObject<TWideSymbol>));
      Wide.SetX(X);
      Wide.SetY(Y);
    } else if (Kind < 0.98) {
      auto& Box = static_cast<TRectangle&>(*Layer.NewObject(&NewMapObject<TRectangle>));
      const auto [X, Y] = NearTown();
      Box.SetX0(X - 3);
      Box.SetY0(Y - 2);
      Box.SetX1(X + 3);
      Box.SetY1(Y + 2);
    } else {
      // Beyond every edge, or nowhere at all.
      AddSymbol(Layer, Chance(0.5) ? 1e6 : std::numeric_limits<Extended>::quiet_NaN(), Lat(Random));
    }
  };

  Map->BeginUpdate();
  for (int Index = 0; Index < 5; ++Index) {
    TMapLayer& Layer = *Map->Layers()->Add("", "layer " + std::to_string(Index));
    for (int Count = 0; Count < 900; ++Count) AddSomething(Layer);
  }
  Map->EndUpdate(false);
  Map->Paint();

  const auto RandomLayer = [&]() -> TMapLayer& {
    return *Map->Layers()->GetLayer(static_cast<int>(Random() % Map->Layers()->Count()));
  };
  const auto RandomObject = [&]() -> TCustomMapObject* {
    TMapLayer& Layer = RandomLayer();
    if (Layer.GetObjectCount() == 0) return nullptr;
    return Layer.GetObjects(static_cast<int>(Random() % Layer.GetObjectCount()));
  };
  // Mostly where objects are, some on the window's edges, some far off.
  const auto PickPoint = [&]() {
    const double Where = Unit(Random);
    if (Where < 0.1) {
      const int Edge = static_cast<int>(Random() % 4);
      const int Along = static_cast<int>(Random() % 400);
      const int Off = static_cast<int>(Random() % 5);
      const int PX = Edge == 0 ? Off : Edge == 1 ? 399 - Off : Along % 400;
      const int PY = Edge == 2 ? Off : Edge == 3 ? 299 - Off : Along % 300;
      Extended X = 0, Y = 0;
      Map->ScreenToMap(PX, PY, X, Y);
      return std::pair{X, Y};
    }
    if (Where < 0.15) return std::pair<Extended, Extended>{Around(0, 4000), Around(0, 4000)};
    if (Where < 0.6) {
      if (TCustomMapObject* Object = RandomObject();
          Object && Object->Parts().Count() > 0 && Object->Parts()[0].Points().Count() > 0) {
        const TMapPoint& Point = Object->Parts()[0].Points()[0];
        const Extended Pixel = 1 / Map->View().Scale();
        return std::pair{Around(Point.X(), 6 * Pixel), Around(Point.Y(), 6 * Pixel)};
      }
    }
    return std::pair<Extended, Extended>{Lon(Random), Lat(Random)};
  };

  int Hits = 0;
  for (int Step = 0; Step < 2500; ++Step) {
    const double Action = Unit(Random);
    if (Action < 0.15) {
      if (auto* Symbol = dynamic_cast<TSymbol*>(RandomObject())) {
        const auto [X, Y] = NearTown();
        Symbol->SetX(X);
        Symbol->SetY(Y);
      }
    } else if (Action < 0.25) {
      if (TCustomMapObject* Object = RandomObject(); Object && Object->Parts().Count() > 0) {
        TMapPoints& Points = Object->Parts()[0].Points();
        if (Points.Count() > 0) {
          TMapPointRef Point = Points[static_cast<int>(Random() % Points.Count())];
          Point.SetX(Around(Point.X(), 30));
          Point.SetY(Around(Point.Y(), 30));
        }
      }
    } else if (Action < 0.32) {
      AddSomething(RandomLayer()); // painted at once where the layer shows
    } else if (Action < 0.38) {
      TMapLayer& Layer = RandomLayer();
      if (Layer.GetObjectCount() > 0)
        Layer.DeleteObject(static_cast<int>(Random() % Layer.GetObjectCount()));
    } else if (Action < 0.40) {
      TMapLayer& From = RandomLayer();
      TMapLayer& To = RandomLayer();
      if (TCustomMapObject* Object = From.GetObjectCount() > 0 ? From.Last() : nullptr) {
        From.RemoveObject(Object);
        To.AddObject(std::unique_ptr<TCustomMapObject>(Object));
      }
    } else if (Action < 0.43) {
      TMapLayer& Layer = RandomLayer();
      Layer.SetVisible(!Layer.Visible() || Chance(0.3));
    } else if (Action < 0.46) {
      TMapLayer& Layer = RandomLayer();
      Layer.SetSelectable(!Layer.Selectable());
    } else if (Action < 0.48) {
      Map->Layers()->Exchange(static_cast<int>(Random() % 5), static_cast<int>(Random() % 5));
    } else if (Action < 0.53) {
      Map->SetCtrlClickCount(static_cast<int>(Random() % 4));
    } else if (Action < 0.58) {
      // A new view without a repaint: the list is the last paint's.
      Map->SetZoom(std::ldexp(1.0L, static_cast<int>(Random() % 5) - 1));
      Map->SetCenterX(Around(0, 200));
      Map->SetCenterY(Around(0, 100));
    } else if (Action < 0.62) {
      Map->Paint();
    } else if (Action < 0.645) {
      // The host draws an object itself: it is listed after what the paint listed.
      if (TCustomMapObject* Object = RandomObject()) Object->Draw();
    } else if (Action < 0.655) {
      // Another window size: the next paint lays the index out anew.
      Map->SetBounds(0, 0, 150 + static_cast<int>(Random() % 500),
                     100 + static_cast<int>(Random() % 400));
      Map->Paint();
    }
    const auto [X, Y] = PickPoint();
    TCustomMapObject* Expected = WalkedPick(*Map, X, Y);
    ASSERT_EQ(Pick(X, Y), Expected) << "step " << Step << " at (" << static_cast<double>(X) << ", "
                                    << static_cast<double>(Y) << ")";
    Hits += Expected != nullptr;
    if (Step % 5 == 0) {
      const std::vector<TCustomMapObject*> All = WalkedPickAll(*Map, X, Y);
      Map->Selection()->Clear();
      Map->SelectObjectsAt(X, Y, true);
      ASSERT_EQ(Selected(*Map), All) << "step " << Step;
    }
  }
  EXPECT_GT(Hits, 600) << "the walk picks objects often enough to compare";
}

// Views of a few hundred pixels far from the origin, or of tiny coordinates:
// the index keeps boxes in floats whose steps are then pixels or more wide
// (or far below any pixel), and a pick still gives what the walk gives.
TEST_F(PickIndexTest, FineViewsOfFarCoordinatesPickAsTheWalkDoes) {
  struct TCase {
    const char* Name;
    Extended X, Y, Pixel;
  };
  const TCase Cases[] = {
      {"metres far from the origin", 1.2e7L, -4.5e6L, 0.01L},
      {"float steps wider than a pixel", 3.3e9L, 1.0e9L, 0.5L},
      {"tiny coordinates", 1e-30L, -2e-30L, 1e-33L},
  };
  std::mt19937 Random(31);
  std::uniform_real_distribution<double> Unit(0, 1);
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Map->Layers()->Clear();
    Map->SetMinX(Case.X - 200 * Case.Pixel), Map->SetMaxX(Case.X + 200 * Case.Pixel);
    Map->SetMinY(Case.Y - 150 * Case.Pixel), Map->SetMaxY(Case.Y + 150 * Case.Pixel);
    Map->SetCenterX(Case.X), Map->SetCenterY(Case.Y), Map->SetZoom(1);
    TMapLayer& Layer = *Map->Layers()->Add("", "layer");
    // Clusters of symbols a fraction of a pixel apart, over the window and
    // a little beyond its edges.
    for (int Cluster = 0; Cluster < 40; ++Cluster) {
      const Extended CX = Case.X + (Unit(Random) - 0.5) * 440 * Case.Pixel;
      const Extended CY = Case.Y + (Unit(Random) - 0.5) * 340 * Case.Pixel;
      for (int Index = 0; Index < 15; ++Index)
        AddSymbol(Layer, CX + (Unit(Random) - 0.5) * 8 * Case.Pixel,
                  CY + (Unit(Random) - 0.5) * 8 * Case.Pixel);
    }
    Map->Paint();
    int Hits = 0;
    for (int Step = 0; Step < 600; ++Step) {
      const TCustomMapObject* Near = Layer.GetObjects(static_cast<int>(Random() % 600));
      const TMapPoint& Point = Near->Parts()[0].Points()[0];
      const Extended X = Point.X() + (Unit(Random) - 0.5) * 8 * Case.Pixel;
      const Extended Y = Point.Y() + (Unit(Random) - 0.5) * 8 * Case.Pixel;
      TCustomMapObject* Expected = WalkedPick(*Map, X, Y);
      ASSERT_EQ(Pick(X, Y), Expected) << "step " << Step;
      Hits += Expected != nullptr;
    }
    EXPECT_GT(Hits, 300) << "the picks land on symbols often enough to compare";
  }
}

// Views the index cannot narrow a pick in, or that turn the window round:
// the pick still gives what the walk gives, errors included.
TEST_F(PickIndexTest, UnusualViewsPickAsTheWalkDoes) {
  struct TCase {
    const char* Name;
    std::function<void(TLumara&)> Set;
  };
  const std::vector<TCase> Cases = {
      {"zoomed in far", [](TLumara& Map) { Map.SetZoom(5000); }},
      {"turned round by a negative zoom", [](TLumara& Map) { Map.SetZoom(-2); }},
      {"extents given backwards", [](TLumara& Map) { Map.SetMinX(180), Map.SetMaxX(-180); }},
      {"centre far beyond pixel precision", [](TLumara& Map) { Map.SetCenterX(1e25L); }},
      {"no width", [](TLumara& Map) { Map.SetMaxX(Map.MinX()); }},
      {"no client area", [](TLumara& Map) { Map.SetBounds(0, 0, 0, 0); }},
  };
  // Highlights are not drawn: drawing converts too, and would raise first.
  Map->SetFastSelection(false);
  std::mt19937 Random(99);
  std::uniform_real_distribution<double> Lon(-180, 180), Lat(-90, 90);
  TMapLayer& Layer = *Map->Layers()->Add("", "layer");
  for (int Index = 0; Index < 400; ++Index) {
    AddSymbol(Layer, Lon(Random) / 50, Lat(Random) / 50);
    const Extended X = Lon(Random) / 40, Y = Lat(Random) / 40;
    AddObject<TRegion>(Layer, {{{X, Y}, {X + 0.1, Y}, {X, Y + 0.1}}});
  }
  // What a pick gives: the object, or the error it raised.
  using TOutcome = std::pair<const TCustomMapObject*, bool>;
  const auto Outcome = [](auto&& Pick) -> TOutcome {
    try {
      return {Pick(), false};
    } catch (const EZeroDivide&) {
      return {nullptr, true};
    }
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Map->SetBounds(0, 0, 400, 300);
    Map->SetMinX(-180), Map->SetMaxX(180), Map->SetCenterX(0), Map->SetZoom(1);
    Map->Paint();
    (void)Pick(0, 0); // the index is built on the usual view
    Case.Set(*Map);
    int Hits = 0;
    for (int Step = 0; Step < 300; ++Step) {
      const Extended X = Lon(Random) / 45, Y = Lat(Random) / 45;
      const TOutcome Walked = Outcome([&] { return WalkedPick(*Map, X, Y); });
      Map->Selection()->Clear();
      const TOutcome Picked = Outcome([&] {
        Map->SelectObjectAt(X, Y, true);
        return Map->Selection()->Empty() ? nullptr : Map->Selection()->First();
      });
      ASSERT_EQ(Picked, Walked) << "at (" << static_cast<double>(X) << ", "
                                << static_cast<double>(Y) << ")";
      Hits += Walked.first != nullptr;
    }
    RecordProperty(Case.Name, Hits);
  }
}

// The map's lists against a plain vector, over random operations with
// objects listed more than once.
TEST(MapObjectsListTest, BehavesAsAnOrderedListOfReferences) {
  TMapLayer First, Second;
  std::vector<TCustomMapObject*> Objects;
  for (int Index = 0; Index < 12; ++Index)
    Objects.push_back((Index % 3 == 0 ? Second : First).NewObject(&NewMapObject<TSymbol>));
  std::mt19937 Random(11);
  TMapObjectsList List;
  std::vector<TCustomMapObject*> Model;
  const auto Check = [&](int Step) {
    ASSERT_EQ(List.Count(), static_cast<int>(Model.size())) << "step " << Step;
    // Reads by position in the middle of a walk leave the walk alone.
    std::vector<TCustomMapObject*> Walked;
    for (TCustomMapObject* Item : List) {
      Walked.push_back(Item);
      ASSERT_GE(List.IndexOf(Item), 0);
      ASSERT_NE(List.Get(0), nullptr);
    }
    ASSERT_EQ(Walked, Model) << "step " << Step;
    ASSERT_EQ(std::vector<TCustomMapObject*>(List.begin(), List.end()), Model) << "step " << Step;
    for (TCustomMapObject* Object : Objects) {
      const auto Found = std::find(Model.begin(), Model.end(), Object);
      ASSERT_EQ(List.IndexOf(Object), Found == Model.end() ? -1 : Found - Model.begin())
          << "step " << Step;
      ASSERT_EQ(List.Contains(Object), Found != Model.end()) << "step " << Step;
    }
  };
  for (int Step = 0; Step < 20000; ++Step) {
    TCustomMapObject* Object = Objects[Random() % Objects.size()];
    const int Size = static_cast<int>(Model.size());
    const int Index = Size == 0 ? 0 : static_cast<int>(Random() % Size);
    switch (Random() % 11) {
    case 0:
    case 1:
    case 2:
      ASSERT_EQ(List.Add(Object), Size);
      Model.push_back(Object);
      break;
    case 3: {
      const int At = static_cast<int>(Random() % (Size + 1));
      List.Insert(At, Object);
      Model.insert(Model.begin() + At, Object);
      break;
    }
    case 4:
      if (Size == 0) {
        EXPECT_THROW(List.Delete(0), EListError);
        break;
      }
      List.Delete(Index);
      Model.erase(Model.begin() + Index);
      break;
    case 5: {
      const auto Found = std::find(Model.begin(), Model.end(), Object);
      ASSERT_EQ(List.Remove(Object), Found == Model.end() ? -1 : Found - Model.begin());
      if (Found != Model.end()) Model.erase(Found);
      break;
    }
    case 6:
      List.RemoveAll(Object);
      std::erase(Model, Object);
      break;
    case 7:
      if (Size == 0) break;
      if (Random() % 2 == 0) {
        const int To = static_cast<int>(Random() % Size);
        List.Move(Index, To);
        TCustomMapObject* Moving = Model[Index];
        Model.erase(Model.begin() + Index);
        Model.insert(Model.begin() + To, Moving);
      } else {
        const int Other = static_cast<int>(Random() % Size);
        List.Exchange(Index, Other);
        std::swap(Model[Index], Model[Other]);
      }
      break;
    case 8:
      if (Size == 0) break;
      List.Put(Index, Object);
      Model[Index] = Object;
      ASSERT_EQ(List.Get(Index), Object);
      break;
    case 9:
      if (Random() % 4 == 0) {
        List.RemoveAllOfLayer(&Second);
        std::erase_if(Model,
                      [&](const TCustomMapObject* Item) { return Item->Layer() == &Second; });
      } else if (Random() % 8 == 0) {
        List.Clear();
        Model.clear();
      }
      break;
    default:
      if (Size > 0) {
        ASSERT_EQ(List.Get(Index), Model[Index]);
      }
      EXPECT_THROW((void)List.Get(Size), EListError);
      break;
    }
    Check(Step);
  }
}

} // namespace
