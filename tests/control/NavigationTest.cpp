/*
 * Exercises how the map control changes its view: wheel zoom about the pointer, keyboard pan and
 * zoom, zoom to full extent, the back and forward view history, and the view-changed notification.
 * The fixture counts every OnViewChanged call in ViewChanges. Setup calls such as SetCenterX also
 * raise it, so tests zero the counter just before the step they measure. User input goes through
 * the Pointer helpers. Views set through setters count as program changes, which the history
 * treats as detours rather than recorded views.
 */
#include "ExpectedErrors.h"
#include "MapFixture.h"
#include "PointerEvents.h"

#include <QApplication>
#include <gmock/gmock.h>
#include <stdexcept>

using ::testing::ElementsAre;

namespace {

// The 360 x 180 map (one pixel a degree at zoom 1), counting view changes.
class NavigationTest : public TMapTest {
protected:
  NavigationTest() {
    Map->SetOnViewChanged([this](TLumara*) { ++ViewChanges; });
  }

  QPoint PixelOf(Extended X, Extended Y) const {
    int PX = 0, PY = 0;
    Map->MapToScreen(X, Y, PX, PY, false);
    return {PX, PY};
  }

  // Zoom is compared exactly because it only doubles, halves or is clamped. Centres come from
  // pixel-to-map arithmetic, so they get a small tolerance.
  void ExpectView(Extended Zoom, Extended CenterX, Extended CenterY) {
    EXPECT_EQ(Map->Zoom(), Zoom);
    EXPECT_NEAR(static_cast<double>(Map->CenterX()), static_cast<double>(CenterX), 1e-12);
    EXPECT_NEAR(static_cast<double>(Map->CenterY()), static_cast<double>(CenterY), 1e-12);
  }

  int ViewChanges = 0;
};

// The turns run on one map, each starting from the zoom the last one left: 1 doubles to 2, halves
// to 1, two notches (240) give 4, one out gives 2, and one in gives 4 again.
TEST_F(NavigationTest, WheelZoomsAboutThePointer) {
  const struct {
    const char* Name;
    QPoint At;
    int Delta;
    Extended Zoom;
  } Turns[] = {
      {"one notch in", {300, 40}, 120, 2},          {"one notch out", {17, 161}, -120, 1},
      {"two notches in at once", {55, 99}, 240, 4}, {"one out at an edge", {0, 0}, -120, 2},
      {"in at the far corner", {359, 179}, 120, 4},
  };
  // At one pixel a degree, 3.25 puts the centre a quarter pixel off the grid, so any rounding in
  // the zoom-about-pointer step would move the point.
  Map->SetCenterX(3.25);
  for (const auto& Turn : Turns) {
    SCOPED_TRACE(Turn.Name);
    Extended MX = 0, MY = 0;
    // The map point under the pointer is taken before the step so both directions can be checked
    // afterwards: the map point back to the pixel, and the pixel back to the map point.
    Map->ScreenToMap(Turn.At.x(), Turn.At.y(), MX, MY);
    ViewChanges = 0;
    EXPECT_TRUE(Pointer::Wheel(*Map, Turn.At, Turn.Delta));
    EXPECT_EQ(Map->Zoom(), Turn.Zoom);
    EXPECT_EQ(PixelOf(MX, MY), Turn.At) << "the point under the pointer stays under it";
    Extended AX = 0, AY = 0;
    Map->ScreenToMap(Turn.At.x(), Turn.At.y(), AX, AY);
    EXPECT_NEAR(static_cast<double>(AX), static_cast<double>(MX), 1e-9);
    EXPECT_NEAR(static_cast<double>(AY), static_cast<double>(MY), 1e-9);
    // Even the two-notch delta must raise a single change.
    EXPECT_EQ(ViewChanges, 1) << "one change for the whole step";
  }
}

// A step that would pass a limit lands on it: 64 doubled is 128, clamped to 100; 0.75 halved is
// 0.375, raised to 0.5. A zoom already beyond a limit stays put rather than being pulled back. A
// minimum of 0 imposes nothing, so 1/1024 halves to 1/2048.
TEST_F(NavigationTest, WheelKeepsToTheZoomLimits) {
  const struct {
    const char* Name;
    Extended MinZoom, MaxZoom, Zoom;
    int Delta;
    Extended NewZoom;
  } Cases[] = {
      {"in up to the limit", 0, 100, 64, 120, 100},
      {"in at the limit", 0, 100, 100, 120, 100},
      {"in above the limit does not zoom out", 0, 100, 150, 120, 150},
      {"out down to the limit", 0.5, 100, 0.75, -120, 0.5},
      {"out at the limit", 0.5, 100, 0.5, -120, 0.5},
      {"out below the limit does not zoom in", 0.5, 100, 0.25, -120, 0.25},
      {"out without a lower limit", 0, 100, 1.0 / 1024, -120, 1.0 / 2048},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Map->SetMinZoom(Case.MinZoom);
    Map->SetMaxZoom(Case.MaxZoom);
    Map->SetZoom(Case.Zoom);
    ViewChanges = 0;
    Pointer::Wheel(*Map, {200, 50}, Case.Delta);
    EXPECT_EQ(Map->Zoom(), Case.NewZoom);
    // No zoom change must mean no notification.
    EXPECT_EQ(ViewChanges, Case.NewZoom == Case.Zoom ? 0 : 1);
  }
}

// Fine-grained wheels and touch pads send parts of a notch.
TEST_F(NavigationTest, WheelPartsAddUpToWholeNotches) {
  // The cases expect a notch every 120 units, with a reversed turn starting a fresh sum. For
  // example, 90 then -90 restarts at -90; the next -90 reaches -180, one notch out (0.5) with -60
  // left; the last -90 reaches -150, a second notch (0.25).
  const struct {
    std::vector<int> Deltas;
    Extended Zoom;
  } Cases[] = {
      {{30, 30, 30}, 1},       {{30, 30, 30, 30}, 2},  {{100, 100, 100}, 4},
      {{60, -60, 60}, 1},      {{-40, -40, -40}, 0.5}, {{90, -90, -90, -90}, 0.25},
      {{119, 1, -119, -1}, 1},
  };
  for (const auto& Case : Cases) {
    // Each case gets its own map, parented to a local window, so part-notches left over from an
    // earlier case cannot carry into the next.
    QWidget Window;
    TLumara& Fresh = *new TLumara(&Window);
    Fresh.SetBounds(0, 0, 360, 180);
    for (const int Delta : Case.Deltas) Pointer::Wheel(Fresh, {180, 90}, Delta);
    EXPECT_EQ(Fresh.Zoom(), Case.Zoom) << Case.Deltas.size() << " turns";
  }
}

// With wheel zoom off, Wheel returns false, so the event is left unconsumed for other widgets.
TEST_F(NavigationTest, WheelSwitchedOffLeavesTheEventToOthers) {
  EXPECT_TRUE(Map->WheelZoom());
  Map->SetWheelZoom(false);
  EXPECT_FALSE(Pointer::Wheel(*Map, {100, 100}, 120));
  ExpectView(1, 0, 0);
  EXPECT_EQ(ViewChanges, 0);
}

// A wheel step on a shown map costs one repaint.
TEST_F(NavigationTest, WheelStepRepaintsOnce) {
  AddSymbol(*Map->Layers()->Add("", ""), 10, 10);
  int Paints = 0;
  Map->SetOnUpdate([&](TObject*) { ++Paints; });
  // Showing the window and processing events lets the first paints happen; only then is the
  // counter zeroed, so it counts just the wheel step's repaint.
  Window->resize(360, 180);
  Window->show();
  QApplication::processEvents();
  Paints = 0;
  Pointer::Wheel(*Map, {100, 60}, 120);
  QApplication::processEvents();
  EXPECT_EQ(Paints, 1);
  EXPECT_EQ(Map->Zoom(), 2);
}

// The view starts at zoom 1, 360 by 180 degrees. Left pans a quarter width, 90, to -90; Up pans a
// quarter height, 45. At zoom 2 the view is 180 by 90, so Right moves 45 and Down moves 22.5.
TEST_F(NavigationTest, KeysPanByAQuarterAndZoomAboutTheCentre) {
  const struct {
    Qt::Key Key;
    Extended Zoom, CenterX, CenterY;
  } Keys[] = {
      {Qt::Key_Left, 1, -90, 0},   {Qt::Key_Up, 1, -90, 45},     {Qt::Key_Plus, 2, -90, 45},
      {Qt::Key_Right, 2, -45, 45}, {Qt::Key_Down, 2, -45, 22.5}, {Qt::Key_Minus, 1, -45, 22.5},
  };
  for (const auto& Key : Keys) {
    SCOPED_TRACE(Key.Key);
    Pointer::Key(*Map, Key.Key);
    ExpectView(Key.Zoom, Key.CenterX, Key.CenterY);
  }
  EXPECT_EQ(ViewChanges, 6);
  // Plus doubles 1 to 2, but the 1.5 maximum clamps it. With the limit lifted, Plus typed with
  // Shift still counts as Plus: 1.5 doubles to 3.
  Map->SetMaxZoom(1.5);
  Pointer::Key(*Map, Qt::Key_Plus);
  EXPECT_EQ(Map->Zoom(), 1.5);
  Map->SetMaxZoom(100);
  Pointer::Key(*Map, Qt::Key_Plus, Qt::ShiftModifier); // '+' typed with Shift
  EXPECT_EQ(Map->Zoom(), 3);
}

TEST_F(NavigationTest, TabReachesTheMap) {
  EXPECT_TRUE(Map->focusPolicy() & Qt::TabFocus);
  EXPECT_TRUE(Map->focusPolicy() & Qt::ClickFocus);
}

// The host's key handler zeroes code 37, and the map then ignores that key. The arrows held with
// Ctrl or Alt do not navigate either, while a plain Right pans 90.
TEST_F(NavigationTest, KeysTheHostTakesOrSwitchedOffDoNothing) {
  std::uint16_t Taken = 37;
  Map->SetOnKeyDown([&](TObject*, std::uint16_t& Key, TShiftState) {
    if (Key == Taken) Key = 0;
  });
  Pointer::Key(*Map, Qt::Key_Left);
  Pointer::Key(*Map, Qt::Key_Right, Qt::ControlModifier);
  Pointer::Key(*Map, Qt::Key_Up, Qt::AltModifier);
  ExpectView(1, 0, 0);
  Pointer::Key(*Map, Qt::Key_Right);
  ExpectView(1, 90, 0);

  EXPECT_TRUE(Map->KeyboardNavigation());
  // With keyboard navigation off, none of the navigation keys, Home included, moves the view.
  Map->SetKeyboardNavigation(false);
  for (const Qt::Key Key : {Qt::Key_Right, Qt::Key_Up, Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Home})
    Pointer::Key(*Map, Key);
  ExpectView(1, 90, 0);
}

// Two symbols spanning X 0..36 and Y 0..9 in two layers, a far one in a
// hidden layer.
class FullExtentTest : public NavigationTest {
protected:
  FullExtentTest() {
    AddSymbol(*Map->Layers()->Add("", "a"), 0, 0);
    AddSymbol(*Map->Layers()->Add("", "b"), 36, 9);
    Hidden = Map->Layers()->Add("", "hidden");
    AddSymbol(*Hidden, -100, -50);
    Hidden->SetVisible(false);
  }
  TMapLayer* Hidden;
};

TEST_F(FullExtentTest, FitsTheVisibleLayers) {
  Map->ZoomToFullExtent();
  // The centre is the middle of the visible symbols, (36/2, 9/2). The expected zoom is the
  // 180-pixel height over the 9-degree extent height, which is 20.
  ExpectView(20, 18, 4.5);
  EXPECT_EQ(ViewChanges, 1);

  Map->SetZoom(1);
  Map->SetCenterX(0);
  // Home gives the same view as ZoomToFullExtent.
  Pointer::Key(*Map, Qt::Key_Home);
  ExpectView(20, 18, 4.5);

  Hidden->SetVisible(true);
  Map->ZoomToFullExtent();
  // Once the hidden layer shows, the extent runs from -100 to 36 and from -50 to 9. Its middle is
  // (-32, -20.5), and 180 pixels over the 59-degree height gives the zoom.
  ExpectView(180.0L / 59, -32, -20.5);
}

TEST_F(NavigationTest, FullExtentOfAnEmptyMapChangesNothing) {
  Map->SetCenterX(5);
  ViewChanges = 0;
  Map->ZoomToFullExtent();
  // Neither a map with no layers nor one with an empty layer has an extent, so the view, the
  // counter and the history all stay untouched.
  Map->Layers()->Add("", "empty");
  Map->ZoomToFullExtent();
  ExpectView(1, 5, 0);
  EXPECT_EQ(ViewChanges, 0);
  EXPECT_FALSE(Map->CanZoomPrevious());
}

TEST_F(NavigationTest, HistoryStepsBackAndForth) {
  EXPECT_FALSE(Map->CanZoomPrevious());
  EXPECT_FALSE(Map->CanZoomNext());
  Pointer::Key(*Map, Qt::Key_Plus);  // zoom 2
  Pointer::Key(*Map, Qt::Key_Right); // centre 45
  Map->SetCurrentTool(mtPan);
  // Dragging 20 pixels up at zoom 2 moves the centre 20 / 2 = 10 degrees south.
  Pointer::DragFromTo(*Map, {100, 100}, {100, 80}); // the view moves 10 south
  ExpectView(2, 45, -10);

  ViewChanges = 0;
  // Each step back restores one recorded view and raises one change. Stepping back past the first
  // recorded view does nothing.
  ASSERT_TRUE(Map->CanZoomPrevious());
  Map->ZoomPrevious();
  ExpectView(2, 45, 0);
  EXPECT_EQ(ViewChanges, 1);
  Map->ZoomPrevious();
  ExpectView(2, 0, 0);
  Map->ZoomPrevious();
  ExpectView(1, 0, 0);
  EXPECT_FALSE(Map->CanZoomPrevious());
  Map->ZoomPrevious(); // nothing left
  ExpectView(1, 0, 0);

  ASSERT_TRUE(Map->CanZoomNext());
  Map->ZoomNext();
  ExpectView(2, 0, 0);
  Map->ZoomNext();
  ExpectView(2, 45, 0);

  // A new view after stepping back drops the views ahead.
  Pointer::Key(*Map, Qt::Key_Minus);
  // Minus from (2, 45, 0) halves the zoom about the centre.
  ExpectView(1, 45, 0);
  EXPECT_FALSE(Map->CanZoomNext());
  Map->ZoomPrevious();
  ExpectView(2, 45, 0);
  Map->ZoomPrevious();
  ExpectView(2, 0, 0);
}

TEST_F(NavigationTest, HistoryKeepsEqualViewsOnceAndSkipsWhatChangedNothing) {
  Map->SetMaxZoom(2);
  Pointer::Key(*Map, Qt::Key_Plus);
  // Only views that differ are recorded. The refused Plus and the motionless pan click add
  // nothing, so one step back reaches the start.
  Pointer::Key(*Map, Qt::Key_Plus); // at the limit: no new view
  Map->SetCurrentTool(mtPan);
  Pointer::Click(*Map, {10, 10}); // no movement: no new view
  Map->ZoomPrevious();
  ExpectView(1, 0, 0);
  EXPECT_FALSE(Map->CanZoomPrevious());
}

// A view the program set is not recorded; stepping back from it returns to
// the last recorded one, and navigating from it records it first.
TEST_F(NavigationTest, ViewsSetByTheProgramAreDetours) {
  Pointer::Key(*Map, Qt::Key_Plus);
  Map->SetCenterX(30);
  ASSERT_TRUE(Map->CanZoomPrevious());
  Map->ZoomPrevious();
  ExpectView(2, 0, 0);
  Map->ZoomPrevious();
  ExpectView(1, 0, 0);

  // ZoomNext returns to (2, 0, 0). SetCenterY then detours to (2, 0, -20), and Minus records that
  // detour before its own view.
  Map->ZoomNext();
  Map->SetCenterY(-20);
  Pointer::Key(*Map, Qt::Key_Minus);
  Map->ZoomPrevious();
  ExpectView(2, 0, -20);
  Map->ZoomPrevious();
  ExpectView(2, 0, 0);
}

TEST_F(NavigationTest, ToolsAndZoomsAreRecorded) {
  TSymbol& Symbol = AddSymbol(*Map->Layers()->Add("", ""), 36, 9);
  AddSymbol(*Symbol.Layer(), 0, 0);
  Map->SetCurrentTool(mtZoomIn);
  // Pixel (270, 45) is 90 pixels right of and 45 above the centre pixel (180, 90), which is map
  // (90, 45) at zoom 1.
  Pointer::Click(*Map, {270, 45}); // zoom 2 about (90, 45)
  Symbol.Layer()->Zoom();          // zoom 20 about (18, 4.5)
  Pointer::Wheel(*Map, {180, 90}, -120);
  ExpectView(10, 18, 4.5);
  Map->ZoomPrevious();
  ExpectView(20, 18, 4.5);
  Map->ZoomPrevious();
  ExpectView(2, 90, 45);
  Map->ZoomPrevious();
  ExpectView(1, 0, 0);
}

TEST(ViewHistory, HoldsAtMostAHundredViews) {
  TViewHistory History;
  // After 150 records only the last 100 remain, centres 50 to 149, so 99 steps back from 149 end
  // at 50.
  for (int Index = 0; Index < 150; ++Index) History.Record({Extended(Index), 0, 1});
  EXPECT_EQ(History.Count(), 100u);
  TMapView Shown{149, 0, 1};
  int Steps = 0;
  while (const auto View = History.StepBack(Shown)) {
    Shown = *View;
    ++Steps;
  }
  EXPECT_EQ(Steps, 99);
  EXPECT_EQ(Shown.CenterX, 50);
  // Recording the view already shown adds nothing, so the views ahead survive. A different view
  // drops them, leaving 50 and -1.
  History.Record({50, 0, 1});
  EXPECT_TRUE(History.Next().has_value()) << "the view shown again is no new view";
  History.Record({-1, 0, 1});
  EXPECT_EQ(History.Count(), 2u);
  EXPECT_FALSE(History.Next().has_value());
}

TEST_F(NavigationTest, ViewChangedOncePerBracket) {
  Map->SetCenterX(1);
  Map->SetCenterX(1); // the same value is no change
  // A zoom of 0 is refused, so only the first SetCenterX counts.
  Map->SetZoom(0);    // refused
  EXPECT_EQ(ViewChanges, 1);
  Map->BeginUpdate();
  Map->SetCenterX(2);
  Map->SetCenterY(2);
  Map->SetZoom(3);
  Map->SetMaxX(200);
  EXPECT_EQ(ViewChanges, 1);
  // The four changes inside the bracket raise one notification at EndUpdate(true). An empty
  // bracket raises none.
  Map->EndUpdate(true);
  EXPECT_EQ(ViewChanges, 2);
  Map->BeginUpdate();
  Map->EndUpdate(true);
  EXPECT_EQ(ViewChanges, 2);
}

// The handler runs after the change is complete, may change the view itself,
// and what it raises reaches the application without undoing the step.
TEST_F(NavigationTest, ViewChangedHandlersMayNavigateOrRaise) {
  Map->SetOnViewChanged([&](TLumara*) {
    // The handler's own SetCenterY raises a second notification, which counts but navigates no
    // further.
    if (++ViewChanges == 1) Map->SetCenterY(7);
  });
  Pointer::Key(*Map, Qt::Key_Left);
  ExpectView(1, -90, 7);
  EXPECT_EQ(ViewChanges, 2);

  Map->SetOnViewChanged([](TLumara*) { throw std::runtime_error("host failed"); });
  {
    TExpectedErrors Errors;
    Pointer::Wheel(*Map, {180, 90}, 120);
    EXPECT_EQ(Errors.Count(), 1);
  }
  // The exception reaches TExpectedErrors, yet the zoom stays 2. The step back lands on (1, -90,
  // 7), the detour the handler made, which was recorded before the wheel step.
  EXPECT_EQ(Map->Zoom(), 2);
  Map->SetOnViewChanged(nullptr);
  Map->ZoomPrevious();
  ExpectView(1, -90, 7);
}

// Degenerate extents make the conversions fail: the error reaches the
// application and the view stays as it was.
TEST_F(NavigationTest, DegenerateExtentsLeaveTheViewAlone) {
  // A zero-width extent breaks the pixel conversions, so the wheel, key and zoom-in click each
  // raise one error and leave the view and counter alone.
  Map->SetMaxX(Map->MinX());
  ViewChanges = 0;
  TExpectedErrors Errors;
  Pointer::Wheel(*Map, {10, 10}, 120);
  Pointer::Key(*Map, Qt::Key_Left);
  Map->SetCurrentTool(mtZoomIn);
  Pointer::Click(*Map, {10, 10});
  EXPECT_EQ(Errors.Count(), 3);
  ExpectView(1, 0, 0);
  EXPECT_EQ(ViewChanges, 0);
}

} // namespace
