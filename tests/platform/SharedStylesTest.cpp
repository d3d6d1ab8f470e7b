// Styles shared underneath: holders with equal styles share one block until
// one of them changes its own, and a block handed out for writing stays with
// its holder.
#include "Graphics.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct TStyleChange {
  const char* Name;
  std::function<void(TStyles&)> Apply;
};

// One change to every member a caller can set.
std::vector<TStyleChange> EveryMember() {
  static int Pattern; // only its address is used
  const auto* Bitmap = reinterpret_cast<const TBitmap*>(&Pattern);
  return {
      {"pen colour", [](TStyles& S) { S.Pen.SetColor(clRed); }},
      {"pen width", [](TStyles& S) { S.Pen.SetWidth(2); }},
      {"pen style", [](TStyles& S) { S.Pen.SetStyle(psDash); }},
      {"pen mode", [](TStyles& S) { S.Pen.SetMode(pmXor); }},
      {"pen written width", [](TStyles& S) { S.Pen.SetMifWidth(4); }},
      {"pen written pattern", [](TStyles& S) { S.Pen.SetMifPattern(3); }},
      {"brush colour", [](TStyles& S) { S.Brush.SetColor(clBlue); }},
      {"brush style", [](TStyles& S) { S.Brush.SetStyle(bsCross); }},
      {"brush bitmap", [Bitmap](TStyles& S) { S.Brush.SetBitmap(Bitmap); }},
      {"brush written pattern", [](TStyles& S) { S.Brush.SetMifPattern(9); }},
      {"brush background", [](TStyles& S) { S.Brush.SetMifBackColor(clBlack); }},
      {"font name", [](TStyles& S) { S.Font.SetName("Mono"); }},
      {"font size", [](TStyles& S) { S.Font.SetSize(20); }},
      {"font colour", [](TStyles& S) { S.Font.SetColor(clGreen); }},
      {"font style", [](TStyles& S) { S.Font.SetStyle(fsBold); }},
      {"font symbol form", [](TStyles& S) { S.Font.SetMifSymbolForm(msfFont); }},
      {"font symbol style", [](TStyles& S) { S.Font.SetMifSymbolStyle(16); }},
      {"font rotation", [](TStyles& S) { S.Font.SetMifRotation(12.5); }},
  };
}

// The pool hands out one block for equal styles (equal font names made
// apart, a rotation of 0 and -0) and another for styles that differ in any
// one member.
TEST(StylePool, EqualStylesShareOneBlockAndOthersDoNot) {
  TStylePool Pool;
  TStyles Base;
  Base.Font.SetName("Serif");
  const TSharedStyles First = Pool.Share(Base);
  TStyles Equal;
  Equal.Font.SetName(std::string("Ser") + "if");
  Equal.Font.SetMifRotation(-0.0);
  EXPECT_TRUE(Pool.Share(Equal).SharedWith(First));
  for (const TStyleChange& Change : EveryMember()) {
    SCOPED_TRACE(Change.Name);
    TStyles Changed = Base;
    Change.Apply(Changed);
    const TSharedStyles Block = Pool.Share(Changed);
    EXPECT_FALSE(Block.SharedWith(First));
    EXPECT_EQ(Block.Get(), Changed);
    EXPECT_TRUE(Pool.Share(Changed).SharedWith(Block)) << "asked again";
    EXPECT_TRUE(Pool.Share(Base).SharedWith(First)) << "the first is still there";
  }
}

// More distinct styles than the pool keeps: every block still reads what it
// was made of.
TEST(StylePool, AFullPoolStartsAfreshWithoutChangingBlocksHandedOut) {
  TStylePool Pool;
  std::vector<TSharedStyles> Kept;
  for (int Size = 1; Size <= 10000; ++Size) {
    TStyles Styles;
    Styles.Font.SetSize(Size);
    Kept.push_back(Pool.Share(Styles));
  }
  for (int Size = 1; Size <= 10000; ++Size)
    ASSERT_EQ(Kept[static_cast<std::size_t>(Size - 1)].Get().Font.Size(), Size);
}

// A holder writes only its own values, however it came by its block, and a
// reference to a block handed out for writing stays its holder's.
TEST(SharedStyles, WritingOneHolderLeavesTheOthers) {
  TStyles Red;
  Red.Pen.SetColor(clRed);
  const struct {
    const char* Name;
    std::function<void(TSharedStyles& Holder, const TSharedStyles& Other)> Apply;
    bool StillShared; // Holder and Other read one block afterwards
  } Cases[] = {
      {"equal pen set", [](TSharedStyles& H, const TSharedStyles&) { H.SetPen(H.Get().Pen); },
       true},
      {"pen set", [](TSharedStyles& H, const TSharedStyles&) { H.SetPen(TPen()); }, false},
      {"brush set",
       [](TSharedStyles& H, const TSharedStyles&) {
         TBrush Brush;
         Brush.SetStyle(bsClear);
         H.SetBrush(Brush);
       },
       false},
      {"font set",
       [](TSharedStyles& H, const TSharedStyles&) {
         TFont Font;
         Font.SetSize(3);
         H.SetFont(Font);
       },
       false},
      {"written through its own block",
       [](TSharedStyles& H, const TSharedStyles&) { H.Own().Font.SetSize(30); }, false},
      {"own block taken, then the other's styles assigned, then written",
       [](TSharedStyles& H, const TSharedStyles& O) {
         TPen& Pen = H.Own().Pen;
         H = O;
         Pen.SetWidth(7);
       },
       false},
      {"own block taken, then a copy of the other's styles moved in, then written",
       [](TSharedStyles& H, const TSharedStyles& O) {
         TPen& Pen = H.Own().Pen;
         H = TSharedStyles(O);
         Pen.SetWidth(7);
       },
       false},
      {"own block copied, then written",
       [](TSharedStyles& H, const TSharedStyles&) {
         TPen& Pen = H.Own().Pen;
         const TSharedStyles Copy = H;
         TSharedStyles Assigned;
         Assigned = H;
         Pen.SetWidth(9);
         EXPECT_EQ(Copy.Get().Pen.Width(), 1) << "the copy";
         EXPECT_EQ(Assigned.Get().Pen.Width(), 1) << "the assigned one";
         EXPECT_FALSE(Copy.SharedWith(H));
         EXPECT_FALSE(Assigned.SharedWith(H));
       },
       false},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TSharedStyles Made(Red);
    TSharedStyles Holder = Made;
    const TSharedStyles Other = Made;
    Case.Apply(Holder, Other);
    EXPECT_EQ(Other.Get(), Red);
    EXPECT_EQ(Made.Get(), Red);
    EXPECT_EQ(Holder.SharedWith(Other), Case.StillShared);
    EXPECT_EQ(Holder.Get() == Red, Case.StillShared);
  }
}

// A holder without a block reads the default styles; its own block starts
// from them.
TEST(SharedStyles, WithoutABlockTheDefaultsAreRead) {
  TSharedStyles Holder;
  EXPECT_EQ(Holder.Get(), TStyles());
  EXPECT_TRUE(Holder.SharedWith(TSharedStyles()));
  Holder.Own().Brush.SetColor(clNavy);
  TStyles Expected;
  Expected.Brush.SetColor(clNavy);
  EXPECT_EQ(Holder.Get(), Expected);
  EXPECT_EQ(TSharedStyles().Get(), TStyles()) << "the defaults are not changed";
}

} // namespace
