// Markers drawn on a canvas nobody watches are drawn together, later and in
// another order of rows; the picture must be the one that drawing each at
// once gives, whatever else is drawn or read in between.
#include "Bitmap.h"
#include "Canvas.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

constexpr int Width = 240;
constexpr int Height = 160;

// Two bitmaps drawn on by the same script: the first canvas queues its
// markers, the second, watched by a handler, draws each at once.
struct TTwoCanvases {
  TBitmap Queued{Width, Height};
  TBitmap AtOnce{Width, Height};
  int Changes = 0;

  TTwoCanvases() {
    AtOnce.Canvas()->SetOnChange([this] { ++Changes; });
    for (TBitmap* Bitmap : {&Queued, &AtOnce})
      for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X)
          Bitmap->SetPixel(X, Y, RGB(X * 37 + Y * 11, X * 5 ^ Y * 29, (X + Y) * 13 + 7));
  }

  template <class TDraw>
  void Both(TDraw&& Draw) {
    Draw(*Queued.Canvas());
    Draw(*AtOnce.Canvas());
  }
};

struct TMarkerScript {
  std::mt19937 Random{20261213};
  std::uniform_int_distribution<int> Byte{31, 255};

  int Below(int Count) { return static_cast<int>(Random() % static_cast<unsigned>(Count)); }

  // Several fonts, sizes (some glyphs wider than a word of ink), styles and
  // colours; crowded round a few places, some across or beyond the edges.
  void SetMarkerFont(TCanvas& Canvas, unsigned Choice) {
    const char* const Names[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", "NoSuchFont"};
    const int Sizes[] = {6, 8, 11, 14, 20, 30};
    Canvas.Font().SetName(Names[Choice % 4]);
    Canvas.Font().SetSize(Sizes[Choice / 4 % 6]);
    Canvas.Font().SetStyle(static_cast<TFontStyles>(Choice / 24 % 4));
    Canvas.Font().SetColor(static_cast<TColor>(Choice * 2654435761u & 0xFFFFFF));
  }
  std::pair<int, int> Place() {
    if (Below(2) == 0) return {60 + Below(12) * 10 - Below(5), 80 - Below(9) + Below(9)};
    return {Below(Width + 80) - 40, Below(Height + 80) - 40};
  }
};

void ExpectSamePictures(TTwoCanvases& Canvases, const char* When) {
  const QImage& Queued = Canvases.Queued.Image();
  const QImage& AtOnce = Canvases.AtOnce.Image();
  int Different = 0;
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X)
      Different += (Queued.pixel(X, Y) & 0xFFFFFF) != (AtOnce.pixel(X, Y) & 0xFFFFFF);
  EXPECT_EQ(Different, 0) << When;
}

TEST(CanvasMarkers, MarkersDrawnTogetherLeaveThePictureOfMarkersDrawnOneByOne) {
  TTwoCanvases Canvases;
  TMarkerScript Script;
  // Long runs of markers only, then markers among other drawing and reads.
  for (int Step = 0; Step < 6000; ++Step) {
    const unsigned Font = static_cast<unsigned>(Script.Below(96));
    const auto [X, Y] = Script.Place();
    const char Marker = static_cast<char>(Script.Byte(Script.Random));
    const int Other = Step < 3000 ? 100 : Script.Below(100);
    Canvases.Both([&](TCanvas& Canvas) {
      Script.SetMarkerFont(Canvas, Font);
      Canvas.Brush().SetStyle(Font % 7 == 0 ? bsCross : bsClear);
      if (Other < 4) {
        Canvas.Brush().SetStyle(bsSolid);
        Canvas.Brush().SetColor(static_cast<TColor>(Font * 40503u & 0xFFFFFF));
        Canvas.FillRect(Rect(X, Y, X + 15, Y + 9));
      } else if (Other < 8) {
        Canvas.Pen().SetMode(pmXor);
        Canvas.Pen().SetColor(clAqua);
        Canvas.Rectangle(X, Y, X + 12, Y + 12);
        Canvas.Pen().SetMode(pmCopy);
      } else if (Other < 11) {
        Canvas.Brush().SetStyle(bsSolid); // a marker with its cell behind it
        Canvas.TextOut(X, Y, std::string(1, Marker));
      } else if (Other < 13) {
        Canvas.TextOut(X, Y, "ab");
      } else {
        Canvas.TextOut(X, Y, std::string(1, Marker));
      }
    });
    EXPECT_EQ(Canvases.Queued.Canvas()->PenPos(), Canvases.AtOnce.Canvas()->PenPos());
    if (Other >= 13 && Other < 16) {
      const auto [PX, PY] = Script.Place();
      ASSERT_EQ(Canvases.Queued.Canvas()->Pixel(PX, PY), Canvases.AtOnce.Canvas()->Pixel(PX, PY))
          << "step " << Step;
    }
    if (Step == 2999) ExpectSamePictures(Canvases, "after the markers alone");
  }
  ExpectSamePictures(Canvases, "after markers among other drawing");
  EXPECT_GT(Canvases.Changes, 6000) << "the watched canvas drew every marker at once";
}

// More markers than are held back at a time, crowded on a few rows, and a
// bitmap resized and copied while markers wait: each sees them drawn.
TEST(CanvasMarkers, QueuedMarkersReachEveryReaderOfThePicture) {
  TTwoCanvases Canvases;
  TMarkerScript Script;
  const auto Crowd = [&](int Count) {
    for (int Index = 0; Index < Count; ++Index) {
      const unsigned Font = static_cast<unsigned>(Script.Below(24));
      const int X = Script.Below(Width + 20) - 10;
      const int Y = 40 + Script.Below(30);
      const char Marker = static_cast<char>(Script.Byte(Script.Random));
      Canvases.Both([&](TCanvas& Canvas) {
        Script.SetMarkerFont(Canvas, Font);
        Canvas.Brush().SetStyle(bsClear);
        Canvas.TextOut(X, Y, std::string(1, Marker));
      });
    }
  };
  Crowd(300'000);
  ExpectSamePictures(Canvases, "after more markers than are held back");

  Crowd(500);
  TBitmap Copies[2];
  Copies[0].Assign(Canvases.Queued);
  Copies[1].Assign(Canvases.AtOnce);
  EXPECT_EQ(Copies[0].Image(), Copies[1].Image()) << "a copy taken while markers wait";

  Crowd(500);
  Canvases.Queued.SetSize(Width - 7, Height + 5);
  Canvases.AtOnce.SetSize(Width - 7, Height + 5);
  EXPECT_EQ(Canvases.Queued.Image(), Canvases.AtOnce.Image()) << "resized while markers wait";

  Crowd(500);
  TBitmap FromQueued(Width, Height), FromAtOnce(Width, Height);
  FromQueued.Canvas()->Draw(0, 0, Canvases.Queued);
  FromAtOnce.Canvas()->Draw(0, 0, Canvases.AtOnce);
  EXPECT_EQ(FromQueued.Image(), FromAtOnce.Image())
      << "drawn onto another bitmap while markers wait";
}

} // namespace
