/*
 * Tests for TSprite: a sprite on a map layer draws its glyph centred on its position straight onto
 * the map's canvas picture, and puts the patch beneath back when it moves, hides or is repainted
 * over. The fixture lazily adds one layer and creates sprites on it. PaintPattern fills the window
 * with a pattern that shows any misplaced pixel and snapshots it into Before. Differences then
 * compares the window with Before, with the expected glyph laid over it. Map coordinates meet
 * window pixels one to one, so each expected glyph corner is the pixel position minus half the
 * glyph's size.
 */
#include "Sprite.h"
#include "ImageList.h"
#include "MapFixture.h"

#include <QApplication>
#include <QImage>
#include <sstream>

namespace {

// The map is 360 x 180 pixels, one pixel per degree: the map point (X, Y)
// shows at the pixel (180 + X, 90 - Y).
Extended MapX(int PixelX) { return PixelX - 180; }
// Pixel rows grow downward while map Y grows upward, so pixel row 50 is map Y 40.
Extended MapY(int PixelY) { return 90 - PixelY; }

// Red comes from bits 0-7 of the TColor, green from 8-15 and blue from 16-23, so a glyph pixel can
// be compared with a QRgb read from the window.
QRgb RgbOf(TColor Color) { return qRgb(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF); }

// The colour the glyphs leave out: their bottom-left pixel has it.
constexpr TColor Clear = 0x030201;

// A glyph with a different colour at every pixel, and the transparent colour
// at its bottom-left pixel and in the middle of its top row.
void MakeGlyph(TBitmap& Glyph, int Width, int Height, int Hue = 0) {
  Glyph.SetSize(Width, Height);
  // Red is 200 + Hue, green 10*X and blue 10*Y, so pixels within one glyph differ, and Hue tells
  // the pictures of an image list apart: Hue 30 gives red 230.
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) Glyph.SetPixel(X, Y, RGB(200 + Hue, 10 * X, 10 * Y));
  Glyph.SetPixel(0, Height - 1, Clear);
  // For a 1 x 1 glyph this is the same pixel as the bottom-left one, so the whole glyph is
  // transparent and must change nothing.
  Glyph.SetPixel(Width / 2, 0, Clear);
}

class SpriteTest : public TMapTest {
protected:
  TMapLayer& Layer() {
    // The layer is made on first use and reused by every later AddSprite in the same test.
    if (!FLayer) FLayer = Map->Layers()->Add("sprites", "");
    return *FLayer;
  }

  // The reference is used only until Layer().DeleteObjects().
  TSprite& AddSprite() { return static_cast<TSprite&>(*Layer().NewObject(&NewMapObject<TSprite>)); }

  // The sprite draws on this canvas image, so tests read and seed the window's pixels here.
  QImage& Picture() { return Map->Canvas()->Image(); }

  // Gives the window a picture whose pixels all differ from their
  // neighbours, so that a patch put back one pixel off shows.
  void PaintPattern() {
    QImage& Shown = Picture();
    // Pixel (1, 0) gets (7, 3, 1) and its neighbour (2, 0) gets (14, 6, 2), so a patch put back
    // one pixel off leaves differences.
    for (int Y = 0; Y < Shown.height(); ++Y)
      for (int X = 0; X < Shown.width(); ++X)
        Shown.setPixel(X, Y, qRgb((X * 7 + Y) & 0xFF, (Y * 5 + X * 3) & 0xFF, (X ^ Y) & 0xFF));
    // Any test that repaints the map afterwards must copy Before again, as the repaint test does.
    Before = Shown.copy();
  }

  // Compares the window with the picture Before, expecting Glyph (less its
  // transparent pixels) with its top-left corner at Left, Top; describes the
  // first differences.
  std::string Differences(const TBitmap* Glyph = nullptr, int Left = 0, int Top = 0) {
    const QImage& Shown = Picture();
    std::ostringstream Found;
    int Count = 0;
    for (int Y = 0; Y < Shown.height(); ++Y)
      for (int X = 0; X < Shown.width(); ++X) {
        QRgb Expected = Before.pixel(X, Y);
        if (Glyph) {
          // The glyph is read relative to its top-left corner; clNone and the transparent colour
          // both leave the Before pixel expected.
          const TColor Pixel = Glyph->Pixel(X - Left, Y - Top);
          if (Pixel != clNone && Pixel != Glyph->TransparentColor()) Expected = RgbOf(Pixel);
        }
        // Every differing pixel is counted, but only the first three positions are listed, because
        // ++Count runs only when the pixel differs.
        if (Shown.pixel(X, Y) != Expected && ++Count <= 3) Found << "(" << X << ", " << Y << ") ";
      }
    if (Count > 0) Found << Count << " pixels differ";
    return Found.str();
  }

  QImage Before;

private:
  TMapLayer* FLayer = nullptr;
};

TEST_F(SpriteTest, ANewSpriteIsVisibleAtTheOriginWithoutMapOrImages) {
  // A bare sprite with no layer or map, to check the defaults.
  TSprite Sprite;
  EXPECT_TRUE(Sprite.Visible());
  EXPECT_EQ(Sprite.GetX(), 0);
  EXPECT_EQ(Sprite.GetY(), 0);
  EXPECT_EQ(Sprite.Map(), nullptr);
  EXPECT_EQ(Sprite.ImageList(), nullptr);
  EXPECT_EQ(Sprite.ImageIndex(), 0);
  EXPECT_TRUE(Sprite.Glyph().Empty());
  ASSERT_EQ(Sprite.Parts().Count(), 1);
  EXPECT_EQ(Sprite.Parts()[0].Points().Count(), 1);
  // With no map there is no pixel hit box.
  EXPECT_FALSE(Sprite.ContainsPoint(0, 0)) << "no pixels without a map";
  TBitmap Glyph;
  MakeGlyph(Glyph, 4, 4);
  Sprite.SetGlyph(Glyph);
  Sprite.Move(3, 4); // nothing to draw on, nothing fails
  EXPECT_EQ(Sprite.X(), 3);
  EXPECT_EQ(Sprite.Y(), 4);
}

struct TSizeCase {
  int Width, Height;
};

// Odd sides are where a patch taken one pixel short and stretched to fit
// would shift a column or row of the map at every move.
const TSizeCase Sizes[] = {{16, 16}, {15, 15}, {16, 15}, {15, 16}, {1, 1}, {2, 3}};

TEST_F(SpriteTest, AMovePutsTheOldPatchBackAndDrawsOnceAtTheNewPlace) {
  int Changes = 0;
  Map->Canvas()->SetOnChange([&] {
    ++Changes;
    Map->update();
  });
  for (const TSizeCase& Size : Sizes) {
    SCOPED_TRACE(std::to_string(Size.Width) + " x " + std::to_string(Size.Height));
    PaintPattern();
    TSprite& Sprite = AddSprite();
    TBitmap Glyph;
    MakeGlyph(Glyph, Size.Width, Size.Height);
    Sprite.SetGlyph(Glyph);
    Sprite.Move(MapX(100), MapY(50));
    // For 15 x 15 at pixel (100, 50), HalfW is 7, so the glyph spans columns 93 to 107.
    const int HalfW = Size.Width / 2, HalfH = Size.Height / 2;
    EXPECT_EQ(Differences(&Glyph, 100 - HalfW, 50 - HalfH), "");

    // Overlapping the old place, so a restore after the draw would show.
    Changes = 0;
    Sprite.Move(MapX(103), MapY(52));
    EXPECT_EQ(Changes, 2) << "the window changes twice: the old patch back, the glyph drawn";
    EXPECT_EQ(Differences(&Glyph, 103 - HalfW, 52 - HalfH), "");
    // Twenty overlapping moves, so a patch one pixel off at any step would add up to visible
    // differences.
    for (int Step = 0; Step < 20; ++Step) Sprite.Move(MapX(103 + Step), MapY(52 - Step));
    Sprite.SetVisible(false);
    EXPECT_EQ(Differences(), "") << "the window is back as it was";
    // A fresh sprite and a freshly painted pattern for the next size, so no patch from this size
    // carries over.
    Layer().DeleteObjects();
  }
}

TEST_F(SpriteTest, SpritesAtTheWindowsEdgeAreTakenAwayWhole) {
  PaintPattern();
  TSprite& Sprite = AddSprite();
  TBitmap Glyph;
  MakeGlyph(Glyph, 15, 16);
  Sprite.SetGlyph(Glyph);
  // Corners and near-edge points where part of the glyph falls outside the window.
  for (const auto& [X, Y] : {std::pair{0, 0}, {359, 179}, {3, 177}, {358, 1}}) {
    Sprite.Move(MapX(X), MapY(Y));
    // A 15 x 16 glyph has halves 7 and 8; at (0, 0) it spans pixels -7 to 7, so only its
    // lower-right part lands on the window.
    EXPECT_EQ(Differences(&Glyph, X - 7, Y - 8), "") << X << ", " << Y;
  }
  Sprite.SetVisible(false);
  EXPECT_EQ(Differences(), "");
}

TEST_F(SpriteTest, ASpriteOutsideTheViewIsNotDrawnAtTheEdge) {
  PaintPattern();
  TSprite& Sprite = AddSprite();
  TBitmap Glyph;
  MakeGlyph(Glyph, 16, 16);
  Sprite.SetGlyph(Glyph);
  Sprite.Move(MapX(100), MapY(50));
  // Map X -250 would be pixel -70, wholly left of the window.
  Sprite.Move(-250, 10); // far west of the view
  EXPECT_EQ(Differences(), "") << "the old place restored, nothing pinned to the left edge";
  Sprite.Move(10, 95); // above the view
  EXPECT_EQ(Differences(), "");
  Sprite.Move(MapX(20), MapY(30));
  // Map (20, 30) is pixel (200, 60); less half of 16 gives the corner at 192, 52.
  EXPECT_EQ(Differences(&Glyph, 12, 22), "");
}

TEST_F(SpriteTest, ARepaintTakesTheSpriteAwayAndNoOldPatchComesBack) {
  TSprite& Sprite = AddSprite();
  TBitmap Glyph;
  MakeGlyph(Glyph, 16, 16);
  Sprite.SetGlyph(Glyph);
  // Painted once before the pattern, so that the sprite's first draw saves patterned pixels.
  Map->Paint();
  PaintPattern();
  Sprite.Move(MapX(100), MapY(50));
  ASSERT_EQ(Differences(&Glyph, 92, 42), "");

  Map->SetColor(clYellow);
  Map->Paint();
  // Displayed lists what is on show, and the repaint leaves the sprite out.
  EXPECT_EQ(Map->Displayed()->Count(), 0) << "the repaint passes the sprite by";
  const QRgb Yellow = RgbOf(clYellow);
  EXPECT_EQ(Picture().pixel(100, 50), Yellow) << "painted over";
  // The repaint changed the window, so the snapshot is taken again.
  Before = Picture().copy();
  Sprite.Move(MapX(200), MapY(100));
  EXPECT_EQ(Differences(&Glyph, 192, 92), "") << "the patch saved before the repaint stays away";
  Sprite.SetVisible(false);
  EXPECT_EQ(Differences(), "");
}

// On a shown window: the glyph reaches the screen without a repaint of the
// map, and the map's own paint takes it away.
TEST_F(SpriteTest, MovesShowOnTheWindowWithoutARepaint) {
  TSprite& Sprite = AddSprite();
  TBitmap Glyph;
  MakeGlyph(Glyph, 7, 5);
  Sprite.SetGlyph(Glyph);
  int Paints = 0;
  Map->SetOnUpdate([&](TObject*) { ++Paints; });
  Window->show();
  QApplication::processEvents();
  // Showing the window causes exactly one paint of the map.
  ASSERT_EQ(Paints, 1);
  Before = Picture().copy();
  Sprite.Move(MapX(30), MapY(20));
  QApplication::processEvents();
  EXPECT_EQ(Paints, 1) << "no repaint of the map";
  // The 7 x 5 glyph at (30, 20) has its corner at (27, 18), so pixel (30, 19) is glyph (3, 1); row
  // 0's middle pixel is transparent.
  EXPECT_EQ(Map->grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(30, 19),
            RgbOf(Glyph.Pixel(3, 1)));
  Sprite.Move(MapX(40), MapY(20));
  QApplication::processEvents();
  // 40 - 3 = 37 and 20 - 2 = 18.
  EXPECT_EQ(Differences(&Glyph, 37, 18), "");
  Map->Invalidate();
  QApplication::processEvents();
  EXPECT_EQ(Paints, 2);
  EXPECT_EQ(Differences(), "") << "the map painted over the glyph";
  Sprite.SetVisible(false);
  EXPECT_EQ(Differences(), "") << "and no patch came back";
}

TEST_F(SpriteTest, TheHitBoxIsHalfTheGlyphAroundThePosition) {
  TSprite& Sprite = AddSprite();
  TBitmap Glyph;
  MakeGlyph(Glyph, 16, 16);
  Sprite.SetGlyph(Glyph);
  Sprite.Move(MapX(100), MapY(50));
  struct THit {
    int X, Y;
    bool Hit;
  };
  // A 16 x 16 glyph at (100, 50) has halves of 8, so pixels 92 to 108 hit, both ends included, and
  // 91 and 109 miss.
  for (const THit& Case : {THit{92, 42, true},
                           {108, 58, true},
                           {108, 42, true},
                           {100, 50, true},
                           {91, 50, false},
                           {109, 50, false},
                           {100, 41, false},
                           {100, 59, false}}) {
    SCOPED_TRACE(std::to_string(Case.X) + ", " + std::to_string(Case.Y));
    EXPECT_EQ(Sprite.ContainsPoint(MapX(Case.X), MapY(Case.Y)), Case.Hit);
  }
  // 15 x 9 gives halves 7 and 4: columns 93 to 107 and rows 46 to 54, so (107, 54) hits and (108,
  // 50) and (100, 55) miss.
  MakeGlyph(Glyph, 15, 9);
  Sprite.SetGlyph(Glyph);
  EXPECT_TRUE(Sprite.ContainsPoint(MapX(107), MapY(54)));
  EXPECT_FALSE(Sprite.ContainsPoint(MapX(108), MapY(50)));
  EXPECT_FALSE(Sprite.ContainsPoint(MapX(100), MapY(55)));
  Sprite.SetGlyph(TBitmap());
  EXPECT_TRUE(Sprite.ContainsPoint(MapX(100), MapY(50))) << "an empty glyph: its own pixel";
  EXPECT_FALSE(Sprite.ContainsPoint(MapX(101), MapY(50)));

  // Next to the right edge: points far beyond it are not on the sprite.
  Sprite.SetGlyph(Glyph);
  // At pixel 358 the box spans 351 to 365, past the 360-pixel width; 365 still hits while 400 and
  // a huge X do not.
  Sprite.Move(MapX(358), MapY(50));
  EXPECT_TRUE(Sprite.ContainsPoint(MapX(365), MapY(50)));
  EXPECT_FALSE(Sprite.ContainsPoint(MapX(400), MapY(50)));
  EXPECT_FALSE(Sprite.ContainsPoint(1e30L, MapY(50)));
}

TEST_F(SpriteTest, AnImageIndexTakesThatPictureOfTheListAndShowsTheSprite) {
  TImageList Images(16, 16);
  for (int Index = 0; Index < 5; ++Index) {
    TBitmap Picture;
    MakeGlyph(Picture, 16, 16, Index * 10);
    // Add returns each picture's index, counting from 0.
    EXPECT_EQ(Images.Add(Picture), Index);
  }
  PaintPattern();
  TSprite& Sprite = AddSprite();
  Sprite.Move(MapX(60), MapY(70));
  // Hidden first, so that the index alone must make the sprite visible again.
  Sprite.SetVisible(false);
  Sprite.SetImageList(&Images);
  EXPECT_TRUE(Sprite.Glyph().Empty()) << "the list alone gives no glyph";
  Sprite.SetImageIndex(3);
  EXPECT_TRUE(Sprite.Visible());
  EXPECT_EQ(Sprite.ImageIndex(), 3);
  EXPECT_EQ(Sprite.Glyph().Width(), 16);
  EXPECT_EQ(Sprite.Glyph().Height(), 16);
  TBitmap Third;
  MakeGlyph(Third, 16, 16, 30);
  // Pixel (120, 20), less 8 each way, gives the corner 52, 62.
  EXPECT_EQ(Differences(&Third, 52, 62), "");

  // Five pictures give indices 0 to 4; out-of-range values throw and keep index 3 and the drawn
  // glyph.
  EXPECT_THROW(Sprite.SetImageIndex(5), EListError);
  EXPECT_THROW(Sprite.SetImageIndex(-1), EListError);
  EXPECT_EQ(Sprite.ImageIndex(), 3);
  EXPECT_EQ(Differences(&Third, 52, 62), "") << "a wrong index changes nothing";

  Sprite.SetImageIndex(1);
  TBitmap Second;
  MakeGlyph(Second, 16, 16, 10);
  EXPECT_EQ(Differences(&Second, 52, 62), "");
}

TEST_F(SpriteTest, AnImageListCutsAndPadsItsPictures) {
  TImageList Images(4, 3);
  // One picture larger and one smaller than the list's 4 x 3.
  TBitmap Large(6, 6), Small(2, 2);
  Large.Canvas()->Brush().SetColor(clRed);
  Large.Canvas()->FillRect(Rect(0, 0, 6, 6));
  Small.Canvas()->Brush().SetColor(clBlue);
  Small.Canvas()->FillRect(Rect(0, 0, 2, 2));
  Images.Add(Large);
  Images.Add(Small);
  TBitmap Out;
  Out.SetTransparent(true);
  Images.GetBitmap(0, Out);
  EXPECT_EQ(Out.Width(), 4);
  EXPECT_EQ(Out.Height(), 3);
  // The 6 x 6 picture is cut to 4 x 3, and its bottom-right kept pixel stays red.
  EXPECT_EQ(Out.Pixel(3, 2), clRed);
  EXPECT_TRUE(Out.Transparent()) << "the receiving bitmap keeps its settings";
  Images.GetBitmap(1, Out);
  EXPECT_EQ(Out.Pixel(1, 1), clBlue);
  // The 2 x 2 picture keeps its blue and is padded with white.
  EXPECT_EQ(Out.Pixel(2, 2), clWhite);
  // Index 2 is past the two pictures, and Out keeps its last content.
  EXPECT_THROW(Images.GetBitmap(2, Out), EListError);
  EXPECT_EQ(Out.Pixel(1, 1), clBlue);
}

TEST_F(SpriteTest, AHiddenSpriteStaysHiddenWhateverChanges) {
  PaintPattern();
  TSprite& Sprite = AddSprite();
  TBitmap Glyph;
  MakeGlyph(Glyph, 9, 9);
  Sprite.SetVisible(false);
  Sprite.SetGlyph(Glyph);
  Sprite.SetX(MapX(40));
  Sprite.SetY(MapY(30));
  // While hidden, setting the glyph and position, moving, signalling a glyph change and drawing
  // must all leave the window as it was.
  Sprite.Move(MapX(50), MapY(40));
  Sprite.GlyphChanged();
  Sprite.Draw();
  EXPECT_EQ(Differences(), "") << "only the position changed";
  EXPECT_EQ(Sprite.X(), MapX(50));
  Sprite.SetVisible(true);
  // 9 x 9 has halves of 4: pixel (100, 50) gives the corner 46, 36.
  EXPECT_EQ(Differences(&Glyph, 46, 36), "");
  Sprite.Show();
  Sprite.Draw();
  EXPECT_EQ(Differences(&Glyph, 46, 36), "");
  Sprite.SetVisible(false);
  // A second Show and Draw while already shown must not save glyph pixels as the patch.
  EXPECT_EQ(Differences(), "") << "showing again did not save the glyph as background";
}

TEST_F(SpriteTest, ASpriteShowsOnlyWhereItsLayerDraws) {
  PaintPattern();
  TSprite& Sprite = AddSprite();
  TBitmap Glyph;
  MakeGlyph(Glyph, 8, 8);
  Sprite.SetGlyph(Glyph);
  Sprite.Move(MapX(40), MapY(30));
  Layer().SetVisible(false);
  Sprite.Move(MapX(50), MapY(40));
  EXPECT_EQ(Differences(nullptr), "") << "taken away and hidden with its layer";
  Layer().SetVisible(true);
  // The test expects this minimum zoom to keep the layer from drawing at the current zoom.
  Layer().SetMinZoom(2);
  Sprite.Move(MapX(60), MapY(40));
  EXPECT_EQ(Differences(nullptr), "") << "outside the layer's zoom range";
  Layer().SetMinZoom(0);
  // The same position as before, so a move that does not change the position must still draw once
  // the layer draws again.
  Sprite.Move(MapX(60), MapY(40));
  // Pixel (120, 50), less 4 each way for 8 x 8, gives the corner 116, 46.
  EXPECT_EQ(Differences(&Glyph, 56, 36), "");
}

TEST_F(SpriteTest, TheBoundsFollowThePosition) {
  TSprite& Sprite = AddSprite();
  Sprite.Move(30, -20);
  const TMapBounds Bounds = Sprite.GetBounds();
  EXPECT_EQ(Bounds.MinX, 30);
  EXPECT_EQ(Bounds.MaxX, 30);
  EXPECT_EQ(Bounds.MinY, -20);
  EXPECT_EQ(Bounds.MaxY, -20);
  Sprite.SetX(-5);
  EXPECT_EQ(Sprite.GetBounds().MinX, -5);
  EXPECT_EQ(Sprite.GetBounds().MaxX, -5);
  Sprite.SetY(7);
  EXPECT_EQ(Sprite.GetBounds().MinY, 7);
  EXPECT_EQ(Sprite.GetBounds().MaxY, 7);
  // A single point zooms to centre the view on that point.
  Map->ZoomToObjects({&Sprite});
  EXPECT_EQ(Map->CenterX(), -5);
  EXPECT_EQ(Map->CenterY(), 7);

  // Clearing the parts drops the position; the read gives the origin and restores the one part.
  Sprite.Parts().Clear();
  EXPECT_EQ(Sprite.GetX(), 0) << "a position is made again when read";
  EXPECT_EQ(Sprite.Parts().Count(), 1);
}

TEST_F(SpriteTest, OnlyThePositionAnswersRectangleQuestions) {
  TSprite& Sprite = AddSprite();
  Sprite.Move(10, 20);
  // WithinRect includes the rectangle's edges, so the position on the corner counts.
  EXPECT_TRUE(Sprite.WithinRect(10, 20, 30, 40)) << "on the corner";
  EXPECT_TRUE(Sprite.WithinRect(0, 0, 10, 20));
  EXPECT_FALSE(Sprite.WithinRect(10.5L, 0, 30, 40));
  // A point has no area, so the intersection and containment questions are false even for a
  // rectangle around it, while Within itself is true.
  EXPECT_FALSE(Sprite.IntersectsRect(0, 0, 30, 40));
  EXPECT_FALSE(Sprite.ContainsRect(9, 19, 11, 21));
  EXPECT_FALSE(Sprite.Intersects(Sprite));
  EXPECT_FALSE(Sprite.Contains(Sprite));
  EXPECT_TRUE(Sprite.Within(Sprite));
}

} // namespace
