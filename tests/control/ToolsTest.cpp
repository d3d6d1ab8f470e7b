/*
 * Tests the map widget's pointer tools by sending simulated presses, drags, releases, wheel turns
 * and keys through the Pointer helpers, then checking the zoom and centre, the canvas pixels, the
 * host handlers' log and the selection. ToolsTest gives each test a 400 x 200 white map. Under
 * converts a pixel to map coordinates, Picture snapshots the canvas, PaintSquare paints a red
 * square, and ExpectView checks zoom and centre. Most drag tests save a Before picture and compare
 * against it after the drag ends, to prove the frame or shifted picture left nothing behind.
 * SelectorTest adds three stacked symbols tagged 0, 1 and 2 for the selector tool.
 */
#include "Canvas.h"
#include "ExpectedErrors.h"
#include "MapFixture.h"
#include "PointerEvents.h"
#include "Sprite.h"

#include <QApplication>
#include <QImage>
#include <gmock/gmock.h>
#include <stdexcept>

using ::testing::ElementsAre;

namespace {

// Map coordinates returned by Under, kept in Extended so they can be compared exactly with CenterX
// and CenterY.
struct TMapPointXY {
  Extended X, Y;
};

// A map of 400 x 200 pixels for the zoom tools: at zoom 1 one pixel is
// 0.9 degree, and (0, 0) sits at the pixel (200, 100).
class ToolsTest : public TMapTest {
protected:
  // Every test starts from this size and colour. Tests that resize the map must restore 400 x 200
  // before relying on the 0.9 degree per pixel scale again.
  ToolsTest() {
    Map->SetBounds(0, 0, 400, 200);
    Map->SetColor(clWhite);
  }

  // Converts at the map's current zoom and centre, so call it before the action that changes the
  // view. The tests compare the new centre with the point that was under the pointer beforehand.
  TMapPointXY Under(int X, int Y) const {
    TMapPointXY Point{};
    Map->ScreenToMap(X, Y, Point.X, Point.Y);
    return Point;
  }

  // copy() makes a deep copy of the canvas image, so later drawing on the canvas does not alter a
  // saved Before picture.
  QImage Picture() { return Map->Canvas()->Image().copy(); }

  // A painted map with something to see: a filled red square around (0, 0).
  void PaintSquare() {
    // The square spans -20..20 degrees, which is about 22 pixels each side of (200, 100) at zoom
    // 1, so it covers roughly pixels 178..222.
    TRegion& Region = AddObject<TRegion>(*Map->Layers()->Add("", ""),
                                         {{{-20, -20}, {20, -20}, {20, 20}, {-20, 20}}});
    Region.Brush().SetColor(clRed);
    Region.Pen().SetColor(clRed);
    // Paint puts the square on the canvas, so Before pictures taken after this call contain it.
    Map->Paint();
  }

  // Zoom is compared exactly. The centres are compared within 1e-12 because they come from
  // pixel-to-degree arithmetic. EXPECT_NEAR takes doubles, so the Extended values are cast.
  void ExpectView(Extended Zoom, Extended CenterX, Extended CenterY) {
    EXPECT_EQ(Map->Zoom(), Zoom);
    EXPECT_NEAR(static_cast<double>(Map->CenterX()), static_cast<double>(CenterX), 1e-12);
    EXPECT_NEAR(static_cast<double>(Map->CenterY()), static_cast<double>(CenterY), 1e-12);
  }
};

// Worked values: pixel (300, 50) is 100 px right of and 50 px above (200, 100). At 0.9 degree per
// pixel that is (90, 45). Zoom in doubles 1 to 2 and centres there.
TEST_F(ToolsTest, ZoomClicksDoubleAndHalveAboutThePoint) {
  Map->SetCurrentTool(mtZoomIn);
  const TMapPointXY Clicked = Under(300, 50);
  Pointer::Click(*Map, {300, 50});
  ExpectView(2, 90, 45);
  EXPECT_EQ(Map->CenterX(), Clicked.X);
  EXPECT_EQ(Map->CenterY(), Clicked.Y);

  Map->SetCurrentTool(mtZoomOut);
  // Halving 2 gives 1, and at zoom 1 the centre goes back to (0, 0) wherever the click was.
  Pointer::Click(*Map, {10, 190});
  ExpectView(1, 0, 0); // zoom 1 shows the whole map, centred

  // At zoom 1 with centre (0, 0), pixel (300, 50) is again (90, 45). Zoom halves to 0.5 and the
  // view centres there.
  Pointer::Click(*Map, {300, 50});
  ExpectView(0.5, 90, 45); // no lower limit while MinZoom is 0
  // (200, 100) is the window's middle pixel, so the centre stays (90, 45) while the zoom halves
  // again.
  Pointer::Click(*Map, {200, 100});
  ExpectView(0.25, 90, 45);
}

// Each case sets limits, zoom and centre (10, 5), then clicks (300, 50). The zoom is clamped into
// [MinZoom, MaxZoom]. When the clamped zoom equals the current one, the centre stays at (10, 5).
// Example: 80 doubled is 160, clamped to 100, and the view moves. A zoom of 150, already above the
// limit, is pulled down to 100 and also moves.
TEST_F(ToolsTest, ZoomClicksStopAtTheLimits) {
  const struct {
    const char* Name;
    TMapTool Tool;
    Extended MinZoom, MaxZoom, Zoom;
    Extended NewZoom;
    bool Moves;
  } Cases[] = {
      {"in at the upper limit", mtZoomIn, 0, 100, 100, 100, false},
      {"in just below it", mtZoomIn, 0, 100, 80, 100, true},
      {"in above it (set by the program)", mtZoomIn, 0, 100, 150, 100, true},
      {"out at the lower limit", mtZoomOut, 0.5, 100, 0.5, 0.5, false},
      {"out just above it", mtZoomOut, 0.5, 100, 0.75, 0.5, true},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Map->SetCurrentTool(Case.Tool);
    Map->SetMinZoom(Case.MinZoom);
    Map->SetMaxZoom(Case.MaxZoom);
    Map->SetZoom(Case.Zoom);
    Map->SetCenterX(10);
    Map->SetCenterY(5);
    const TMapPointXY Clicked = Under(300, 50);
    Pointer::Click(*Map, {300, 50});
    EXPECT_EQ(Map->Zoom(), Case.NewZoom);
    EXPECT_EQ(Map->CenterX(), Case.Moves ? Clicked.X : 10);
    EXPECT_EQ(Map->CenterY(), Case.Moves ? Clicked.Y : 5);
  }
}

// The frame's size is its longer side whatever the direction of the drag;
// its middle (halves truncated towards zero) becomes the centre.
TEST_F(ToolsTest, ZoomDragsFitTheFrame) {
  // Worked example: dragging (100, 50) to (200, 100) gives a frame of 100 x 50. The longer side is
  // 100, and 400 / 100 gives zoom 4, or 1/4 when zooming out. The middle is (150, 75). For (100,
  // 100) to (93, 100), the width is -7: the half -3.5 truncates to -3, giving middle 97, and the
  // zoom is 400 / 7.
  const struct {
    const char* Name;
    TMapTool Tool;
    QPoint From, To;
    Extended Zoom;
    QPoint Middle;
  } Cases[] = {
      {"in, right and down", mtZoomIn, {100, 50}, {200, 100}, 4, {150, 75}},
      {"out, right and down", mtZoomOut, {100, 50}, {200, 100}, 0.25L, {150, 75}},
      {"in, left and a little down", mtZoomIn, {300, 50}, {200, 55}, 4, {250, 52}},
      {"in, left and up", mtZoomIn, {300, 100}, {200, 20}, 4, {250, 60}},
      {"in, up only", mtZoomIn, {100, 150}, {100, 50}, 4, {100, 100}},
      {"in, odd width to the left", mtZoomIn, {100, 100}, {93, 100}, 400.0L / 7, {97, 100}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // The max zoom is raised to 1000 so the 400 / 7, about 57, case is not clamped.
    Map->SetMaxZoom(1000);
    Map->SetZoom(1);
    Map->SetCenterX(0);
    Map->SetCenterY(0);
    Map->SetCurrentTool(Case.Tool);
    // The expected centre is whatever map point lies under the frame's middle before the drag
    // changes the view.
    const TMapPointXY Middle = Under(Case.Middle.x(), Case.Middle.y());
    Pointer::DragFromTo(*Map, Case.From, Case.To);
    EXPECT_EQ(Map->Zoom(), Case.Zoom);
    EXPECT_EQ(Map->CenterX(), Middle.X);
    EXPECT_EQ(Map->CenterY(), Middle.Y);
  }
}

// Middle pixel (150, 75) is 50 px left of and 25 px above the centre pixel. At 0.9 degree per
// pixel that is (-45, 22.5).
TEST_F(ToolsTest, ZoomDragWorkedValues) {
  Map->SetCurrentTool(mtZoomIn);
  Pointer::DragFromTo(*Map, {100, 50}, {200, 100});
  ExpectView(4, -45, 22.5);
}

// The release ends the drag where the last move was seen.
TEST_F(ToolsTest, ZoomUsesTheLastMoveNotTheRelease) {
  Map->SetCurrentTool(mtZoomIn);
  Pointer::Press(*Map, {100, 50});
  Pointer::Drag(*Map, {200, 100});
  // The release at (300, 190) would give a different frame. The view matches the (100, 50) to
  // (200, 100) frame, so the release position is ignored.
  Pointer::Release(*Map, {300, 190});
  ExpectView(4, -45, 22.5);
}

// Drawing the same band twice restores every pixel, so the band is drawn invertibly.
TEST_F(ToolsTest, RubberBandDrawnTwiceLeavesThePixels) {
  PaintSquare();
  const QImage Before = Picture();
  DrawRubberBand(*Map->Canvas(), 150, 60, 250, 140);
  EXPECT_NE(Picture(), Before);
  DrawRubberBand(*Map->Canvas(), 150, 60, 250, 140);
  EXPECT_EQ(Picture(), Before);

  // The band must also leave the canvas pen mode and brush style as it found them, even when they
  // are not the defaults.
  TCanvas& Canvas = *Map->Canvas();
  Canvas.Pen().SetMode(pmXor);
  Canvas.Brush().SetStyle(bsCross);
  DrawRubberBand(Canvas, 1, 1, 5, 5);
  EXPECT_EQ(Canvas.Pen().Mode(), pmXor);
  EXPECT_EQ(Canvas.Brush().Style(), bsCross);
  // The second call erases the first band. The pen and brush are then reset to pmCopy and bsSolid
  // for the rest of the test.
  DrawRubberBand(Canvas, 1, 1, 5, 5);
  Canvas.Pen().SetMode(pmCopy);
  Canvas.Brush().SetStyle(bsSolid);
}

// The frame follows the pointer on the window and leaves no trace: after the
// release the window shows the old picture until the repaint.
TEST_F(ToolsTest, ZoomFrameFollowsThePointerAndLeavesNoTrace) {
  PaintSquare();
  const QImage Before = Picture();
  Map->SetCurrentTool(mtZoomIn);
  Pointer::Press(*Map, {100, 50});
  Pointer::Drag(*Map, {150, 80});
  // Only the frame from (100, 50) to the latest point should show. The first frame's corner at
  // (150, 80) must have been erased.
  Pointer::Drag(*Map, {190, 120});
  QImage During = Picture();
  EXPECT_NE(During.pixel(100, 50), Before.pixel(100, 50)) << "the frame's corner";
  // The far corner checked is (189, 119), one pixel inside the pointer position (190, 120).
  EXPECT_NE(During.pixel(189, 119), Before.pixel(189, 119)) << "its far corner";
  EXPECT_EQ(During.pixel(150, 80), Before.pixel(150, 80)) << "the old corner is gone";
  EXPECT_EQ(During.pixel(140, 90), Before.pixel(140, 90)) << "inside stays";
  Pointer::Release(*Map, {190, 120});
  EXPECT_EQ(Picture(), Before);
  // The frame is 90 x 70, so zoom = 400 / 90. The canvas was not repainted by the release, so it
  // still equals Before.
  EXPECT_EQ(Map->Zoom(), 400.0L / 90);
}

TEST_F(ToolsTest, PanKeepsTheMapPointUnderThePointer) {
  // At 360 px wide the scale is 1 degree per pixel. Dragging by (+50, +20) moves the centre by
  // (-50, +20), since screen Y grows downward while map Y grows upward.
  Map->SetBounds(0, 0, 360, 180);
  Map->SetCurrentTool(mtPan);
  Pointer::DragFromTo(*Map, {10, 10}, {60, 30});
  ExpectView(1, -50, 20);

  Map->SetZoom(3.5);
  Map->SetCenterX(12.25);
  // Taken before the press, at zoom 3.5 and centre X 12.25, this is the map point that must end up
  // under the final pointer position (40, 170).
  const TMapPointXY Pressed = Under(200, 20);
  Pointer::Press(*Map, {200, 20});
  Pointer::Drag(*Map, {120, 90});
  Pointer::Drag(*Map, {40, 170});
  Pointer::Release(*Map, {40, 170});
  int PX = 0, PY = 0;
  // The map point under the press must now lie exactly under the release pixel, after two
  // intermediate moves.
  Map->MapToScreen(Pressed.X, Pressed.Y, PX, PY, false);
  EXPECT_EQ(QPoint(PX, PY), QPoint(40, 170));
  EXPECT_EQ(Map->Zoom(), 3.5);
}

TEST_F(ToolsTest, PanWithoutMoveChangesNothing) {
  Map->SetCurrentTool(mtPan);
  int Changes = 0;
  // A press and release at the same point must not fire OnViewChanged at all.
  Map->SetOnViewChanged([&](TLumara*) { ++Changes; });
  Pointer::Click(*Map, {100, 100});
  ExpectView(1, 0, 0);
  EXPECT_EQ(Changes, 0);
}

// During the drag the window shows the old picture shifted, with the map's
// colour where it left the window uncovered; the release repaints.
TEST_F(ToolsTest, PanShowsTheShiftedSnapshot) {
  PaintSquare();
  const QImage Before = Picture();
  // Background is checked again after the loop to confirm the Before image was not changed by the
  // drags.
  const QRgb Background = Before.pixel(5, 5);
  Map->SetCurrentTool(mtPan);
  // With a zero shift the whole window must equal Before, and no yellow should appear anywhere.
  for (const QPoint Shift : {QPoint(30, 20), QPoint(-40, -25), QPoint(0, 0)}) {
    SCOPED_TRACE(Shift.x());
    // The uncovered strips use the colour at drag time, so yellow is set before the press and
    // white restored at the end of each pass.
    Map->SetColor(clYellow); // the strips show the colour of the moment
    Pointer::Press(*Map, {200, 100});
    Pointer::Drag(*Map, QPoint(200, 100) + Shift);
    const QImage During = Picture();
    bool Same = true;
    for (int Y = 0; Y < 200; ++Y)
      for (int X = 0; X < 400; ++X) {
        // Window pixel (X, Y) should show Before's pixel (X - dx, Y - dy). Any pixel whose source
        // falls outside the 400 x 200 window must be yellow.
        const int SX = X - Shift.x(), SY = Y - Shift.y();
        const QRgb Expected =
            SX >= 0 && SX < 400 && SY >= 0 && SY < 200 ? Before.pixel(SX, SY) : qRgb(255, 255, 0);
        Same = Same && During.pixel(X, Y) == Expected;
      }
    EXPECT_TRUE(Same);
    // Dropping the drag puts the picture back.
    Map->SetCurrentTool(mtArrow);
    EXPECT_EQ(Picture(), Before);
    Map->SetCurrentTool(mtPan);
    Map->SetColor(clWhite);
  }
  EXPECT_EQ(Before.pixel(5, 5), Background);
}

// Whatever ends a drag early takes the frame or the shifted picture off the
// window, and the release after it does nothing.
TEST_F(ToolsTest, DragEndedEarlyLeavesNothingAndTheReleaseDoesNothing) {
  // Each entry ends a drag in a different way. The loop runs every entry with each of the three
  // drag tools.
  const struct {
    const char* Name;
    std::function<void(TLumara&)> End;
  } Ends[] = {
      {"tool change", [](TLumara& Map) { Map.SetCurrentTool(mtArrow); }},
      {"tool change to another drag tool",
       [](TLumara& Map) { Map.SetCurrentTool(Map.CurrentTool() == mtPan ? mtZoomIn : mtPan); }},
      {"repaint", [](TLumara& Map) { Map.Paint(); }},
      {"resize", [](TLumara& Map) { Map.SetBounds(0, 0, 420, 210); }},
      {"Escape", [](TLumara& Map) { Pointer::Key(Map, Qt::Key_Escape); }},
      {"second button",
       [](TLumara& Map) {
         // A right-button press during a left drag is one of the ways that ends the drag.
         Pointer::Press(Map, {5, 5}, {}, Qt::RightButton);
       }},
  };
  PaintSquare();
  const QImage Before = Picture();
  for (const TMapTool Tool : {mtZoomIn, mtZoomOut, mtPan})
    for (const auto& End : Ends) {
      SCOPED_TRACE(std::string(End.Name) + " with tool " + std::to_string(Tool));
      // The resize case enlarges the map, so each pass restores 400 x 200 and repaints before
      // pressing.
      Map->SetBounds(0, 0, 400, 200);
      Map->Paint();
      Map->SetCurrentTool(Tool);
      Pointer::Press(*Map, {100, 50});
      Pointer::Drag(*Map, {180, 90});
      EXPECT_NE(Picture(), Before);
      End.End(*Map);
      // Only the top-left 400 x 200 is compared, because after the resize case the canvas is 420 x
      // 210.
      EXPECT_EQ(Picture().copy(0, 0, 400, 200), Before);
      Pointer::Drag(*Map, {250, 150});
      Pointer::Release(*Map, {250, 150});
      EXPECT_EQ(Picture().copy(0, 0, 400, 200), Before);
      // The later drag and release must not apply the frame or the pan, so the view is still zoom
      // 1 at (0, 0).
      ExpectView(1, 0, 0);
    }
}

// A new view in the middle of a drag (wheel, keys, the program) ends it:
// the frame or the shifted picture goes, and the release does nothing more.
TEST_F(ToolsTest, NewViewDuringADragEndsIt) {
  // Each entry changes the view mid-drag. Zoom and CenterX give the view expected afterwards, from
  // that change alone.
  const struct {
    const char* Name;
    std::function<void(TLumara&)> Change;
    Extended Zoom, CenterX;
  } Changes[] = {
      {"wheel",
       [](TLumara& Map) {
         // A wheel step of 120 at the centre pixel doubles the zoom to 2 and keeps centre X at 0.
         Pointer::Wheel(Map, {200, 100}, 120);
       },
       2, 0},
      {"key", [](TLumara& Map) { Pointer::Key(Map, Qt::Key_Right); }, 1, 90},
      {"program", [](TLumara& Map) { Map.SetCenterX(90); }, 1, 90},
  };
  PaintSquare();
  const QImage Before = Picture();
  for (const TMapTool Tool : {mtZoomIn, mtPan})
    for (const auto& Change : Changes) {
      SCOPED_TRACE(std::string(Change.Name) + " with tool " + std::to_string(Tool));
      // The zoom, centre and picture are reset for each pass, since the previous change left a
      // different view.
      Map->SetZoom(1);
      Map->SetCenterX(0);
      Map->Paint();
      Map->SetCurrentTool(Tool);
      Pointer::Press(*Map, {100, 50});
      Pointer::Drag(*Map, {180, 90});
      Change.Change(*Map);
      EXPECT_EQ(Picture(), Before) << "the old picture until the repaint";
      Pointer::Drag(*Map, {250, 150});
      Pointer::Release(*Map, {250, 150});
      EXPECT_EQ(Picture(), Before);
      ExpectView(Change.Zoom, Change.CenterX, 0);
    }
}

TEST_F(ToolsTest, SidewaysWheelIsLeftToOthers) {
  // The angle delta (120, 0) is a purely horizontal wheel turn.
  QWheelEvent Event(QPointF(10, 10), Map->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(120, 0),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(Map, &Event);
  // The event is left unaccepted so Qt can pass it to a parent, and the view does not change.
  EXPECT_FALSE(Event.isAccepted());
  ExpectView(1, 0, 0);
}

// A drag started while a repaint is still pending (the user pans again at
// once after a pan) starts on the new picture, and the paint event that
// follows leaves it going.
TEST_F(ToolsTest, DragRightAfterAViewChangeGoesOn) {
  PaintSquare();
  // The window is shown so paint events really arrive through processEvents.
  Window->resize(400, 200);
  Window->show();
  QApplication::processEvents();
  Map->SetCurrentTool(mtPan);
  // The first pan moves the centre by -9 and leaves a repaint pending. The second press happens
  // before that repaint runs.
  Pointer::DragFromTo(*Map, {100, 100}, {110, 100});
  Pointer::Press(*Map, {110, 100});
  // Processing the pending paint here must not end the second drag.
  QApplication::processEvents();
  Pointer::Drag(*Map, {120, 100});
  Pointer::Release(*Map, {120, 100});
  // Two pans of 10 px at 0.9 degree per pixel give a centre X of -18.
  ExpectView(1, -18, 0);
}

// On a shown map the window system resizes the widget itself.
TEST_F(ToolsTest, ResizeOfAShownMapEndsTheDrag) {
  PaintSquare();
  Window->resize(500, 300);
  Window->show();
  QApplication::processEvents();
  for (const TMapTool Tool : {mtZoomIn, mtPan}) {
    const QImage Before = Picture();
    Map->SetCurrentTool(Tool);
    Pointer::Press(*Map, {100, 50});
    Pointer::Drag(*Map, {180, 90});
    // The widget is resized directly, as the window system would, rather than through SetBounds.
    Map->resize(Map->width() + 20, Map->height() + 10);
    // The canvas may have grown, so only the old area is compared.
    EXPECT_EQ(Picture().copy(Before.rect()), Before);
    Pointer::Drag(*Map, {250, 150});
    Pointer::Release(*Map, {250, 150});
    ExpectView(1, 0, 0);
    // This handles the paint events from the resize before the next tool's pass.
    QApplication::processEvents();
  }
}

// A paint event while the update bracket is open draws nothing: the drag goes on.
TEST_F(ToolsTest, PaintInsideAnUpdateBracketKeepsTheDrag) {
  PaintSquare();
  Map->SetCurrentTool(mtZoomIn);
  Pointer::Press(*Map, {100, 50});
  // Paint inside BeginUpdate / EndUpdate(false) must draw nothing and leave the drag running, so
  // the drag still ends at zoom 4.
  Map->BeginUpdate();
  Map->Paint();
  Map->EndUpdate(false);
  Pointer::Drag(*Map, {200, 100});
  Pointer::Release(*Map, {200, 100});
  ExpectView(4, -45, 22.5);
}

// Each handler logs what it sees, showing whether host events run before or after the tool acts.
TEST_F(ToolsTest, HostEventsRunAroundTheTools) {
  Map->SetCurrentTool(mtZoomIn);
  Map->SetOnMouseDown([&](TObject*, TMouseButton, TShiftState, int X, int Y) {
    Log.Add("down " + std::to_string(X) + "," + std::to_string(Y) + " zoom " +
            std::to_string(static_cast<double>(Map->Zoom())));
  });
  Map->SetOnMouseMove([&](TObject*, TShiftState Shift, int X, int) {
    Log.Add(std::string("move ") + ((Shift & ssLeft) ? "left " : "") + std::to_string(X));
  });
  Map->SetOnMouseUp([&](TObject*, TMouseButton, TShiftState, int, int) {
    Log.Add("up zoom " + std::to_string(static_cast<double>(Map->Zoom())));
  });
  Pointer::Hover(*Map, {20, 20});
  Pointer::DragFromTo(*Map, {100, 50}, {200, 100});
  // The down handler sees zoom 1, so OnMouseDown runs before the zoom tool acts. The up handler
  // sees zoom 4, so OnMouseUp runs after the zoom is applied. The hover reports no left button.
  EXPECT_THAT(Log.Take(), ElementsAre("move 20", "down 100,50 zoom 1.000000", "move left 200",
                                      "up zoom 4.000000"));
}

// A host handler may switch tools or raise in the middle of a drag; the map
// stays consistent.
TEST_F(ToolsTest, HostHandlersMayChangeTheToolOrRaise) {
  // The handler switches to pan during the press itself, so the drag acts as a pan.
  PaintSquare();
  const QImage Before = Picture();
  // The press acts with the tool the host's OnMouseDown chose.
  Map->SetOnMouseDown(
      [&](TObject*, TMouseButton, TShiftState, int, int) { Map->SetCurrentTool(mtPan); });
  Pointer::DragFromTo(*Map, {10, 10}, {19, 10});
  // A 9 px pan at 0.9 degree per pixel moves centre X to -8.1.
  ExpectView(1, -8.1L, 0);
  Map->SetCenterX(0);
  Map->SetOnMouseDown(nullptr);

  Map->SetCurrentTool(mtZoomIn);
  int Moves = 0;
  // On the second move the handler switches to the selector, which ends the zoom drag. The picture
  // is restored and the view is unchanged.
  Map->SetOnMouseMove([&](TObject*, TShiftState, int, int) {
    if (++Moves == 2) Map->SetCurrentTool(mtSelector);
  });
  Map->Paint();
  Pointer::Press(*Map, {100, 50});
  Pointer::Drag(*Map, {150, 80});
  Pointer::Drag(*Map, {190, 120});
  Pointer::Release(*Map, {190, 120});
  EXPECT_EQ(Picture(), Before);
  ExpectView(1, 0, 0);

  Map->SetCurrentTool(mtZoomIn);
  Map->SetOnMouseMove(
      [&](TObject*, TShiftState, int, int) { throw std::runtime_error("host failed"); });
  {
    // TExpectedErrors is expected to catch and count the error raised by the move handler, and the
    // test expects exactly one.
    TExpectedErrors Errors;
    Pointer::Press(*Map, {100, 50});
    Pointer::Drag(*Map, {200, 100});
    EXPECT_EQ(Errors.Count(), 1);
  }
  Map->SetOnMouseMove(nullptr);
  // Once the handler is removed, the same drag finishes normally: the earlier error did not end
  // it.
  Pointer::Drag(*Map, {200, 100});
  Pointer::Release(*Map, {200, 100});
  ExpectView(4, -45, 22.5);
}

// For every tool, a right-button press, move and release leaves the view alone. OnMouseDown is
// still called and reports mbRight.
TEST_F(ToolsTest, RightButtonTakesNoToolAction) {
  for (const TMapTool Tool : {mtSelector, mtZoomIn, mtZoomOut, mtPan}) {
    Map->SetCurrentTool(Tool);
    Map->SetOnMouseDown([&](TObject*, TMouseButton Button, TShiftState, int, int) {
      Log.Add(Button == mbRight ? "right" : "other");
    });
    Pointer::Press(*Map, {100, 50}, {}, Qt::RightButton);
    // The move has no button changing state but has the right button held.
    Pointer::Send(*Map, QEvent::MouseMove, {200, 100}, Qt::NoButton, Qt::RightButton);
    Pointer::Release(*Map, {200, 100}, Qt::RightButton);
    ExpectView(1, 0, 0);
  }
  EXPECT_THAT(Log.Take(), ElementsAre("right", "right", "right", "right"));
}

TEST_F(ToolsTest, MovesWithoutAButtonReachTheHost) {
  // Moves with no button down still reach OnMouseMove, with empty shift state.
  std::vector<std::string> Moves;
  Map->SetOnMouseMove([&](TObject*, TShiftState Shift, int X, int Y) {
    Moves.push_back(std::to_string(X) + "," + std::to_string(Y) + (Shift ? " held" : ""));
  });
  Pointer::Hover(*Map, {12, 34});
  Pointer::Hover(*Map, {56, 78});
  EXPECT_THAT(Moves, ElementsAre("12,34", "56,78"));
}

// Each tool maps to a TCursor value, and that value is reflected in the Qt cursor shape.
TEST_F(ToolsTest, CursorFollowsTheTool) {
  const struct {
    TMapTool Tool;
    TCursor Cursor;
    Qt::CursorShape Shape;
  } Cases[] = {{mtSelector, crDefault, Qt::ArrowCursor},
               {mtZoomIn, crHandPoint, Qt::PointingHandCursor},
               {mtZoomOut, crHandPoint, Qt::PointingHandCursor},
               {mtPan, crSizeAll, Qt::SizeAllCursor},
               {mtArrow, crDefault, Qt::ArrowCursor}};
  for (const auto& Case : Cases) {
    Map->SetCurrentTool(Case.Tool);
    EXPECT_EQ(Map->Cursor(), Case.Cursor);
    EXPECT_EQ(Map->cursor().shape(), Case.Shape);
  }
}

TEST_F(ToolsTest, ChangingToolAsksFirstAndMayBeRefused) {
  bool Allow = false;
  // The handler can veto by setting AllowSetTool. The log shows the tool being left.
  Map->SetOnChangingCurrentTool([&](TLumara*, TMapTool Leaving, bool& AllowSetTool) {
    Log.Add("changing from " + std::to_string(Leaving));
    AllowSetTool = Allow;
  });
  Map->SetOnChangeCurrentTool(
      [&](TLumara* Sender) { Log.Add("changed to " + std::to_string(Sender->CurrentTool())); });
  Map->SetCurrentTool(mtPan);
  // The refused change keeps mtArrow and its default cursor.
  EXPECT_EQ(Map->CurrentTool(), mtArrow);
  EXPECT_EQ(Map->Cursor(), crDefault);
  Allow = true;
  Map->SetCurrentTool(mtPan);
  Map->SetCurrentTool(mtPan); // no change, no events
  Map->SetCurrentTool(mtZoomIn);
  // Per the log, mtArrow is 0, mtPan is 4 and mtZoomIn is 2. The repeated SetCurrentTool(mtPan)
  // produced no entries.
  EXPECT_THAT(Log.Take(), ElementsAre("changing from 0", "changing from 0", "changed to 4",
                                      "changing from 4", "changed to 2"));

  // A refused change in the middle of a drag leaves the drag going.
  Allow = false;
  // With changes refused, the zoom-in drag started here survives the attempted switch to pan and
  // ends at zoom 4.
  Pointer::Press(*Map, {100, 50});
  Map->SetCurrentTool(mtPan);
  Pointer::Drag(*Map, {200, 100});
  Pointer::Release(*Map, {200, 100});
  EXPECT_EQ(Map->Zoom(), 4);
}

// Three layers each with an object under the same point.
class SelectorTest : public ToolsTest {
protected:
  // Layers are added in order, so the layer holding tag 2 is added last and its symbol is the top
  // object at the origin.
  SelectorTest() {
    for (int Index = 0; Index < 3; ++Index) {
      Objects.push_back(&AddSymbol(*Map->Layers()->Add("", ""), 0, 0));
      Objects.back()->SetTag(Index);
    }
    Map->SetCurrentTool(mtSelector);
    Map->Paint();
  }
  std::vector<int> SelectedTags() const {
    std::vector<int> Tags;
    for (const TCustomMapObject* Object : *Map->Selection()) Tags.push_back(Object->Tag());
    return Tags;
  }
  // Pixel (200, 100) is map point (0, 0), where all three symbols sit.
  static constexpr QPoint AtOrigin{200, 100};
  // A point with no object under it.
  static constexpr QPoint Nowhere{20, 20};
  std::vector<TCustomMapObject*> Objects;
};

// A plain click on the stack selects the top object, tag 2.
TEST_F(SelectorTest, ClicksSelectTheTopObjectAndShiftToggles) {
  Pointer::Click(*Map, AtOrigin);
  EXPECT_THAT(SelectedTags(), ElementsAre(2));
  Pointer::Click(*Map, AtOrigin);
  EXPECT_THAT(SelectedTags(), ElementsAre(2)) << "clicking it again keeps it";
  Pointer::Click(*Map, AtOrigin, Qt::ShiftModifier);
  EXPECT_TRUE(SelectedTags().empty()) << "Shift toggles it off";
  Pointer::Click(*Map, AtOrigin, Qt::ShiftModifier);
  EXPECT_THAT(SelectedTags(), ElementsAre(2));
  Pointer::Click(*Map, Nowhere, Qt::ShiftModifier);
  EXPECT_TRUE(SelectedTags().empty()) << "a click on nothing clears, Shift or not";
}

// Each Ctrl click at the same point goes one layer lower: tags 1, then 0, then back to 2 with the
// count at 0. A plain click resets the count to 0 and selects tag 2.
TEST_F(SelectorTest, CtrlClicksReachDownALayerAtATime) {
  const struct {
    Qt::KeyboardModifiers Modifiers;
    int Count;
    int Selected;
  } Clicks[] = {{Qt::ControlModifier, 1, 1}, {Qt::ControlModifier, 2, 0},
                {Qt::ControlModifier, 0, 2}, {Qt::ControlModifier, 1, 1},
                {Qt::NoModifier, 0, 2},      {Qt::ControlModifier, 1, 1}};
  for (const auto& Click : Clicks) {
    Pointer::Click(*Map, AtOrigin, Click.Modifiers);
    EXPECT_EQ(Map->CtrlClickCount(), Click.Count);
    EXPECT_THAT(SelectedTags(), ElementsAre(Click.Selected));
  }
}

// Selection is made on the press. The drag and release elsewhere change neither the selection nor
// the view.
TEST_F(SelectorTest, SelectionHappensOnThePressAlone) {
  Pointer::Press(*Map, AtOrigin);
  EXPECT_THAT(SelectedTags(), ElementsAre(2));
  Pointer::Drag(*Map, Nowhere);
  Pointer::Release(*Map, Nowhere);
  EXPECT_THAT(SelectedTags(), ElementsAre(2));
  ExpectView(1, 0, 0);
}

} // namespace

namespace {

// A sprite that moves while a pan shows the shifted picture must not put
// back the patch it saved before the shift: that patch belongs elsewhere now.
TEST_F(ToolsTest, ASpriteMovedDuringAPanLeavesTheShiftedPictureAlone) {
  // The sprite is placed on the square's layer.
  PaintSquare(); // red over pixels 178..222 around (200, 100)
  auto& Sprite =
      static_cast<TSprite&>(*Map->Layers()->GetLayer(0)->NewObject(&NewMapObject<TSprite>));
  TBitmap Glyph;
  Glyph.SetSize(4, 4);
  for (int Y = 0; Y < 4; ++Y)
    for (int X = 0; X < 4; ++X) Glyph.SetPixel(X, Y, clBlue);
  // Pixel (0, 3) is set to a different colour from the rest, as the glyph's transparent colour per
  // the comment.
  Glyph.SetPixel(0, 3, RGB(1, 2, 3)); // the glyph's transparent colour
  Sprite.SetGlyph(Glyph);
  // Map X 27 is 30 px right of the centre at 0.9 degree per pixel, which is pixel 230.
  Sprite.Move(27, 0); // over white, right of the square: pixel (230, 100)
  Map->SetCurrentTool(mtPan);
  Pointer::Press(*Map, {100, 100});
  // Panning by 40 px moves the square to pixels 218..262, so pixel 230 now shows red.
  Pointer::Drag(*Map, {140, 100}); // the square now shows over 218..262
  const QImage Shifted = Picture();
  // The alpha byte is masked off so only the RGB value is compared.
  ASSERT_EQ(Shifted.pixel(230, 100) & 0xFFFFFF, 0xFF0000u);
  // Moving the sprite away makes it restore its old place. That place must keep showing the
  // shifted red square, not the white patch saved before the pan.
  Sprite.Move(27, 60);
  EXPECT_EQ(Picture().pixel(230, 100), Shifted.pixel(230, 100))
      << "the sprite's old place shows the shifted square, not the patch saved before";
  // The drag is released so the test ends with no drag running.
  Pointer::Release(*Map, {140, 100});
}

} // namespace
