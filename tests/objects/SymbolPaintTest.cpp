// The picture of a layer of symbols against one drawn symbol by symbol
// through the canvas's plain text calls, each on a canvas of its own (so
// nothing a canvas remembers from one symbol reaches the next): fonts of
// several names, sizes, styles and colours, markers that overlap and that
// reach past the window's edges, selected symbols in both selection modes,
// and fonts changed between two paints of the same map.
#include "Canvas.h"
#include "MapFixture.h"

#include <array>
#include <random>

namespace {

// Fonts of these names; symbols share the text of a name, as the reader's do.
const TFont& Named(int Index) {
  static const std::array<TFont, 4> Fonts = [] {
    std::array<TFont, 4> Result;
    const char* const Names[] = {"DejaVu Sans", "DejaVu Serif", "Liberation Mono", "NoSuchFont"};
    for (std::size_t Name = 0; Name < Result.size(); ++Name) Result[Name].SetName(Names[Name]);
    return Result;
  }();
  return Fonts[static_cast<std::size_t>(Index) % Fonts.size()];
}

class SymbolPaintTest : public TMapTest, public ::testing::WithParamInterface<bool> {
protected:
  SymbolPaintTest() {
    Map->SetBounds(0, 0, 240, 160);
    Map->SetFastSelection(GetParam());
    Towns = Map->Layers()->Add("", "towns");
  }

  // Clusters, so that markers overlap, and positions near every edge, so
  // that some reach beyond it.
  void AddTowns(int Count) {
    std::mt19937 Random(11);
    std::uniform_real_distribution<double> Near(-4, 4);
    const std::pair<double, double> Places[] = {{0, 0},    {-100, 40}, {60, -30}, {-179, 0},
                                                {179, 10}, {0, 89},    {20, -89}, {-178, -88},
                                                {120, 60}, {-60, -50}};
    for (int Index = 0; Index < Count; ++Index) {
      const auto& [X, Y] = Places[Index % std::size(Places)];
      TSymbol& Town = AddSymbol(*Towns, X + Near(Random), Y + Near(Random));
      Town.SetShape(33 + Index * 7 % 220);
      // 24 styles, each shared underneath by five symbols, as the reader
      // shares equal clauses.
      TStyles Styles = Town.Styles();
      Restyle(Styles.Font, Index % 24);
      Town.SetStyles(Pool.Share(Styles));
    }
  }

  static void Restyle(TFont& Font, int Index) {
    Font.SetNameOf(Named(Index / 3)); // runs of one name in several sizes
    Font.SetSize(6 + Index % 5 * 3);
    Font.SetStyle(static_cast<TFontStyles>(Index % 3 == 0   ? fsBold
                                           : Index % 3 == 1 ? fsItalic
                                                            : 0));
    Font.SetColor(RGB(Index * 37 % 256, Index * 91 % 256, 255 - Index * 13 % 256));
  }

  TSymbol& Town(int Index) { return static_cast<TSymbol&>(*Towns->GetObjects(Index)); }

  // What the map must show: the background, each symbol whose position is
  // in view (over a patterned cell when selected in full-repaint mode),
  // then in fast-selection mode an exclusive-or box over each selected
  // symbol's cell.
  QImage Expected() {
    QImage Image(Map->Width(), Map->Height(), QImage::Format_RGB32);
    {
      TCanvas Background(&Image);
      Background.Brush().SetColor(Map->Color());
      Background.FillRect(Rect(0, 0, Image.width(), Image.height()));
    }
    const TViewTransform& View = Map->View();
    const TMapBounds Shown = View.ViewBounds();
    for (int Index = 0; Index < Towns->GetObjectCount(); ++Index) {
      const TSymbol& Symbol = Town(Index); // read only: the styles stay shared
      if (!Symbol.WithinRect(Shown.MinX, Shown.MinY, Shown.MaxX, Shown.MaxY)) continue;
      TCanvas Canvas(&Image);
      Canvas.SetBrush(Symbol.Brush());
      Canvas.SetFont(Symbol.Font());
      const std::string Text(1, static_cast<char>(Symbol.Shape() & 0xFF));
      const int W = Canvas.TextWidth(Text), H = Canvas.TextHeight(Text);
      const TPoint P = View.MapToScreen(Symbol.X(), Symbol.Y(), true);
      if (!Map->FastSelection() && Symbol.GetSelected()) {
        Canvas.Brush().SetBitmap(Map->SelectionPattern());
        Canvas.FillRect(Rect(P.x - W / 2, P.y - H / 2, P.x + W / 2, P.y + H / 2));
      }
      Canvas.Brush().SetStyle(bsClear);
      Canvas.TextOut(P.x - W / 2, P.y - H / 2, Text);
    }
    if (Map->FastSelection())
      for (TCustomMapObject* Object : *Map->Selection()) {
        const auto& Symbol = static_cast<const TSymbol&>(*Object);
        TCanvas Canvas(&Image);
        Canvas.SetPen(Symbol.Pen());
        Canvas.SetBrush(Symbol.Brush());
        Canvas.SetFont(Symbol.Font());
        Canvas.Brush().SetColor(clAqua);
        Canvas.Brush().SetStyle(bsSolid);
        Canvas.Pen().SetMode(pmXor);
        Canvas.Pen().SetColor(Symbol.Font().Color());
        const std::string Text(1, static_cast<char>(Symbol.Shape() & 0xFF));
        const int W = Canvas.TextWidth(Text), H = Canvas.TextHeight(Text);
        const TPoint P = View.MapToScreen(Symbol.X(), Symbol.Y(), true);
        Canvas.Rectangle(P.x - W / 2, P.y - H / 2, P.x + W / 2, P.y + H / 2);
      }
    return Image;
  }

  // The number of pixels where the map's picture differs from Expected.
  int DifferingPixels() {
    Map->Paint();
    const QImage Want = Expected();
    const QImage& Got = Map->MapBitmap()->Image();
    int Differing = 0;
    for (int Y = 0; Y < Want.height(); ++Y)
      for (int X = 0; X < Want.width(); ++X)
        Differing += (Got.pixel(X, Y) & 0xFFFFFF) != (Want.pixel(X, Y) & 0xFFFFFF);
    return Differing;
  }

  TMapLayer* Towns = nullptr;
  TStylePool Pool;
};

TEST_P(SymbolPaintTest, MixedMarkersArePaintedAsTheCanvasWritesThem) {
  AddTowns(120);
  for (int Index = 0; Index < 120; Index += 9) Map->Selection()->Add(&Town(Index), false);
  EXPECT_EQ(DifferingPixels(), 0);
  EXPECT_TRUE(Town(0).SharesStylesWith(Town(24))) << "painting a selected symbol keeps it sharing";
}

// Each change reaches the next paint of a map whose canvas has drawn every
// font before: a glyph remembered for the old font would show.
TEST_P(SymbolPaintTest, FontsChangedBetweenPaintsReachTheNextPaint) {
  AddTowns(120);
  for (int Index = 0; Index < 120; Index += 9) Map->Selection()->Add(&Town(Index), false);
  ASSERT_EQ(DifferingPixels(), 0);
  struct TChange {
    const char* Name;
    void (*Apply)(TFont&, int);
  };
  const TChange Changes[] = {
      {"size", [](TFont& Font, int Index) { Font.SetSize(Font.Size() + 1 + Index % 4); }},
      {"name", [](TFont& Font, int Index) { Font.SetNameOf(Named(Index + 1)); }},
      {"style", [](TFont& Font, int) { Font.SetStyle(Font.Style() ^ fsBold); }},
      {"colour", [](TFont& Font, int Index) { Font.SetColor(RGB(255 - Index, 0, Index)); }},
      {"all alike", [](TFont& Font, int) { Restyle(Font, 0); }},
  };
  for (const TChange& Change : Changes) {
    SCOPED_TRACE(Change.Name);
    // Every other symbol, so that changed and unchanged fonts alternate.
    for (int Index = 0; Index < 120; Index += 2) Change.Apply(Town(Index).Font(), Index);
    EXPECT_EQ(DifferingPixels(), 0);
  }
}

// The canvas's own font changed in place between two markers, as a host
// drawing on the map's canvas may do: the second marker has the new font.
TEST(SymbolGlyphs, CanvasFontChangedInPlaceBetweenMarkers) {
  QImage Image(64, 32, QImage::Format_RGB32);
  QImage Want(64, 32, QImage::Format_RGB32);
  TCanvas Canvas(&Image);
  Canvas.FillRect(Rect(0, 0, 64, 32));
  Canvas.Brush().SetStyle(bsClear);
  Canvas.Font().SetSize(8);
  Canvas.MarkerOut(2, 2, Canvas.MarkerGlyph('W'));
  Canvas.Font().SetSize(16);
  Canvas.Font().SetColor(clRed);
  const TCanvas::TMarkerGlyph Glyph = Canvas.MarkerGlyph('W');
  Canvas.MarkerOut(20, 2, Glyph);
  {
    TCanvas Small(&Want);
    Small.FillRect(Rect(0, 0, 64, 32));
    Small.Brush().SetStyle(bsClear);
    Small.Font().SetSize(8);
    Small.TextOut(2, 2, "W");
  }
  TCanvas Large(&Want);
  Large.Brush().SetStyle(bsClear);
  Large.Font().SetSize(16);
  Large.Font().SetColor(clRed);
  EXPECT_EQ(Glyph.Width, Large.TextWidth("W"));
  EXPECT_EQ(Glyph.Height, Large.TextHeight("W"));
  Large.TextOut(20, 2, "W");
  EXPECT_EQ(Canvas.Image(), Large.Image());
}

INSTANTIATE_TEST_SUITE_P(SelectionModes, SymbolPaintTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& Info) {
                           return Info.param ? std::string("FastSelection")
                                             : std::string("FullRepaint");
                         });

} // namespace
