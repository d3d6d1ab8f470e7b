// The style clauses: what the reader keeps of PEN, BRUSH and SYMBOL beyond
// the colours, for drawing the styles as written.
#include "MifReader.h"

#include "Errors.h"
#include "ExpectedErrors.h"
#include "MapFixture.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace {

// Each call builds a fresh TMifReader over the caller's layer and reads the text under the name
// "styles.mif". The error test below expects every message to begin with that name and the line
// number.
void ReadText(TMapLayer& Layer, std::string_view Mif) {
  TMifReader(Layer).ReadText(Mif, std::nullopt, "styles.mif");
}

// Each case pairs one object's lines with the style clauses that follow it. It also holds a check
// that runs on the single object the reader produces.
TEST(MifStyleClauses, TheReaderKeepsWhatTheClausesWrite) {
  struct TCase {
    const char* Name;
    const char* Object;
    const char* Clauses;
    std::function<void(const TCustomMapObject&)> Check;
  };
  const TCase Cases[] = {
      {"pen", "Pline 2\n0 0\n1 1\n", "Pen (25,14,255)\n",
       [](const TCustomMapObject& O) {
         // Pen (25,14,255) keeps 25 as MifWidth and 14 as MifPattern, and the colour 255 reads as
         // clBlue. The drawing Width stays 1, so the MIF values are kept beside the plain pen
         // rather than folded into it.
         EXPECT_EQ(O.Pen().MifWidth(), 25);
         EXPECT_EQ(O.Pen().MifPattern(), 14);
         EXPECT_EQ(O.Pen().Color(), clBlue);
         EXPECT_EQ(O.Pen().Width(), 1) << "the plain pen is unchanged";
       }},
      {"brush_on_a_background", "Region 1\n3\n0 0\n1 0\n0 1\n", "Brush (5,255,65280)\n",
       [](const TCustomMapObject& O) {
         EXPECT_EQ(O.Brush().MifPattern(), 5);
         EXPECT_EQ(O.Brush().Color(), clBlue);
         // The third Brush value is the background colour. When it is absent, MifBackColor is
         // clNone; when it is 0, MifBackColor is clBlack. Zero is therefore a real colour here,
         // not "no background".
         EXPECT_EQ(O.Brush().MifBackColor(), clLime);
         EXPECT_EQ(O.Brush().Style(), bsSolid) << "the plain brush is unchanged";
       }},
      {"brush_on_nothing", "Region 1\n3\n0 0\n1 0\n0 1\n", "Brush (5,255)\n",
       [](const TCustomMapObject& O) { EXPECT_EQ(O.Brush().MifBackColor(), clNone); }},
      {"black_background_is_a_background", "Region 1\n3\n0 0\n1 0\n0 1\n", "Brush (5,255,0)\n",
       [](const TCustomMapObject& O) { EXPECT_EQ(O.Brush().MifBackColor(), clBlack); }},
      {"classic_symbol", "Point 1 1\n", "Symbol (41,16711680,18)\n",
       [](const TCustomMapObject& O) {
         // Shape is reached through a cast to TSymbol, which holds because a Point line is read.
         EXPECT_EQ(static_cast<const TSymbol&>(O).Shape(), 41);
         // A Symbol clause with three values gives the classic form, and its colour and size go to
         // the object's Font.
         EXPECT_EQ(O.Font().MifSymbolForm(), msfClassic);
         EXPECT_EQ(O.Font().Color(), clRed);
         EXPECT_EQ(O.Font().Size(), 18);
       }},
      {"font_symbol", "Point 1 1\n", "Symbol (65,0,12,\"DejaVu Sans\",273,45.5)\n",
       [](const TCustomMapObject& O) {
         // Six values with a quoted name give the font form. The name is stored without its
         // quotes, and the fifth and sixth values become MifSymbolStyle and MifRotation.
         EXPECT_EQ(O.Font().MifSymbolForm(), msfFont);
         EXPECT_EQ(O.Font().Name(), "DejaVu Sans");
         EXPECT_EQ(O.Font().MifSymbolStyle(), 273);
         EXPECT_EQ(O.Font().MifRotation(), 45.5);
       }},
      {"a_later_classic_symbol_drops_style_and_rotation", "Point 1 1\n",
       "Symbol (65,0,12,\"DejaVu Sans\",1,90)\nSymbol (34,0,12)\n",
       [](const TCustomMapObject& O) {
         // A second Symbol clause on the same object replaces the first. Going back to the classic
         // form resets style and rotation to 0 instead of keeping the font symbol's 1 and 90.
         EXPECT_EQ(O.Font().MifSymbolForm(), msfClassic);
         EXPECT_EQ(O.Font().MifSymbolStyle(), 0);
         EXPECT_EQ(O.Font().MifRotation(), 0);
       }},
      {"custom_symbol", "Point 1 1\n", "Symbol (\"pin.bmp\",255,18,0)\n",
       [](const TCustomMapObject& O) { EXPECT_EQ(O.Font().MifSymbolForm(), msfCustom); }},
      {"no_clauses", "Pline 2\n0 0\n1 1\n", "",
       [](const TCustomMapObject& O) {
         // With no clauses at all, both patterns stay 0 and the symbol form is msfNone.
         EXPECT_EQ(O.Pen().MifPattern(), 0);
         EXPECT_EQ(O.Brush().MifPattern(), 0);
         EXPECT_EQ(O.Font().MifSymbolForm(), msfNone);
       }},
  };
  // SCOPED_TRACE tags any failure with the case name. A new layer per case keeps objects from one
  // case out of the next.
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TMapLayer Layer;
    // The clauses follow the object text directly, so each clause line belongs to that object.
    ReadText(Layer, std::string(Case.Object) + Case.Clauses);
    // ASSERT ends this case before GetObjects(0) is dereferenced when the reader made no object.
    ASSERT_EQ(Layer.GetObjectCount(), 1);
    Case.Check(*Layer.GetObjects(0));
  }
}

TEST(MifStyleClauses, ClauseValuesThatAreNotNumbersNameTheLine) {
  const struct {
    const char* Clause;
    const char* Text;
  } Cases[] = {
      {"Pen (x,2,0)", "\"x\" is not a valid integer in PEN"},
      {"Pen (1,dash,0)", "\"dash\" is not a valid integer in PEN"},
      {"Brush (2,0,white)", "\"white\" is not a valid integer in BRUSH"},
      {"Symbol (65,0,12,\"Arial\",bold,0)", "\"bold\" is not a valid integer in SYMBOL"},
      {"Symbol (65,0,12,\"Arial\",0,north)", "\"north\" is not a valid number in SYMBOL"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Clause);
    TMapLayer Layer;
    EXPECT_EQ(MessageOf<EConvertError>(
                  [&] { ReadText(Layer, std::string("Point 0 0\n") + Case.Clause + "\n"); }),
              std::string("styles.mif:2: ") + Case.Text);
  }
}

} // namespace
