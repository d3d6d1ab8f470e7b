// Rectangle selection: every object of the shown, selectable layers that
// meets the rectangle (or lies in it), upper layers first and each layer's
// objects in order. Through the layers' indexes it selects exactly what a
// walk over every object selects, whatever changed since the index was
// built; handlers that change the map while it selects cannot break it.
#include "MapFixture.h"

#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <sstream>

namespace {

// Odd values fed in as coordinates and as rectangle corners. Every ordered comparison with NaN is
// false, and the infinities sit beyond every finite bound, so both selection paths meet values
// that no ordinary box arithmetic handles.
constexpr Extended NaN = std::numeric_limits<Extended>::quiet_NaN();
constexpr Extended Infinity = std::numeric_limits<Extended>::infinity();

// Corners are kept as given, in either order. The map receives them unchanged, and only Holds
// orders them before asking an object.
struct TRect {
  Extended X0, Y0, X1, Y1;
};

// Orders the corners before asking the object, so the reversed rectangle {2, 1, 0, -1} is asked as
// 0..2 by -1..1. rsmWithin asks WithinRect and every other mode asks IntersectsRect, so a class's
// own override decides the answer.
bool Holds(const TCustomMapObject& Object, const TRect& R, TRectSelectMode Mode) {
  const Extended X0 = std::min(R.X0, R.X1), X1 = std::max(R.X0, R.X1);
  const Extended Y0 = std::min(R.Y0, R.Y1), Y1 = std::max(R.Y0, R.Y1);
  return Mode == rsmWithin ? Object.WithinRect(X0, Y0, X1, Y1)
                           : Object.IntersectsRect(X0, Y0, X1, Y1);
}

// The rule, asked of every object: layers from the top down that are shown
// (visible, zoom range admitting the zoom) and selectable, each layer's
// objects in order.
std::vector<TCustomMapObject*> Walked(const TLumara& Map, const TRect& R, TRectSelectMode Mode) {
  // Objects are appended in the order the map's selection is expected to list them, and the
  // results are compared as whole vectors, so order counts as much as membership.
  std::vector<TCustomMapObject*> Found;
  // The walk runs from the highest index down, so the top layer's objects come first. With five
  // layers, index 4 is walked before index 0.
  for (int Index = Map.Layers()->Count() - 1; Index >= 0; --Index) {
    const TMapLayer* Layer = Map.Layers()->GetLayer(Index);
    if (!Layer->Selectable() || !Layer->ValidZoom()) continue;
    // Each layer owns its objects and is walked in list order. An object belongs to one layer
    // only, so nothing is appended twice.
    for (const std::unique_ptr<TCustomMapObject>& Object : *Layer)
      if (Holds(*Object, R, Mode)) Found.push_back(Object.get());
  }
  return Found;
}

// The selection is copied in its own order, so a wrong order fails a comparison just as a wrong
// object does.
std::vector<TCustomMapObject*> Selected(const TLumara& Map) {
  return {Map.Selection()->begin(), Map.Selection()->end()};
}

// Text for SCOPED_TRACE. The values are cast to double for printing, and NaN and infinite corners
// print as well.
std::string Describe(const TRect& R, TRectSelectMode Mode) {
  std::ostringstream Text;
  Text << (Mode == rsmWithin ? "within " : "meeting ") << static_cast<double>(R.X0) << ","
       << static_cast<double>(R.Y0) << " - " << static_cast<double>(R.X1) << ","
       << static_cast<double>(R.Y1);
  return Text.str();
}

// Creates the circle through the layer's factory and sets it afterwards, so each setter reaches an
// object the layer already holds.
TCircle& AddCircle(TMapLayer& Layer, Extended X, Extended Y, Extended Radius) {
  auto& Circle = static_cast<TCircle&>(*Layer.NewObject(&NewMapObject<TCircle>));
  Circle.SetX(X);
  Circle.SetY(Y);
  Circle.SetRadius(Radius);
  return Circle;
}

// Corners go in as given. AddMixedObjects passes them with X0 greater than X1 to test the reversed
// order.
TRectangle& AddRectangle(TMapLayer& Layer, Extended X0, Extended Y0, Extended X1, Extended Y1) {
  auto& Box = static_cast<TRectangle&>(*Layer.NewObject(&NewMapObject<TRectangle>));
  Box.SetX0(X0);
  Box.SetY0(Y0);
  Box.SetX1(X1);
  Box.SetY1(Y1);
  return Box;
}

class RectSelectionTest : public TMapTest {
protected:
  // Every test starts from a 400 by 300 window.
  RectSelectionTest() {
    Map->SetBounds(0, 0, 400, 300);
    Map->SetFastSelection(false); // no highlight drawn per object: the tests select thousands
  }

  // Selects through the map from an empty selection and answers what it selected.
  std::vector<TCustomMapObject*> Select(const TRect& R, TRectSelectMode Mode) {
    // The true argument clears the selection before selecting, which gives Select its empty start.
    // The index is used unless a test has switched it off.
    Map->SelectObjectsInRect(R.X0, R.Y0, R.X1, R.Y1, true, Mode);
    return Selected(*Map);
  }

  // The same, with the index switched off, which makes the map walk every
  // object (switching it on again builds it anew).
  std::vector<TCustomMapObject*> SelectByWalk(const TRect& R, TRectSelectMode Mode) {
    // Switched off before the call and on again after it, so the next Select works through a
    // freshly built index rather than one built before the walk.
    Map->SetIndexRectSelection(false);
    Map->SelectObjectsInRect(R.X0, R.Y0, R.X1, R.Y1, true, Mode);
    Map->SetIndexRectSelection(true);
    return Selected(*Map);
  }

  // Both paths select what the rule selects.
  void ExpectAsWalked(const TRect& R, TRectSelectMode Mode) {
    SCOPED_TRACE(Describe(R, Mode));
    // The rule's answer is computed first, from the same map state that both paths then see.
    // Neither path changes the map here, so both must return the same vector.
    const std::vector<TCustomMapObject*> Expected = Walked(*Map, R, Mode);
    EXPECT_EQ(Select(R, Mode), Expected);
    EXPECT_EQ(SelectByWalk(R, Mode), Expected);
  }
};

// ---------------------------------------------------------------- randomized

// Objects of every class, with the odd geometry a caller can produce.
void AddMixedObjects(TMapLayer& Layer, std::mt19937& Random, int Count, int FirstKind = 0) {
  // Sizes range from 0 to 20, so W and H may be close to zero, which gives nearly degenerate
  // shapes.
  std::uniform_real_distribution<double> X(-180, 180), Y(-90, 90), Size(0, 20), Unit(0, 1);
  for (int Index = 0; Index < Count; ++Index) {
    const double CX = X(Random), CY = Y(Random), W = Size(Random), H = Size(Random);
    // FirstKind rotates the cycle of twelve kinds. Three of the twelve make symbols, and
    // ChangeSome uses the offset to start the added objects on other kinds.
    switch ((FirstKind + Index) % 12) {
    case 0:
    case 1:
    case 2:
      AddSymbol(Layer, CX, CY);
      break;
    // The hole is a triangle in the square's lower-left quarter, from a quarter to a half of W and
    // H.
    case 3: { // a region with a hole
      auto& Region =
          AddObject<TRegion>(Layer, {{{CX, CY}, {CX + W, CY}, {CX + W, CY + H}, {CX, CY + H}}});
      AddPart(Region,
              {{CX + W / 4, CY + H / 4}, {CX + W / 2, CY + H / 4}, {CX + W / 2, CY + H / 2}});
      break;
    }
    case 4:
      // A two-part line: the first part runs north-east of the centre, and the second part lies to
      // its south-west.
      AddObject<TPolyline>(Layer, {{{CX, CY}, {CX + W, CY + H / 3}, {CX + W / 2, CY + H}},
                                   {{CX - W, CY - H}, {CX - W / 2, CY}}});
      break;
    case 5:
      AddRectangle(Layer, CX + W, CY, CX, CY + H); // corners in either order
      break;
    case 6:
      AddCircle(Layer, CX, CY, Unit(Random) < 0.3 ? -W : W); // a negative radius counts by size
      break;
    case 7: {
      // The latitude is clamped to -80..80, and the radius is W times 20000, which is at most
      // 400000 when W is 20.
      auto& Geo = static_cast<TGeoCircle&>(*Layer.NewObject(&NewMapObject<TGeoCircle>));
      Geo.SetX(CX);
      Geo.SetY(std::clamp(CY, -80.0, 80.0));
      Geo.SetRadius(W * 20000);
      break;
    }
    case 8: { // empty in different ways
      // Either no part at all, or one part with no points, both from the same empty region class.
      TCustomMapObject& Empty = *Layer.NewObject(&NewMapObject<TRegion>);
      if (Unit(Random) < 0.5) Empty.Parts().Add(); // a part without points
      break;
    }
    case 9: { // bounds set by hand, larger or smaller than the points
      auto& Line = AddObject<TPolyline>(Layer, {{{CX, CY}, {CX + W, CY + H}}});
      TMapPoints& Points = Line.Parts()[0].Points();
      // The points span CX..CX+W by CY..CY+H. The bounds set here reach further west, south and
      // north, but stop at CX+W/2 in the east, short of the second point.
      Points.SetBounds({CX - W, CY - H, CX + W / 2, CY + 2 * H});
      break;
    }
    case 10: { // NaN and infinite coordinates
      const Extended Odd[] = {NaN, Infinity, -Infinity};
      // The raw Index chooses the value: Index 10 gives NaN, 22 gives Infinity, 34 gives -Infinity
      // and 46 gives NaN again. Index / 36 % 2 makes symbols of the first three and lines of the
      // next three, from 46 on.
      const Extended Value = Odd[Index / 12 % 3];
      if (Index / 36 % 2 == 0)
        AddSymbol(Layer, Value, CY);
      else
        AddObject<TPolyline>(Layer, {{{CX, CY}, {Value, CY + H}}});
      break;
    }
    default: {
      // The sprite is hidden and then moved to the centre. The rectangle cases expect it to lie
      // within a rectangle around it while not meeting one.
      auto& Sprite = static_cast<TSprite&>(*Layer.NewObject(&NewMapObject<TSprite>));
      Sprite.SetVisible(false);
      Sprite.Move(CX, CY);
      break;
    }
    }
  }
}

// Rectangles of every size and shape, the corners in either order.
std::vector<TRect> MixedRectangles(std::mt19937& Random, int Count) {
  // The corner ranges reach beyond the objects' -180..180 by -90..90, so some rectangles catch
  // only part of what is there, or nothing at all.
  std::uniform_real_distribution<double> X(-200, 200), Y(-100, 100), Unit(0, 1);
  // Fixed rectangles come first: the whole plane, two huge boxes, a degenerate box at infinity,
  // one far from every object, and a single point.
  std::vector<TRect> Rects = {{-Infinity, -Infinity, Infinity, Infinity},
                              {-1e9, -1e9, 1e9, 1e9},
                              {-3e9, -3e9, 3e9, 3e9}, // meets the bounds of empty parts
                              {Infinity, 0, Infinity, 0},
                              {500, 500, 600, 600},
                              {0, 0, 0, 0}};
  for (int Index = 0; Index < Count; ++Index) {
    // For example, Unit = 0.6 gives 10^0 = 1, so that rectangle is at most 1 wide and 1 high.
    const double Size = std::pow(10.0, Unit(Random) * 5 - 3); // 0.001 to 100
    const double X0 = X(Random), Y0 = Y(Random);
    // The width and the height are each a random fraction of Size, so the two sides differ.
    TRect R{X0, Y0, X0 + Size * Unit(Random), Y0 + Size * Unit(Random)};
    // The rules overlap: Index 0 gets a zero width plus both swaps, and Index 35 gets a zero width
    // and the X swap.
    if (Index % 5 == 0) R.X1 = R.X0; // no width
    if (Index % 7 == 0) std::swap(R.X0, R.X1);
    if (Index % 3 == 0) std::swap(R.Y0, R.Y1);
    Rects.push_back(R);
  }
  return Rects;
}

// Changes between the questions, each of a kind that moves, adds or takes
// away what an index has placed.
void ChangeSome(TLumara& Map, std::mt19937& Random) {
  TMapLayers& Layers = *Map.Layers();
  // Layers are chosen afresh at each step, so changes fall on every layer, including hidden and
  // unselectable ones.
  std::uniform_int_distribution<int> AnyLayer(0, Layers.Count() - 1);
  std::uniform_real_distribution<double> X(-180, 180), Y(-90, 90), Unit(0, 1);
  for (int Step = 0; Step < 40; ++Step) {
    TMapLayer& Layer = *Layers.GetLayer(AnyLayer(Random));
    // A step on an empty layer is skipped without shifting the rhythm, because the kind of change
    // comes from Step % 10.
    if (Layer.GetObjectCount() == 0) continue;
    std::uniform_int_distribution<int> AnyObject(0, Layer.GetObjectCount() - 1);
    // The object is taken by reference. Cases 3 and 4 may remove it or another object, and nothing
    // uses it after its step.
    TCustomMapObject& Object = *Layer.GetObjects(AnyObject(Random));
    switch (Step % 10) {
    case 0: // moved in place, through the point
      if (Object.Parts().Count() > 0 && Object.Parts()[0].Points().Count() > 0) {
        // The point is changed through the points list itself, not through a setter of the object.
        Object.Parts()[0].Points()[0].SetX(X(Random));
        Object.Parts()[0].Points()[0].SetY(Y(Random));
      }
      break;
    case 1:
      // Both casts are tried independently, so an object of either class receives its own change.
      if (auto* Symbol = dynamic_cast<TSymbol*>(&Object)) Symbol->SetPosition(X(Random), Y(Random));
      if (auto* Circle = dynamic_cast<TCircle*>(&Object)) Circle->SetRadius(Unit(Random) * 50);
      break;
    case 2: // bounds set by hand
      if (Object.Parts().Count() > 0)
        Object.Parts()[0].Points().SetMinX(Object.Parts()[0].Points().MinX() - 40 * Unit(Random));
      break;
    case 3: { // to another layer, at its end
      TMapLayer& Other = *Layers.GetLayer(AnyLayer(Random));
      // RemoveObject gives the index the object had. The layer no longer owns it, so the raw
      // pointer is wrapped again for the target layer, which may be the same layer, and it then
      // moves to that layer's end.
      const int Index = Layer.RemoveObject(&Object);
      // ASSERT_GE returns from ChangeSome on failure, so the unique_ptr is never built from an
      // object the layer still owns.
      ASSERT_GE(Index, 0);
      Other.AddObject(std::unique_ptr<TCustomMapObject>(&Object));
      break;
    }
    case 4:
      // Deletes a random index, not necessarily the chosen Object.
      Layer.DeleteObject(AnyObject(Random));
      break;
    case 5: {
      // The seed mixes the step and the layer size, so each call adds different objects while a
      // run stays repeatable. Steps 5, 15, 25 and 35 start the kinds at 5, 3, 1 and 11.
      std::mt19937 More(static_cast<unsigned>(Step * 977 + Layer.GetObjectCount()));
      AddMixedObjects(Layer, More, 3, Step);
      break;
    }
    case 6: // parts gone: no vertex left
      // Removes every part, so the object keeps no vertex at all.
      Object.Parts().Clear();
      break;
    case 7:
      if (auto* Box = dynamic_cast<TRectangle*>(&Object)) Box->SetX1(X(Random));
      break;
    case 8:
      if (auto* Geo = dynamic_cast<TGeoCircle*>(&Object)) Geo->SetX(X(Random));
      break;
    default:
      // Only Step % 10 == 9 reaches here: it adds a two-point part anywhere on the map.
      AddPart(Object, {{X(Random), Y(Random)}, {X(Random), Y(Random)}});
      break;
    }
  }
}

TEST_F(RectSelectionTest, SelectsWhatTheWalkOverEveryObjectSelects) {
  std::mt19937 Random(20261213);
  // Layers are added bottom up, so their indexes 0 to 5 follow this list. The settings below rely
  // on that.
  const char* Names[] = {"towns", "mixed", "overlapping", "hidden", "unselectable", "out of zoom"};
  for (const char* Name : Names) {
    TMapLayer& Layer = *Map->Layers()->Add("", Name);
    if (std::string(Name) == "towns") {
      std::uniform_real_distribution<double> X(-180, 180), Y(-90, 90);
      for (int Index = 0; Index < 4000; ++Index) AddSymbol(Layer, X(Random), Y(Random));
    } else {
      AddMixedObjects(Layer, Random, 600);
    }
  }
  // Layer 3 is hidden, layer 4 cannot be selected, and layer 5 admits only zooms 4 to 8. This
  // covers each way a layer drops out.
  Map->Layers()->GetLayer(3)->SetVisible(false);
  Map->Layers()->GetLayer(4)->SetSelectable(false);
  Map->Layers()->GetLayer(5)->SetMinZoom(4);
  Map->Layers()->GetLayer(5)->SetMaxZoom(8);
  for (int Round = 0; Round < 6; ++Round) {
    SCOPED_TRACE("round " + std::to_string(Round));
    // Each round asks 31 rectangles, the six fixed ones and 25 random ones, in both modes, before
    // the map changes again.
    for (const TRect& R : MixedRectangles(Random, 25))
      for (const TRectSelectMode Mode : {rsmIntersects, rsmWithin}) ExpectAsWalked(R, Mode);
    ChangeSome(*Map, Random);
    // Swapping layers 0 and 2 changes which objects come first without moving any object.
    if (Round == 2) Map->Layers()->Exchange(0, 2);
    if (Round == 3) Map->Layers()->GetLayer(3)->SetVisible(true);
    if (Round == 4) Map->SetZoom(5); // the zoom range admits the last layer now
  }
}

// Enough changes after the index was built that it gives up keeping track
// and builds afresh, with every kind of change among them.
TEST_F(RectSelectionTest, ManyChangesAfterTheFirstQuestionKeepTheAnswersExact) {
  std::mt19937 Random(7);
  TMapLayer& Layer = *Map->Layers()->Add("", "mixed");
  AddMixedObjects(Layer, Random, 3000);
  // A fixed probe, so the answers can be compared after each batch of changes.
  const TRect Probe{-60, -30, 40, 50};
  // The first question builds the index. All 1200 changes below therefore reach objects it has
  // already placed.
  ExpectAsWalked(Probe, rsmIntersects);
  for (int Round = 0; Round < 30; ++Round) {
    ChangeSome(*Map, Random);
    // Rounds 9 and 29 ask in the meeting mode and round 19 asks in the within mode.
    if (Round % 10 == 9) ExpectAsWalked(Probe, Round % 20 == 9 ? rsmIntersects : rsmWithin);
  }
  ExpectAsWalked(Probe, rsmIntersects);
  ExpectAsWalked(Probe, rsmWithin);
}

// ---------------------------------------------- changes after the first question

// Each change reaches an object after the layer's index has placed it: the
// selection finds it where it is now, and no longer where it was.
TEST_F(RectSelectionTest, ChangesAfterTheFirstQuestionAreSeen) {
  struct TCase {
    const char* Name;
    std::function<TCustomMapObject&(TMapLayer&)> Make;
    std::function<void(TCustomMapObject&)> Change;
    TRect Before, After;
    // The mode in which the changed object must appear at After. Cleared parts are found only by
    // rsmWithin.
    TRectSelectMode Finds = rsmIntersects; // the question that finds it at After
  };
  const std::vector<TCase> Cases = {
      {"symbol moved by its setters",
       [](TMapLayer& Layer) -> TCustomMapObject& { return AddSymbol(Layer, 40, 40); },
       [](TCustomMapObject& Object) { static_cast<TSymbol&>(Object).SetPosition(-60, -30); },
       {39, 39, 41, 41},
       {-61, -31, -59, -29}},
      {"symbol moved through its point",
       [](TMapLayer& Layer) -> TCustomMapObject& { return AddSymbol(Layer, 40, 40); },
       [](TCustomMapObject& Object) { Object.Parts()[0].Points()[0].SetX(-100); },
       {39, 39, 41, 41},
       {-101, 39, -99, 41}},
      {"region's bounds set by hand beyond its points",
       [](TMapLayer& Layer) -> TCustomMapObject& {
         return AddObject<TRegion>(Layer, {{{30, 30}, {50, 30}, {50, 50}, {30, 50}}});
       },
       [](TCustomMapObject& Object) { Object.Parts()[0].Points().SetMaxX(150); },
       {29, 29, 31, 31},
       {140, 40, 141, 41}},
      {"region's bounds set by hand as a whole",
       [](TMapLayer& Layer) -> TCustomMapObject& {
         return AddObject<TRegion>(Layer, {{{30, 30}, {50, 30}, {50, 50}, {30, 50}}});
       },
       [](TCustomMapObject& Object) {
         Object.Parts()[0].Points().SetBounds({-120, -60, -110, -50});
       },
       {29, 29, 31, 31},
       {-115, -55, -114, -54}},
      {"region's vertex moved",
       [](TMapLayer& Layer) -> TCustomMapObject& {
         return AddObject<TRegion>(Layer, {{{30, 30}, {50, 30}, {50, 50}}});
       },
       [](TCustomMapObject& Object) { Object.Parts()[0].Points()[2].SetX(170); },
       {29, 29, 51, 51},
       {29, 29, 171, 51}},
      {"circle given a radius after its centre went",
       [](TMapLayer& Layer) -> TCustomMapObject& {
         TCircle& Circle = AddCircle(Layer, 0, 0, 1);
         Circle.Parts().Clear(); // answers at (0, 0) from now on
         return Circle;
       },
       [](TCustomMapObject& Object) { static_cast<TCircle&>(Object).SetRadius(100); },
       {-1, -1, 1, 1},
       {60, 60, 61, 61}},
      {"circle moved",
       [](TMapLayer& Layer) -> TCustomMapObject& { return AddCircle(Layer, 40, 40, 2); },
       [](TCustomMapObject& Object) { static_cast<TCircle&>(Object).SetX(-40); },
       {37, 37, 43, 43},
       {-43, 37, -37, 43}},
      {"rectangle's corner moved",
       [](TMapLayer& Layer) -> TCustomMapObject& { return AddRectangle(Layer, 30, 30, 35, 35); },
       [](TCustomMapObject& Object) { static_cast<TRectangle&>(Object).SetX1(-100); },
       {29, 29, 36, 36},
       {-101, 29, 36, 36}},
      {"geodesic circle moved",
       [](TMapLayer& Layer) -> TCustomMapObject& {
         auto& Geo = static_cast<TGeoCircle&>(*Layer.NewObject(&NewMapObject<TGeoCircle>));
         Geo.SetY(40);
         Geo.SetX(40);
         Geo.SetRadius(50000);
         return Geo;
       },
       [](TCustomMapObject& Object) { static_cast<TGeoCircle&>(Object).SetX(-120); },
       {38, 38, 42, 42},
       {-122, 38, -118, 42}},
      {"parts cleared: within every rectangle, meeting none",
       [](TMapLayer& Layer) -> TCustomMapObject& {
         return AddObject<TPolyline>(Layer, {{{30, 30}, {31, 31}}});
       },
       [](TCustomMapObject& Object) { Object.Parts().Clear(); },
       {29, 29, 32, 32},
       {-170, -80, -169, -79},
       rsmWithin},
      {"part added far away",
       [](TMapLayer& Layer) -> TCustomMapObject& {
         return AddObject<TPolyline>(Layer, {{{30, 30}, {31, 31}}});
       },
       [](TCustomMapObject& Object) {
         AddPart(Object, {{-150, -70}, {-149, -69}});
       },
       {29, 29, 32, 32},
       {-151, -71, -148, -68}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TMapLayer& Layer = *Map->Layers()->Add("", "layer");
    std::mt19937 Random(3);
    std::uniform_real_distribution<double> X(-180, 180), Y(-90, 90);
    // Neighbours are added before and after the object, so it sits in the middle of the layer's
    // list and among other placed objects.
    for (int Index = 0; Index < 300; ++Index) AddSymbol(Layer, X(Random), Y(Random));
    TCustomMapObject& Object = Case.Make(Layer);
    for (int Index = 0; Index < 300; ++Index) AddSymbol(Layer, X(Random), Y(Random));
    for (const TRectSelectMode Mode : {rsmIntersects, rsmWithin}) {
      // Both rectangles are asked in both modes before the change, so the index has placed the
      // object and answered for it at both places.
      Select(Case.Before, Mode); // builds the index
      Select(Case.After, Mode);
    }
    Case.Change(Object);
    for (const TRectSelectMode Mode : {rsmIntersects, rsmWithin}) {
      ExpectAsWalked(Case.Before, Mode);
      ExpectAsWalked(Case.After, Mode);
    }
    // Checks that the object really appears at After, so a pass of ExpectAsWalked is not an empty
    // match.
    EXPECT_THAT(Select(Case.After, Case.Finds), testing::Contains(&Object));
    // Clears the map, so each case starts from a single fresh layer.
    Map->Layers()->Clear();
  }
}

TEST_F(RectSelectionTest, ObjectsJoiningLeavingAndChangingLayersAreSeen) {
  TMapLayer& Lower = *Map->Layers()->Add("", "lower");
  TMapLayer& Upper = *Map->Layers()->Add("", "upper");
  for (int Index = 0; Index < 200; ++Index) {
    // The lower layer holds a 20 by 10 grid with tags 0 to 199. The upper layer holds the same
    // grid shifted 0.5 east, with tags 1000 up.
    AddSymbol(Lower, Index % 20, Index / 20).SetTag(Index);
    AddSymbol(Upper, Index % 20 + 0.5, Index / 20).SetTag(1000 + Index);
  }
  const TRect All{-1, -1, 30, 30};
  ExpectAsWalked(All, rsmIntersects);
  // From the upper layer to the end of the lower one, and back.
  TCustomMapObject* Moving = Upper.GetObjects(10);
  // The layer gives up ownership, so the pointer is wrapped again for the layer that receives it.
  Upper.RemoveObject(Moving);
  Lower.AddObject(std::unique_ptr<TCustomMapObject>(Moving));
  ExpectAsWalked(All, rsmIntersects);
  // The lower layer is walked last, and the moved object sits at its end, so it comes last in the
  // whole selection.
  EXPECT_EQ(Select(All, rsmIntersects).back(), Moving) << "last of the lower layer";
  Lower.RemoveObject(Moving);
  Upper.AddObject(std::unique_ptr<TCustomMapObject>(Moving));
  ExpectAsWalked(All, rsmIntersects);
  // Deleted from either end and the middle; new ones at the end.
  Lower.DeleteObject(0);
  Lower.DeleteObject(Lower.GetObjectCount() - 1);
  Upper.DeleteObject(50);
  AddSymbol(Lower, 3, 3).SetTag(5000);
  ExpectAsWalked(All, rsmIntersects);
  ExpectAsWalked(All, rsmWithin);
  // A layer handed out of the map and another put in its place.
  auto Other = std::make_unique<TMapLayer>();
  AddSymbol(*Other, 2, 2);
  // SetLayer hands back the layer it replaced, so the caller now owns the old upper layer.
  std::unique_ptr<TMapLayer> Out = Map->Layers()->SetLayer(1, std::move(Other));
  ExpectAsWalked(All, rsmIntersects);
  Map->Layers()->SetLayer(1, std::move(Out)).reset();
  ExpectAsWalked(All, rsmIntersects);
  // Deleting index 0 leaves only the upper layer.
  Map->Layers()->Delete(0);
  ExpectAsWalked(All, rsmIntersects);
}

// ------------------------------------------------------------ what it selects

TEST_F(RectSelectionTest, SelectsUpperLayersFirstAndOnlyShownSelectableOnes) {
  const char* Names[] = {"bottom", "hidden", "unselectable", "zoomed out", "top"};
  for (const char* Name : Names) {
    TMapLayer& Layer = *Map->Layers()->Add("", Name);
    for (int Index = 0; Index < 3; ++Index)
      AddSymbol(Layer, Index, 0).SetTag(Map->Layers()->Count() * 10 + Index);
  }
  Map->Layers()->GetLayer(1)->SetVisible(false);
  Map->Layers()->GetLayer(2)->SetSelectable(false);
  // The test expects the map's zoom to fall outside 10..20, so this layer drops out.
  Map->Layers()->GetLayer(3)->SetMinZoom(10);
  Map->Layers()->GetLayer(3)->SetMaxZoom(20);
  std::vector<int> Tags;
  for (const TCustomMapObject* Object : Select({2, 1, 0, -1}, rsmIntersects)) // reversed corners
    Tags.push_back(Object->Tag());
  // Top layer first, then bottom. The hidden, unselectable and out-of-range layers give nothing,
  // and the reversed corners still cover 0..2.
  EXPECT_EQ(Tags, (std::vector<int>{50, 51, 52, 10, 11, 12}));
}

TEST_F(RectSelectionTest, MeetingAndLyingWithinDifferWhereTheClassesSayTheyDo) {
  TMapLayer& Layer = *Map->Layers()->Add("", "shapes");
  TMapLayer& Sprites = *Map->Layers()->Add("", "sprites");
  AddObject<TRegion>(Layer, {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}).SetTag(1);
  // The circle's square spans 15..25 by 0..10, and these spans decide the expected answers below.
  AddCircle(Layer, 20, 5, 5).SetTag(2); // its square touches x = 15 and x = 25
  AddRectangle(Layer, 30, 0, 40, 10).SetTag(3);
  Layer.NewObject(&NewMapObject<TRegion>)->SetTag(4); // no points: within anything
  // The sprite is on the upper layer, so when it is selected, tag 5 comes first.
  auto& Sprite = static_cast<TSprite&>(*Sprites.NewObject(&NewMapObject<TSprite>));
  Sprite.SetVisible(false);
  Sprite.Move(5, 5);
  Sprite.SetTag(5);
  const auto Tags = [](const std::vector<TCustomMapObject*>& Objects) {
    std::vector<int> Result;
    for (const TCustomMapObject* Object : Objects) Result.push_back(Object->Tag());
    return Result;
  };
  struct TCase {
    TRect R;
    TRectSelectMode Mode;
    std::vector<int> Tags;
  } Cases[] = {
      {{5, 5, 35, 6}, rsmIntersects, {1, 2, 3}},
      {{-1, -1, 41, 11}, rsmWithin, {5, 1, 2, 3, 4}}, // the circle's square: 15..25 by 0..10
      {{0, 0, 25, 10}, rsmWithin, {5, 1, 4}},         // the circle touches the east edge
      {{-1, -1, 26, 11}, rsmWithin, {5, 1, 2, 4}},
      {{100, 100, 101, 101}, rsmWithin, {4}},
      {{100, 100, 101, 101}, rsmIntersects, {}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Describe(Case.R, Case.Mode));
    // Fixed answers first, then both paths against the rule. The reversed or empty cases must
    // agree both ways.
    EXPECT_EQ(Tags(Select(Case.R, Case.Mode)), Case.Tags);
    ExpectAsWalked(Case.R, Case.Mode);
  }
}

// A class of the host that answers one question its own way, with a
// promise for it, and one that answers without a promise: neither lends a
// promise of its base to a question it answers otherwise.
class TOffsetRectangle : public TRectangle {
public:
  // Lies in a rectangle that holds it moved 100 east.
  [[nodiscard]] bool WithinRect(Extended RX0, Extended RY0, Extended RX1,
                                Extended RY1) const override {
    // A box at 0..0.5 by 0..0.5 lies within 99..101 by -1..1, but not within -1..1 by -1..1.
    return RX0 <= X0() + 100 && X1() + 100 <= RX1 && RY0 <= Y0() && Y1() <= RY1;
  }
  [[nodiscard]] TRectReach WithinRectReach(TMapBounds& Box) const override {
    // The promised box is the one WithinRect measures, 100 east of the corners.
    Box = {X0() + 100, Y0(), X1() + 100, Y1()};
    return rrBox;
  }
};

class TEverywhereRegion : public TRegion {
public:
  // Meets every rectangle, whatever its points. It gives no reach of its own, so the index may not
  // narrow it by the region's points.
  [[nodiscard]] bool IntersectsRect(Extended, Extended, Extended, Extended) const override {
    return true;
  }
};

TEST_F(RectSelectionTest, ClassesOfTheHostAnswerForThemselves) {
  TMapLayer& Layer = *Map->Layers()->Add("", "mixed");
  for (int Index = 0; Index < 200; ++Index) {
    AddSymbol(Layer, Index % 20 - 50, Index / 20);
    // Indexes 0, 50, 100 and 150 add one of each class. The offset boxes sit at x -50 or -40, and
    // the regions sit far off at 100, 80.
    if (Index % 50 == 0) {
      auto& Offset = static_cast<TRectangle&>(*Layer.NewObject(&NewMapObject<TOffsetRectangle>));
      Offset.SetX0(Index % 20 - 50);
      Offset.SetY0(Index / 20);
      Offset.SetX1(Index % 20 - 49.5);
      Offset.SetY1(Index / 20 + 0.5);
      AddObject<TEverywhereRegion>(Layer, {{{100, 80}, {101, 80}, {101, 81}}});
    }
  }
  // The first rectangle holds the offset boxes where they are, the second holds them 100 east, and
  // the third holds no points but is met by the regions.
  for (const TRect& R : {TRect{-51, -1, -30, 11}, TRect{49, -1, 70, 11}, TRect{0, 0, 1, 1}})
    for (const TRectSelectMode Mode : {rsmIntersects, rsmWithin}) {
      Select(R, Mode); // builds the index first
      ExpectAsWalked(R, Mode);
    }
}

// ----------------------------------------------------- events and handlers

TEST_F(RectSelectionTest, TellsAsAddDoesAndKeepsWhatIsSelectedAlready) {
  Map->SetFastSelection(true);
  TMapLayer& Layer = *Map->Layers()->Add("", "towns");
  for (int Index = 0; Index < 4; ++Index) AddSymbol(Layer, Index * 10, 0).SetTag(Index);
  // Selection order is 3 then 1, and the expected log below depends on it.
  Map->Selection()->Add(Layer.GetObjects(3), false);
  Map->Selection()->Add(Layer.GetObjects(1), false);
  LogEvents();
  Map->SetOnStartProgress([this](TObject*, int Min, int Max, const std::string& Title) {
    Log.Add("OnStartProgress " + std::to_string(Min) + " " + std::to_string(Max) + " " + Title);
  });
  Map->SetOnStopProgress([this](TObject*) { Log.Add("OnStopProgress"); });
  TRecordingLink Link(Log);
  Link.SetMap(Map);
  // False keeps what is selected. The rectangle meets symbols 1 and 2, and 1 is already selected,
  // so only 2 is added.
  Map->SelectObjectsInRect(5, -1, 25, 1, false, rsmIntersects);
  EXPECT_EQ(Log.Take(),
            (std::vector<std::string>{"OnStartProgress 0 0 ", "OnAddSelection #2",
                                      "mdlAddSelection", "OnUpdate", "OnStopProgress"}));
  // Clearing removes 2, 1 and 3, the newest first, each with its own update. Symbols 0 and 1 at x
  // 0 and 10 lie within -1..11, and one update follows both adds.
  Map->SelectObjectsInRect(-1, -1, 11, 1, true, rsmWithin);
  EXPECT_EQ(Log.Take(),
            (std::vector<std::string>{
                "OnStartProgress 0 0 ", "OnDelSelection #2", "mdlDelSelection", "OnUpdate",
                "OnDelSelection #1", "mdlDelSelection", "OnUpdate", "OnDelSelection #3",
                "mdlDelSelection", "OnUpdate", "OnAddSelection #0", "mdlAddSelection",
                "OnAddSelection #1", "mdlAddSelection", "OnUpdate", "OnStopProgress"}));
  // Detaches the link, so the listener-free run below reports to nobody.
  Link.SetMap(nullptr);
  // Without listeners the index selects, with the same result.
  Map->SetOnAddSelection(nullptr);
  Map->SetOnDelSelection(nullptr);
  Map->SelectObjectsInRect(-1, -1, 11, 1, true, rsmWithin);
  EXPECT_EQ(Selected(*Map),
            (std::vector<TCustomMapObject*>{Layer.GetObjects(0), Layer.GetObjects(1)}));
}

// Handlers change the map while it selects: the selection goes on over what
// is still there, selects nothing that left, and crashes on nothing.
TEST_F(RectSelectionTest, SurvivesHandlersThatChangeTheMap) {
  struct TCase {
    const char* Name;
    std::function<void(TLumara&, TCustomMapObject*)> OnAdd;
    std::vector<int> Tags; // what is selected at the end
  };
  const auto Tag = [](TLumara& Map, int Layer, int Tag) -> TCustomMapObject* {
    // Gives null when the layer index is beyond the list, which happens after a handler has
    // deleted layers.
    if (Layer >= Map.Layers()->Count()) return nullptr;
    for (const std::unique_ptr<TCustomMapObject>& Object : *Map.Layers()->GetLayer(Layer))
      if (Object->Tag() == Tag) return Object.get();
    return nullptr;
  };
  const std::vector<TCase> Cases = {
      {"deletes the next object",
       [&](TLumara&, TCustomMapObject* Added) {
         // Deletes upper's index 2, tag 12, right after 11 is added, so 12 is never selected.
         if (Added->Tag() != 11) return;
         TMapLayer& Layer = *Added->Layer();
         Layer.DeleteObject(Layer.GetObjectCount() > 2 ? 2 : -1);
       },
       {10, 11, 13, 0, 1, 2, 3}},
      {"deletes the lower layer",
       [&](TLumara& Map, TCustomMapObject* Added) {
         if (Added->Tag() == 10) Map.Layers()->Delete(0);
       },
       {10, 11, 12, 13}},
      {"hands the lower layer out of the map",
       [&](TLumara& Map, TCustomMapObject* Added) {
         // The replacing layer is empty, so nothing of the lower layer is selected.
         if (Added->Tag() == 11) Map.Layers()->SetLayer(0, std::make_unique<TMapLayer>());
       },
       {10, 11, 12, 13}},
      {"adds objects to the layer being walked",
       [&](TLumara&, TCustomMapObject* Added) {
         // The new symbol at (1, 0) lies in the rectangle but is never selected, as the expected
         // tags show.
         if (Added->Tag() == 10) AddSymbol(*Added->Layer(), 1, 0).SetTag(99);
       },
       {10, 11, 12, 13, 0, 1, 2, 3}},
      {"moves the next object away",
       [&](TLumara& Map, TCustomMapObject* Added) {
         // Tag 11 moves to (500, 500) before the walk reaches it.
         if (Added->Tag() == 10) static_cast<TSymbol*>(Tag(Map, 1, 11))->SetPosition(500, 500);
       },
       {10, 12, 13, 0, 1, 2, 3}},
      {"moves an object into the rectangle",
       [&](TLumara& Map, TCustomMapObject* Added) {
         // Tag 9 sits far off at (109, 50). It moves to (2, 0) while the upper layer is walked,
         // and is found last in the lower layer.
         if (Added->Tag() == 10) static_cast<TSymbol*>(Tag(Map, 0, 9))->SetPosition(2, 0);
       },
       {10, 11, 12, 13, 0, 1, 2, 3, 9}},
      {"moves an object to the lower layer",
       [&](TLumara& Map, TCustomMapObject* Added) {
         if (Added->Tag() != 12) return;
         TCustomMapObject* Moving = Tag(Map, 1, 13);
         Moving->Layer()->RemoveObject(Moving);
         // Tag 13 leaves the upper layer before it is selected, and is then found at the lower
         // layer's end.
         Map.Layers()->GetLayer(0)->AddObject(std::unique_ptr<TCustomMapObject>(Moving));
       },
       {10, 11, 12, 0, 1, 2, 3, 13}},
      {"hides the lower layer",
       [&](TLumara& Map, TCustomMapObject* Added) {
         if (Added->Tag() == 13) Map.Layers()->GetLayer(0)->SetVisible(false);
       },
       {10, 11, 12, 13}},
      {"adds a layer at the bottom",
       [&](TLumara& Map, TCustomMapObject* Added) {
         // The new bottom layer's symbol lies in the rectangle yet is not selected.
         if (Added->Tag() == 10) AddSymbol(*Map.Layers()->Insert("", 0), 1, 0).SetTag(50);
       },
       {10, 11, 12, 13, 0, 1, 2, 3}},
      {"moves the lower layer to the top",
       [&](TLumara& Map, TCustomMapObject* Added) {
         // The lower layer moves to the top after tag 10, yet is still selected after the upper
         // layer.
         if (Added->Tag() == 10) Map.Layers()->Move(0, 1);
       },
       {10, 11, 12, 13, 0, 1, 2, 3}},
  };
  // Each case runs through the index and then by the walk, and both must give the same fixed tags.
  for (const bool Indexed : {true, false})
    for (const TCase& Case : Cases) {
      SCOPED_TRACE(std::string(Case.Name) + (Indexed ? ", through the index" : ", by the walk"));
      Map->SetIndexRectSelection(Indexed);
      TMapLayer& Lower = *Map->Layers()->Add("", "lower");
      TMapLayer& Upper = *Map->Layers()->Add("", "upper");
      for (int Index = 0; Index < 4; ++Index) {
        AddSymbol(Lower, Index, 0).SetTag(Index);
        AddSymbol(Upper, Index, 0).SetTag(10 + Index);
      }
      // Tags 4 to 9 lie far outside the rectangle, and are there to be moved in or to fill the
      // layer.
      for (int Index = 4; Index < 10; ++Index) AddSymbol(Lower, 100 + Index, 50).SetTag(Index);
      // The lambda captures Case by reference, so it must be removed before the loop moves on.
      Map->SetOnAddSelection([&](TLumara*, TCustomMapObject* Added) { Case.OnAdd(*Map, Added); });
      // The rectangle covers x 0..3, so without a handler it selects 10 to 13 and then 0 to 3.
      Map->SelectObjectsInRect(-1, -1, 4, 1, true, rsmIntersects);
      Map->SetOnAddSelection(nullptr);
      std::vector<int> Tags;
      for (const TCustomMapObject* Object : Selected(*Map)) Tags.push_back(Object->Tag());
      EXPECT_EQ(Tags, Case.Tags);
      Map->Selection()->Clear();
      Map->Layers()->Clear();
    }
}

// A class of the host whose highlight moves or deletes other objects runs
// while the index selects, with nobody listening: the selection still
// answers as the walk does, the walk seeing each change as it comes.
class TMeddlingSymbol : public TSymbol {
public:
  std::function<void()> OnHighlight;
  void DrawSelection() override {
    TSymbol::DrawSelection();
    // The handler is cleared before it is called, so it runs once even if its change draws another
    // highlight.
    if (OnHighlight) std::exchange(OnHighlight, nullptr)();
  }
};

TEST_F(RectSelectionTest, HighlightsThatChangeTheMapSelectAsTheWalkDoes) {
  struct TCase {
    const char* Name;
    std::function<void(TMapLayer&)> Change;
  };
  const std::vector<TCase> Cases = {
      {"moves a later object away",
       [](TMapLayer& Layer) {
         static_cast<TSymbol*>(Layer.GetObjects(30))->SetPosition(500, 500);
       }},
      {"moves a later object in",
       [](TMapLayer& Layer) { static_cast<TSymbol*>(Layer.GetObjects(150))->SetPosition(1, 1); }},
      {"moves an earlier object in",
       [](TMapLayer& Layer) { static_cast<TSymbol*>(Layer.GetObjects(7))->SetPosition(1, 1); }},
      {"deletes later objects",
       [](TMapLayer& Layer) {
         Layer.DeleteObject(40);
         Layer.DeleteObject(Layer.GetObjectCount() - 1);
       }},
      {"adds objects", [](TMapLayer& Layer) { AddSymbol(Layer, 2, 2); }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    std::vector<std::vector<int>> Results;
    for (const bool ByWalk : {false, true}) {
      // Fast selection draws each highlight, which is how the meddling symbol's change runs
      // mid-selection.
      Map->SetFastSelection(true);
      TMapLayer& Layer = *Map->Layers()->Add("", "towns");
      for (int Index = 0; Index < 200; ++Index) {
        auto& Town = static_cast<TSymbol&>(*Layer.NewObject(
            Index == 12 ? &NewMapObject<TMeddlingSymbol> : &NewMapObject<TSymbol>));
        // The first hundred symbols form a 10 by 10 grid. Index 12 sits at (2, 1), inside the
        // rectangle; the rest lie far off at y 50.
        Town.SetPosition(Index < 100 ? Index % 10 : 100 + Index, Index < 100 ? Index / 10 : 50);
        Town.SetTag(Index);
      }
      // The index is built before the handler is set, so the change reaches objects it has placed.
      Map->SelectObjectsInRect(-1, -1, 5, 5, true, rsmIntersects); // builds the index
      Map->Selection()->Clear();
      static_cast<TMeddlingSymbol*>(Layer.GetObjects(12))->OnHighlight = [&] {
        Case.Change(Layer);
      };
      // The index path runs first and the walk second. The two results are compared, not fixed
      // lists.
      Map->SetIndexRectSelection(!ByWalk);
      Map->SelectObjectsInRect(-1, -1, 5, 5, true, rsmIntersects);
      Map->SetIndexRectSelection(true);
      std::vector<int> Tags;
      for (const TCustomMapObject* Object : Selected(*Map)) Tags.push_back(Object->Tag());
      Results.push_back(Tags);
      Map->Selection()->Clear();
      Map->Layers()->Clear();
    }
    // Both orders must agree, for example when symbol 30 at (0, 3) moves out after symbol 12's
    // highlight.
    EXPECT_EQ(Results[0], Results[1]);
  }
}

} // namespace
