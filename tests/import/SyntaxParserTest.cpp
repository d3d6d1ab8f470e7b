/*
 * Tests the tokenizer TSyntaxParser and its TSyntaxItem values: how Read splits one line into
 * items with offsets, a line number and a kind, and how an item's kind is derived from its value
 * and from the parser's settings at the time it is asked. Pack removes white space and comments,
 * and Write joins what is left. ReadFromStrings and ReadFromFile number lines from zero and report
 * progress through the procedures recorded by TRecordingProgress. Table cases run through
 * value-parameterized suites that use small set-up functions and helpers, which turn the parser's
 * items into comparable vectors. The last group checks that SplitPlain, whenever it answers,
 * agrees with Read.
 */
#include "SyntaxParser.h"

#include "Errors.h"
#include "Recorders.h"

#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// Readable kinds and items in failure messages. gtest finds these by
// argument-dependent lookup, so they live beside the library's types.
void PrintTo(TSyntaxItemKind Kind, std::ostream* Out) {
  // The names are in enum order and indexed by the kind's value. The static_asserts below pin
  // sikWhiteSpace to 0 through sikString to 7, which keeps this table aligned.
  static const char* const Names[] = {"sikWhiteSpace",   "sikDelimiter",  "sikComment",
                                      "sikReservedWord", "sikIdentifier", "sikSymbol",
                                      "sikNumber",       "sikString"};
  // A value past sikString prints as a number instead of indexing beyond the eight names.
  if (Kind <= sikString)
    *Out << Names[Kind];
  else
    *Out << "TSyntaxItemKind(" << static_cast<int>(Kind) << ")";
}

// An item prints as its value, offset, line and kind, so a failing comparison shows every field.
void PrintTo(const TSyntaxItem& Item, std::ostream* Out) {
  *Out << "{" << testing::PrintToString(Item.Value()) << " offset " << Item.Offset() << " line "
       << Item.Line() << " " << testing::PrintToString(Item.Kind()) << "}";
}

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// One token as the tests compare it.
struct TTok {
  // Only Value, Offset and Kind are compared. Line numbers are checked separately through Lines().
  std::string Value;
  int Offset = 0;
  TSyntaxItemKind Kind = sikWhiteSpace;
  // The defaulted equality compares all three fields, which lets ElementsAre and EXPECT_EQ work on
  // vectors of TTok.
  friend bool operator==(const TTok&, const TTok&) = default;
  friend void PrintTo(const TTok& Tok, std::ostream* Out) {
    *Out << "{" << testing::PrintToString(Tok.Value) << " @" << Tok.Offset << " "
         << testing::PrintToString(Tok.Kind) << "}";
  }
};

// Walks the parser's items in index order and copies the three compared fields of each.
std::vector<TTok> Tokens(const TSyntaxParser& Parser) {
  std::vector<TTok> Result;
  for (const TSyntaxItem& Item : Parser)
    Result.push_back({Item.Value(), Item.Offset(), Item.Kind()});
  return Result;
}

// Gives each item's line in index order, for the tests that check line numbering.
std::vector<int> Lines(const TSyntaxParser& Parser) {
  std::vector<int> Result;
  for (const TSyntaxItem& Item : Parser) Result.push_back(Item.Line());
  return Result;
}

// Gives only the values, for tests where offsets and kinds do not matter.
std::vector<std::string> Values(const TSyntaxParser& Parser) {
  std::vector<std::string> Result;
  for (const TSyntaxItem& Item : Parser) Result.push_back(Item.Value());
  return Result;
}

// Set-ups of the tokenizer for the tables.
using TSetup = void (*)(TSyntaxParser&);

// Leaves every default in place: quote '"', comment flag "'", no skipped characters or kinds, and
// the default delimiters.
void Defaults(TSyntaxParser&) {}
void SkipComments(TSyntaxParser& Parser) { Parser.SetSkipKinds({sikComment}); }
void SkipSpaces(TSyntaxParser& Parser) { Parser.SetSkipChars({' '}); }
// A two-character flag is never split off as a comment by Read, which yields "/" and "/"
// separately. Kind, however, treats "//" as a comment prefix.
void TwoCharComment(TSyntaxParser& Parser) { Parser.SetCommentsFlag("//"); }
// With an empty flag, Kind calls every value a comment unless it is white space or a single
// delimiter, as the empty-flag cases show.
void NoComment(TSyntaxParser& Parser) { Parser.SetCommentsFlag(""); }
// Adds a byte above 0x7F to the delimiters, showing that the set covers all 256 byte values.
void NbspDelimiter(TSyntaxParser& Parser) {
  Parser.SetDelimiters(TSyntaxParser::DefaultDelimiters() + TByteCharSet{'\xA0'});
}
// 'x' is skipped but is not a delimiter, so Read never splits at it and "axb" stays one item.
void SkipLetterX(TSyntaxParser& Parser) { Parser.SetSkipChars({'x'}); }
// As the MIF/MID reader sets it up for its clause lines.
void MifClauses(TSyntaxParser& Parser) {
  // Removing '+', '-' and '.' from the delimiters keeps signed decimals such as "-12.5" and
  // "+3e-2" in one item. By default "-1.5" splits into four items.
  Parser.SetDelimiters(TSyntaxParser::DefaultDelimiters() - TByteCharSet{'+', '-', '.'});
  // Items made of skipped characters are not stored, so "( , )" gives no items at all.
  Parser.SetSkipChars({' ', '(', ')', ','});
}
void MifClausesReservedPen(TSyntaxParser& Parser) {
  MifClauses(Parser);
  // The reserved words are matched without regard to letter case, so "pen" becomes
  // sikReservedWord.
  Parser.ReservedWords().Add("Pen");
}
void Reserved(TSyntaxParser& Parser) {
  // The list includes words that begin with a quote or the comment flag, a delimiter and a number.
  // These show which kind rules outrank the reserved-word rule.
  for (const char* Word : {"PEN", "42", "\"Q", ";", "'rem", "1e3"})
    Parser.ReservedWords().Add(Word);
}
void QuoteNotDelimiter(TSyntaxParser& Parser) {
  // Once the quote is not a delimiter, a lone '"' is classed as a string rather than as white
  // space.
  Parser.SetDelimiters(TSyntaxParser::DefaultDelimiters().Exclude('"'));
}
// Even an empty reserved word leaves an empty value classed as white space.
void ReservedEmpty(TSyntaxParser& Parser) { Parser.ReservedWords().Add(""); }

// ---------------------------------------------------------------------------
// Types and defaults

static_assert(std::is_same_v<std::underlying_type_t<TSyntaxItemKind>, std::uint8_t>);
// The PrintTo name table and the bit test in IsASetOfKinds both depend on this numbering.
static_assert(sikWhiteSpace == 0 && sikDelimiter == 1 && sikComment == 2 && sikReservedWord == 3 &&
              sikIdentifier == 4 && sikSymbol == 5 && sikNumber == 6 && sikString == 7);
// Eight kinds fit in one byte, with one bit per kind.
static_assert(sizeof(TSyntaxItemKinds) == 1);
static_assert(std::is_same_v<TDelimiters, TSetOfChar>);

TEST(SyntaxItemKinds, IsASetOfKinds) {
  TSyntaxItemKinds Kinds;
  EXPECT_TRUE(Kinds.Empty());
  Kinds.Include(sikComment).Include(sikString);
  EXPECT_TRUE(Kinds.Contains(sikComment));
  EXPECT_TRUE(Kinds.Contains(sikString));
  EXPECT_FALSE(Kinds.Contains(sikWhiteSpace));
  // sikComment is 2 and sikString is 7, so the bits are 4 | 128 = 132.
  EXPECT_EQ(Kinds.Bits(), (1 << 2) | (1 << 7));
  EXPECT_EQ(Kinds, (TSyntaxItemKinds{sikString, sikComment}));
  Kinds.Exclude(sikComment);
  EXPECT_EQ(Kinds, TSyntaxItemKinds{sikString});
  const TSyntaxItemKinds A{sikWhiteSpace, sikNumber}, B{sikNumber, sikString};
  // '+' is union, '-' is difference and '*' is intersection, for kind sets and byte sets alike.
  EXPECT_EQ(A + B, (TSyntaxItemKinds{sikWhiteSpace, sikNumber, sikString}));
  EXPECT_EQ(A - B, TSyntaxItemKinds{sikWhiteSpace});
  EXPECT_EQ(A * B, TSyntaxItemKinds{sikNumber});
}

TEST(ByteCharSet, HoldsAll256Bytes) {
  TByteCharSet Set;
  EXPECT_TRUE(Set.Empty());
  // The four bytes sit at both ends of the signed and unsigned ranges of char, so a set indexed by
  // char must still hold each of them.
  Set.Include('\0').Include('\x7F').Include('\x80').Include('\xFF');
  EXPECT_EQ(Set.Count(), 4);
  for (const char C : {'\0', '\x7F', '\x80', '\xFF'}) EXPECT_TRUE(Set.Contains(C)) << int(C);
  EXPECT_FALSE(Set.Contains('\xFE'));
  Set.Exclude('\xFF');
  EXPECT_FALSE(Set.Contains('\xFF'));
  // Range includes both ends: 0 to 0xFF gives 256 bytes, and 'a' to 'z' gives 26.
  EXPECT_EQ(TByteCharSet::Range('\0', '\xFF').Count(), 256);
  EXPECT_EQ(TByteCharSet::Range('a', 'z').Count(), 26);
  // Of reads the string_view with its explicit length of 3, so the embedded NUL counts as a
  // member.
  EXPECT_EQ(TByteCharSet::Of(std::string_view("ab\0", 3)), (TByteCharSet{'\0', 'b', 'a'}));
  const TByteCharSet A{'a', 'b'}, B{'b', 'c'};
  EXPECT_EQ(A + B, (TByteCharSet{'a', 'b', 'c'}));
  EXPECT_EQ(A - B, TByteCharSet{'a'});
  EXPECT_EQ(A * B, TByteCharSet{'b'});
}

TEST(SyntaxParser, StartsWithTheDefaults) {
  const TSyntaxParser Parser;
  EXPECT_EQ(Parser.Count(), 0);
  EXPECT_EQ(Parser.Quote(), '"');
  EXPECT_EQ(Parser.CommentsFlag(), "'");
  EXPECT_EQ(Parser.ReservedWords().Count(), 0);
  EXPECT_TRUE(Parser.SkipKinds().Empty());
  EXPECT_TRUE(Parser.SkipChars().Empty());
  // This is the full default delimiter set. The loop checks all 256 bytes, so both a missing
  // delimiter and an extra one fail.
  const std::string Expected = "\t\n\r \"'()*+,-./:;=";
  for (int Byte = 0; Byte < 256; ++Byte) {
    const char C = static_cast<char>(Byte);
    EXPECT_EQ(Parser.Delimiters().Contains(C), Expected.find(C) != std::string::npos) << Byte;
  }
  EXPECT_EQ(Parser.Delimiters(), TSyntaxParser::DefaultDelimiters());
}

TEST(SyntaxParser, SettersStoreTheValues) {
  TSyntaxParser Parser;
  Parser.SetQuote('\'');
  Parser.SetCommentsFlag("--");
  Parser.SetDelimiters({';'});
  Parser.SetSkipChars({';'});
  Parser.SetSkipKinds({sikComment});
  EXPECT_EQ(Parser.Quote(), '\'');
  EXPECT_EQ(Parser.CommentsFlag(), "--");
  EXPECT_EQ(Parser.Delimiters(), TDelimiters{';'});
  EXPECT_EQ(Parser.SkipChars(), TSetOfChar{';'});
  EXPECT_EQ(Parser.SkipKinds(), TSyntaxItemKinds{sikComment});
}

TEST(SyntaxParser, SetReservedWordsCopiesIntoTheOwnedList) {
  TSyntaxParser Parser;
  // The address of the owned list is taken before SetReservedWords, to show that the setter fills
  // that same list rather than replacing it.
  const TStringList* Owned = &Parser.ReservedWords();
  TStringList Words{"PEN", "BRUSH"};
  Parser.SetReservedWords(Words);
  // Adding to the source list after the call does not reach the parser, so the words were copied.
  Words.Add("SYMBOL");
  EXPECT_EQ(&Parser.ReservedWords(), Owned);
  ASSERT_EQ(Parser.ReservedWords().Count(), 2);
  EXPECT_EQ(Parser.ReservedWords()[0], "PEN");
  EXPECT_EQ(Parser.ReservedWords()[1], "BRUSH");
}

// ---------------------------------------------------------------------------
// Add and the item

TEST(SyntaxParser, AddAppendsAnItemAndStoresATabAsASpace) {
  TSyntaxParser Parser;
  // Add takes the value, the offset and the line, and returns a reference to the appended item.
  TSyntaxItem& First = Parser.Add("abc", 3, 9);
  // A value that is exactly one tab is stored as a single space, while "\t\t" stays as written.
  TSyntaxItem& Tab = Parser.Add("\t", 6, 9);
  TSyntaxItem& Tabs = Parser.Add("\t\t", 7, 9);
  ASSERT_EQ(Parser.Count(), 3);
  EXPECT_EQ(&Parser[0], &First);
  EXPECT_EQ(First.Value(), "abc");
  EXPECT_EQ(First.Offset(), 3);
  EXPECT_EQ(First.Line(), 9);
  EXPECT_EQ(First.Length(), 3);
  // Each item points back to the parser that made it, and Index gives its position in that parser.
  EXPECT_EQ(First.SyntaxParser(), &Parser);
  EXPECT_EQ(Tab.Value(), " ");
  EXPECT_EQ(Tab.Index(), 1);
  EXPECT_EQ(Tabs.Value(), "\t\t") << "only a single tab becomes a space";
}

TEST(SyntaxItem, SettersOnlyStore) {
  TSyntaxParser Parser;
  TSyntaxItem& Item = Parser.Add("x", 0, 0);
  // SetValue, unlike Add, stores a tab as written. The offset accepts a negative value, and Length
  // follows the stored value, giving 1.
  Item.SetValue("\t");
  Item.SetOffset(-4);
  Item.SetLine(12);
  EXPECT_EQ(Item.Value(), "\t");
  EXPECT_EQ(Item.Offset(), -4);
  EXPECT_EQ(Item.Line(), 12);
  EXPECT_EQ(Item.Length(), 1);
}

TEST(SyntaxItem, EqualIgnoresLetterCase) {
  TSyntaxParser Parser;
  const TSyntaxItem& Item = Parser.Add("Pen", 0, 0);
  EXPECT_TRUE(Item.Equal("PEN"));
  EXPECT_TRUE(Item.Equal("pen"));
  EXPECT_FALSE(Item.Equal("Pens"));
  EXPECT_FALSE(Item.Equal(""));
  // The upper- and lower-case UTF-8 forms of the same letter compare equal, so Equal folds case
  // beyond ASCII.
  EXPECT_TRUE(Parser.Add("\xC3\x84rger", 0, 0).Equal("\xC3\xA4RGER")) << "UTF-8 letters too";
}

// An item without a parser classifies with the default settings. Parser's flag "x" has no effect
// on it, so "'x" is a comment and "x1" is an identifier.
TEST(SyntaxItem, WithoutATokenizerUsesTheDefaultSettings) {
  const TSyntaxItem Item(nullptr);
  EXPECT_EQ(Item.SyntaxParser(), nullptr);
  EXPECT_EQ(Item.Kind(), sikWhiteSpace);
  TSyntaxParser Parser;
  Parser.SetCommentsFlag("x");
  TSyntaxItem Orphan(nullptr);
  Orphan.SetValue("x1");
  EXPECT_EQ(Orphan.Kind(), sikIdentifier);
  Orphan.SetValue("'x");
  EXPECT_EQ(Orphan.Kind(), sikComment);
}

// The item class given to the constructor makes the items.
class TTaggedItem : public TSyntaxItem {
public:
  using TSyntaxItem::TSyntaxItem;
  // The loop below reads Tag through a dynamic_cast, which proves that the factory built each
  // item.
  int Tag = 42;
};

TEST(SyntaxParser, MakesItemsOfTheItemClassGiven) {
  // MakeSyntaxItem<TTaggedItem> is the factory the parser uses for every item it creates. Reading
  // "a b" creates three items: a, the space, and b.
  TSyntaxParser Parser(&MakeSyntaxItem<TTaggedItem>);
  Parser.Read("a b", 0, false, true);
  ASSERT_EQ(Parser.Count(), 3);
  for (const TSyntaxItem& Item : Parser) {
    const auto* Tagged = dynamic_cast<const TTaggedItem*>(&Item);
    ASSERT_NE(Tagged, nullptr);
    EXPECT_EQ(Tagged->Tag, 42);
  }
}

// ---------------------------------------------------------------------------
// Read

struct TReadCase {
  // Name doubles as the generated test name.
  const char* Name;
  TSetup Setup;
  std::string Text;
  // Raw is passed straight to Read. It turns off string and comment recognition, so quotes and the
  // flag come out as single-character delimiters.
  bool Raw;
  std::vector<TTok> Expected;
};

void PrintTo(const TReadCase& Case, std::ostream* Out) { *Out << Case.Name; }

class SyntaxParserRead : public testing::TestWithParam<TReadCase> {};

// The table shows Read's rules. Each delimiter becomes its own one-character item. A quote starts
// a string that runs to the closing quote or to the end of the line. The comment flag takes the
// rest of the line. Skipped characters leave no item, except inside a string. A lone quote is a
// plain delimiter.
TEST_P(SyntaxParserRead, SplitsTheLine) {
  const TReadCase& Case = GetParam();
  TSyntaxParser Parser;
  Case.Setup(Parser);
  Parser.Read(Case.Text, 7, Case.Raw, true);
  EXPECT_EQ(Tokens(Parser), Case.Expected) << "line " << testing::PrintToString(Case.Text);
  for (const TSyntaxItem& Item : Parser) EXPECT_EQ(Item.Line(), 7);
}

// clang-format off
const TReadCase ReadCases[] = {
    {"SampleLine", Defaults, "a=b; 'x", false,
     {{"a", 0, sikIdentifier}, {"=", 1, sikWhiteSpace}, {"b", 2, sikIdentifier},
      {";", 3, sikWhiteSpace}, {" ", 4, sikWhiteSpace}, {"'x", 5, sikComment}}},
    {"SampleLineCommentsSkipped", SkipComments, "a=b; 'x = y", false,
     {{"a", 0, sikIdentifier}, {"=", 1, sikWhiteSpace}, {"b", 2, sikIdentifier},
      {";", 3, sikWhiteSpace}, {" ", 4, sikWhiteSpace}}},
    {"UnterminatedString", Defaults, "x \"a,b", false,
     {{"x", 0, sikIdentifier}, {" ", 1, sikWhiteSpace}, {"\"a,b", 2, sikString}}},
    {"TwoQuotesInARow", Defaults, "\"ab\"\"cd\"", false,
     {{"\"ab\"", 0, sikString}, {"\"cd\"", 4, sikString}}},
    {"EmptyString", Defaults, "\"\"", false, {{"\"\"", 0, sikString}}},
    {"LoneQuoteIsADelimiter", Defaults, "\"", false, {{"\"", 0, sikWhiteSpace}}},
    {"QuoteRightAfterAWord", Defaults, "ab\"cd\"ef", false,
     {{"ab", 0, sikIdentifier}, {"\"cd\"", 2, sikString}, {"ef", 6, sikIdentifier}}},
    {"CommentMarkerInString", Defaults, "\"it's\" x", false,
     {{"\"it's\"", 0, sikString}, {" ", 6, sikWhiteSpace}, {"x", 7, sikIdentifier}}},
    {"SkippedDelimiterInString", SkipSpaces, "\"a b\" c", false,
     {{"\"a b\"", 0, sikString}, {"c", 6, sikIdentifier}}},
    {"CommentAfterString", Defaults, "\"x\"'c", false,
     {{"\"x\"", 0, sikString}, {"'c", 3, sikComment}}},
    {"WholeLineComment", Defaults, "'all \"of\" it", false, {{"'all \"of\" it", 0, sikComment}}},
    {"RawQuotedWord", Defaults, "\"word\"", true,
     {{"\"", 0, sikWhiteSpace}, {"word", 1, sikIdentifier}, {"\"", 5, sikWhiteSpace}}},
    {"RawCommentMarker", Defaults, "a'b", true,
     {{"a", 0, sikIdentifier}, {"'", 1, sikWhiteSpace}, {"b", 2, sikIdentifier}}},
    {"TabStoredAsSpace", Defaults, "a\tb", false,
     {{"a", 0, sikIdentifier}, {" ", 1, sikWhiteSpace}, {"b", 2, sikIdentifier}}},
    {"CarriageReturnAndLineFeed", Defaults, "a\r\n", false,
     {{"a", 0, sikIdentifier}, {"\r", 1, sikWhiteSpace}, {"\n", 2, sikWhiteSpace}}},
    {"ConsecutiveDelimiters", Defaults, "a,,b", false,
     {{"a", 0, sikIdentifier}, {",", 1, sikWhiteSpace}, {",", 2, sikWhiteSpace},
      {"b", 3, sikIdentifier}}},
    {"TokenAtTheEnd", Defaults, "abc def", false,
     {{"abc", 0, sikIdentifier}, {" ", 3, sikWhiteSpace}, {"def", 4, sikIdentifier}}},
    {"SignAndPointSplitByDefault", Defaults, "-1.5", false,
     {{"-", 0, sikWhiteSpace}, {"1", 1, sikNumber}, {".", 2, sikWhiteSpace},
      {"5", 3, sikNumber}}},
    {"EmptyLine", Defaults, "", false, {}},
    {"MifOnlySkippedDelimiters", MifClauses, "( , )", false, {}},
    {"MifPen", MifClauses, "PEN (1,2,0)", false,
     {{"PEN", 0, sikIdentifier}, {"1", 5, sikNumber}, {"2", 7, sikNumber}, {"0", 9, sikNumber}}},
    {"MifPenReserved", MifClausesReservedPen, "pen (1,2,0)", false,
     {{"pen", 0, sikReservedWord}, {"1", 5, sikNumber}, {"2", 7, sikNumber},
      {"0", 9, sikNumber}}},
    {"MifPoint", MifClauses, "Point -12.5 +3e-2", false,
     {{"Point", 0, sikIdentifier}, {"-12.5", 6, sikNumber}, {"+3e-2", 12, sikNumber}}},
    {"MifFontWithString", MifClauses, "Font (\"Arial\",0,9,0)", false,
     {{"Font", 0, sikIdentifier}, {"\"Arial\"", 6, sikString}, {"0", 14, sikNumber},
      {"9", 16, sikNumber}, {"0", 18, sikNumber}}},
    {"TwoCharCommentsFlagNeverSplits", TwoCharComment, "a //b", false,
     {{"a", 0, sikIdentifier}, {" ", 1, sikWhiteSpace}, {"/", 2, sikWhiteSpace},
      {"/", 3, sikWhiteSpace}, {"b", 4, sikIdentifier}}},
    {"TwoCharCommentsFlagApostrophe", TwoCharComment, "a'b", false,
     {{"a", 0, sikIdentifier}, {"'", 1, sikWhiteSpace}, {"b", 2, sikIdentifier}}},
    {"EmptyCommentsFlag", NoComment, "a 'b", false,
     {{"a", 0, sikComment}, {" ", 1, sikWhiteSpace}, {"'", 2, sikWhiteSpace},
      {"b", 3, sikComment}}},
    {"NonAsciiBytes", Defaults, "\xC4\xD6=1", false,
     {{"\xC4\xD6", 0, sikIdentifier}, {"=", 2, sikWhiteSpace}, {"1", 3, sikNumber}}},
    {"NonAsciiDelimiter", NbspDelimiter, "a\xA0" "b", false,
     {{"a", 0, sikIdentifier}, {"\xA0", 1, sikWhiteSpace}, {"b", 2, sikIdentifier}}},
    {"SkipCharThatIsNoDelimiter", SkipLetterX, "axb", false, {{"axb", 0, sikIdentifier}}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, SyntaxParserRead, testing::ValuesIn(ReadCases),
                         [](const testing::TestParamInfo<TReadCase>& Info) {
                           // gtest needs each name to be unique and made of identifier characters
                           // only.
                           return Info.param.Name;
                         });

TEST(SyntaxParser, ReadAppendsWithoutClearFirstAndForgetsAnOpenString) {
  TSyntaxParser Parser;
  // An open string at the end of a line stays open: "\"ab" is a string item.
  Parser.Read("\"ab", 0, false, true);
  Parser.Read("cd\"", 1, false, false);
  EXPECT_THAT(Tokens(Parser), ElementsAre(TTok{"\"ab", 0, sikString}, TTok{"cd", 0, sikIdentifier},
                                          TTok{"\"", 2, sikWhiteSpace}));
  EXPECT_THAT(Lines(Parser), ElementsAre(0, 1, 1));
  // ClearFirst true removes the earlier items before "z" is read.
  Parser.Read("z", 2, false, true);
  EXPECT_THAT(Tokens(Parser), ElementsAre(TTok{"z", 0, sikIdentifier}));
}

TEST(SyntaxParser, ReadCanReadTheTextOfItsOwnItem) {
  TSyntaxParser Parser;
  Parser.Add("a longer line that does not fit in a short string", 0, 0);
  // The text is the value of item 0, which ClearFirst removes. The expected 21 items (11 words and
  // 10 spaces) show that the whole line is still read.
  Parser.Read(Parser[0].Value(), 1, false, true);
  EXPECT_EQ(Parser.Count(), 21);
  EXPECT_EQ(Parser.Text(), "a longer line that does not fit in a short string");
}

TEST(SyntaxParser, ReadHonoursOnlyCommentsInSkipKinds) {
  TSyntaxParser Parser;
  // Read acts only on sikComment in the skip kinds. White space, identifiers, strings and numbers
  // listed there are all still stored.
  Parser.SetSkipKinds({sikWhiteSpace, sikIdentifier, sikString, sikNumber});
  Parser.Read("a \"s\" 1", 0, false, true);
  EXPECT_THAT(Values(Parser), ElementsAre("a", " ", "\"s\"", " ", "1"));
}

// ---------------------------------------------------------------------------
// GetKind

struct TKindCase {
  const char* Name;
  TSetup Setup;
  std::string Value;
  TSyntaxItemKind Expected;
};

void PrintTo(const TKindCase& Case, std::ostream* Out) { *Out << Case.Name; }

class SyntaxItemKind : public testing::TestWithParam<TKindCase> {};

// The table shows the order of Kind's rules. An empty value, a space or a single delimiter is
// white space. A leading quote gives a string, and a leading comment flag gives a comment. Next
// come reserved words, ignoring case, then numbers that convert whole with a decimal point.
// Anything else is an identifier. For example, "\"Q" stays a string even though it is reserved,
// while "42.0" is a number because "42" matches only as text.
TEST_P(SyntaxItemKind, ClassifiesTheValue) {
  const TKindCase& Case = GetParam();
  TSyntaxParser Parser;
  Case.Setup(Parser);
  // The item is added empty, so the value set next is the only one it ever has.
  TSyntaxItem& Item = Parser.Add("", 0, 0);
  Item.SetValue(Case.Value); // not through Add, which would turn a tab into a space
  EXPECT_EQ(Item.Kind(), Case.Expected) << "value " << testing::PrintToString(Case.Value);
}

// clang-format off
const TKindCase KindCases[] = {
    // Numbers, by the point-decimal conversion.
    {"Integer", Defaults, "12", sikNumber},
    {"Negative", Defaults, "-12", sikNumber},
    {"SignedExponent", Defaults, "+1.5e-3", sikNumber},
    {"UpperExponent", Defaults, "1E6", sikNumber},
    {"LeadingPoint", Defaults, ".5", sikNumber},
    {"Decimal", Defaults, "-12.25", sikNumber},
    {"ExponentWithoutDigits", Defaults, "1e", sikIdentifier},
    {"ExponentOnly", Defaults, "e5", sikIdentifier},
    {"CommaDecimal", Defaults, "1,5", sikIdentifier},
    {"Hexadecimal", Defaults, "0x1F", sikIdentifier},
    {"Infinity", Defaults, "inf", sikIdentifier},
    {"NotANumber", Defaults, "nan", sikIdentifier},
    {"DigitsThenLetters", Defaults, "12abc", sikIdentifier},
    {"SignOnly", Defaults, "+-", sikIdentifier},
    // Identifiers.
    {"Word", Defaults, "abc", sikIdentifier},
    {"Underscored", Defaults, "_x1", sikIdentifier},
    {"NonAscii", Defaults, "\xE9t\xE9", sikIdentifier},
    {"TwoSpaces", Defaults, "  ", sikIdentifier},
    // White space: a space, or one delimiter character.
    {"Space", Defaults, " ", sikWhiteSpace},
    {"Semicolon", Defaults, ";", sikWhiteSpace},
    {"Tab", Defaults, "\t", sikWhiteSpace},
    {"LineFeed", Defaults, "\n", sikWhiteSpace},
    {"QuoteAlone", Defaults, "\"", sikWhiteSpace},
    {"ApostropheAlone", Defaults, "'", sikWhiteSpace},
    {"TwoDelimiters", Defaults, ";;", sikIdentifier},
    {"NonDelimiterChar", Defaults, "a", sikIdentifier},
    // Comments and strings.
    {"Comment", Defaults, "'rem", sikComment},
    {"TwoApostrophes", Defaults, "''", sikComment},
    {"String", Defaults, "\"str\"", sikString},
    {"QuotedNumber", Defaults, "\"12\"", sikString},
    {"QuoteAloneNotDelimiter", QuoteNotDelimiter, "\"", sikString},
    // Reserved words.
    {"ReservedWord", Reserved, "PEN", sikReservedWord},
    {"ReservedWordLowerCase", Reserved, "pen", sikReservedWord},
    {"ReservedWordMixedCase", Reserved, "Pen", sikReservedWord},
    {"LongerThanReserved", Reserved, "PENS", sikIdentifier},
    {"ReservedNumber", Reserved, "42", sikReservedWord},
    {"ReservedExponentUpperCase", Reserved, "1E3", sikReservedWord},
    {"NumberNotReserved", Reserved, "42.0", sikNumber},
    {"ReservedStartingWithQuote", Reserved, "\"Q", sikString},
    {"ReservedStartingWithQuoteCase", Reserved, "\"q", sikString},
    {"ReservedDelimiter", Reserved, ";", sikWhiteSpace},
    {"ReservedComment", Reserved, "'rem", sikComment},
    // A two-character CommentsFlag is tested as a prefix.
    {"TwoCharFlagComment", TwoCharComment, "//x", sikComment},
    {"TwoCharFlagAlone", TwoCharComment, "//", sikComment},
    {"TwoCharFlagHalf", TwoCharComment, "/", sikWhiteSpace},
    {"TwoCharFlagHalfWord", TwoCharComment, "/x", sikIdentifier},
    {"TwoCharFlagApostrophe", TwoCharComment, "'x", sikIdentifier},
    // An empty CommentsFlag begins every value not caught by rules 1 and 2.
    {"EmptyFlagWord", NoComment, "abc", sikComment},
    {"EmptyFlagNumber", NoComment, "12", sikComment},
    {"EmptyFlagString", NoComment, "\"s\"", sikComment},
    {"EmptyFlagSpace", NoComment, " ", sikWhiteSpace},
    {"EmptyFlagDelimiter", NoComment, ";", sikWhiteSpace},
    // The implementer's choice: an empty value is white space, whatever the settings.
    {"EmptyValue", Defaults, "", sikWhiteSpace},
    {"EmptyValueEmptyFlag", NoComment, "", sikWhiteSpace},
    {"EmptyValueReserved", ReservedEmpty, "", sikWhiteSpace},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, SyntaxItemKind, testing::ValuesIn(KindCases),
                         [](const testing::TestParamInfo<TKindCase>& Info) {
                           // The case name becomes the test name, so each name must be unique.
                           return Info.param.Name;
                         });

TEST(SyntaxItem, KindFollowsTheTokenizerSettings) {
  TSyntaxParser Parser;
  // Kind is worked out from the parser's current settings each time it is asked. The same "#x" is
  // an identifier, then a comment once the flag is "#", then a string once '#' is the quote.
  const TSyntaxItem& Item = Parser.Add("#x", 0, 0);
  EXPECT_EQ(Item.Kind(), sikIdentifier);
  Parser.SetCommentsFlag("#");
  EXPECT_EQ(Item.Kind(), sikComment);
  Parser.SetCommentsFlag("'");
  Parser.SetQuote('#');
  EXPECT_EQ(Item.Kind(), sikString);
}

// ---------------------------------------------------------------------------
// Pack and Write

TEST(SyntaxParser, PackDropsSpacesAndCommentsAndWriteJoinsTheRest) {
  TSyntaxParser Parser;
  Parser.Read("a=b; 'x", 7, false, true);
  // Pack drops the single space and the comment "'x". It keeps the delimiters "=" and ";" even
  // though their kind is white space.
  Parser.Pack();
  EXPECT_THAT(Tokens(Parser),
              ElementsAre(TTok{"a", 0, sikIdentifier}, TTok{"=", 1, sikWhiteSpace},
                          TTok{"b", 2, sikIdentifier}, TTok{";", 3, sikWhiteSpace}));
  std::string Text = "left over";
  // Write replaces the string's contents instead of appending, so "left over" is gone. Text gives
  // the same join.
  Parser.Write(Text);
  EXPECT_EQ(Text, "a=b;");
  EXPECT_EQ(Parser.Text(), "a=b;");
  EXPECT_EQ(Parser.Count(), 4) << "Write changes nothing";
}

TEST(SyntaxParser, PackRemovesTabsButKeepsLineBreaks) {
  TSyntaxParser Parser;
  // A tab read from text is stored as a space, so Pack drops it. "\r" and "\n" are kept.
  Parser.Read("a\tb\rc\nd", 0, false, true);
  Parser.Pack();
  EXPECT_THAT(Values(Parser), ElementsAre("a", "b", "\r", "c", "\n", "d"));
}

TEST(SyntaxParser, PackRemovesCommentsByKind) {
  TSyntaxParser Parser;
  Parser.SetCommentsFlag("--");
  Parser.Add("x", 0, 0);
  Parser.Add("--note", 1, 0);
  Parser.Add("", 7, 0);
  Parser.Add("  ", 8, 0);
  // "--note" goes as a comment under the "--" flag. The empty value and the two-space value, which
  // is an identifier by kind, both stay.
  Parser.Pack();
  EXPECT_THAT(Values(Parser), ElementsAre("x", "", "  ")) << "an empty value is kept";
}

TEST(SyntaxParser, WriteOfARawReadGivesTheLineBack) {
  TSyntaxParser Parser;
  const std::string Line = "Pen (1, 2, 0) \"a 'b\" ' note";
  // A raw read stores every character, strings and comment included, as its own item. Joining the
  // items therefore gives the line back exactly.
  Parser.Read(Line, 0, true, true);
  std::string Text;
  Parser.Write(Text);
  EXPECT_EQ(Text, Line);
  // After Clear, Write gives an empty string rather than leaving the old text.
  Parser.Clear();
  Parser.Write(Text);
  EXPECT_EQ(Text, "");
}

TEST(SyntaxParser, PackReportsProgressFromTheEnd) {
  TSyntaxParser Parser;
  for (const char* Value : {"a", "b", "c"}) Parser.Add(Value, 0, 0);
  {
    TRecordingProgress Progress;
    // Progress runs from 0 to Count-1 under "Packing Data", with one show per item and then stop.
    // Three items give "start 0 2" and shows 0, 1, 2.
    Parser.Pack();
    EXPECT_THAT(Progress.Calls,
                ElementsAre("start 0 2 Packing Data", "show 0", "show 1", "show 2", "stop"));
  }
  Parser.Clear();
  for (const char* Value : {"a", " ", "'c"}) Parser.Add(Value, 0, 0);
  {
    // The count is taken anew on each pass: deletions hold the position back.
    TRecordingProgress Progress;
    // The positions match a walk from the last item showing Count-1 minus the index. Deleting "'c"
    // and then " " shrinks Count along with the index, so 0 is shown three times.
    Parser.Pack();
    EXPECT_THAT(Progress.Calls,
                ElementsAre("start 0 2 Packing Data", "show 0", "show 0", "show 0", "stop"));
    EXPECT_THAT(Values(Parser), ElementsAre("a"));
  }
}

TEST(SyntaxParser, PackOfAnEmptyTokenizer) {
  TSyntaxParser Parser;
  TRecordingProgress Progress;
  // With no items the range is 0 to -1. There is no show, but start and stop still come in pairs.
  Parser.Pack();
  EXPECT_THAT(Progress.Calls, ElementsAre("start 0 -1 Packing Data", "stop"));
  EXPECT_EQ(Parser.Count(), 0);
}

TEST(SyntaxParser, PackStopsProgressOnError) {
  TSyntaxParser Parser;
  Parser.Add("a", 0, 0);
  TRecordingProgress Progress;
  // Replacing ShowProgress with a procedure that throws shows that Pack still calls stop while the
  // exception leaves.
  ShowProgress = [&Progress](int Position) {
    Progress.Calls.push_back("show " + std::to_string(Position));
    throw Exception("cancelled");
  };
  EXPECT_THROW(Parser.Pack(), Exception);
  EXPECT_THAT(Progress.Calls, ElementsAre("start 0 0 Packing Data", "show 0", "stop"));
}

// ---------------------------------------------------------------------------
// ReadFromStrings and ReadFromFile

TEST(SyntaxParser, ReadFromStringsNumbersTheLinesFromZeroAndClearsOnce) {
  TSyntaxParser Parser;
  Parser.Add("old", 0, 5);
  TRecordingProgress Progress;
  Parser.ReadFromStrings(TStringList{"a b", "c"});
  EXPECT_THAT(Progress.Calls, ElementsAre("start 0 1 Reading source", "show 0", "show 1", "stop"));
  EXPECT_THAT(Values(Parser), ElementsAre("a", " ", "b", "c"));
  EXPECT_THAT(Lines(Parser), ElementsAre(0, 0, 0, 1));
  EXPECT_EQ(Tokens(Parser)[3], (TTok{"c", 0, sikIdentifier}));
}

TEST(SyntaxParser, ReadFromStringsOfAnEmptyListKeepsTheItems) {
  TSyntaxParser Parser;
  Parser.Add("old", 0, 5);
  TRecordingProgress Progress;
  // An empty list clears nothing, so "old" stays. Progress still shows the range 0 to -1 with
  // start and stop.
  Parser.ReadFromStrings(TStringList{});
  EXPECT_THAT(Progress.Calls, ElementsAre("start 0 -1 Reading source", "stop"));
  EXPECT_THAT(Values(Parser), ElementsAre("old"));
}

TEST(SyntaxParser, ReadFromStringsReadsWithoutRaw) {
  TSyntaxParser Parser;
  // ReadFromStrings reads with Raw off, so the quoted text stays one string item and "'c" stays a
  // comment.
  Parser.ReadFromStrings(TStringList{"\"a b\" 'c"});
  EXPECT_THAT(Values(Parser), ElementsAre("\"a b\"", " ", "'c"));
}

// Read is virtual: ReadFromStrings goes through an override.
class TFailingParser : public TSyntaxParser {
public:
  void Read(std::string_view Text, std::int32_t Line, bool Raw, bool ClearFirst) override {
    Calls.push_back(std::string(Text) + "@" + std::to_string(Line) + (ClearFirst ? " clear" : ""));
    if (Line == 1) throw EConvertError("bad line");
    TSyntaxParser::Read(Text, Line, Raw, ClearFirst);
  }
  std::vector<std::string> Calls;
};

TEST(SyntaxParser, ReadFromStringsStopsProgressOnError) {
  TFailingParser Parser;
  TRecordingProgress Progress;
  EXPECT_THROW(Parser.ReadFromStrings(TStringList{"a", "b", "c"}), EConvertError);
  EXPECT_THAT(Parser.Calls, ElementsAre("a@0 clear", "b@1"));
  EXPECT_THAT(Progress.Calls, ElementsAre("start 0 2 Reading source", "show 0", "show 1", "stop"));
  EXPECT_THAT(Values(Parser), ElementsAre("a"));
}

class SyntaxParserFile : public testing::Test {
protected:
  void SetUp() override {
    // The folder name includes the process id and the test name, so concurrent runs and tests do
    // not share files.
    Folder = std::filesystem::temp_directory_path() /
             ("SyntaxParserTest-" + std::to_string(::getpid()) + "-" +
              testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(Folder);
  }
  void TearDown() override {
    std::error_code Error;
    // Both calls take an error_code, so TearDown does not throw when the file or folder is missing
    // or cannot be changed.
    std::filesystem::permissions(Folder / "locked.txt", std::filesystem::perms::owner_all, Error);
    std::filesystem::remove_all(Folder, Error);
  }
  std::string Write(const std::string& Name, const std::string& Content) const {
    const std::filesystem::path Path = Folder / Name;
    // Binary mode writes the line breaks exactly as given, which the CR/LF test depends on.
    std::ofstream(Path, std::ios::binary) << Content;
    return Path.string();
  }
  std::filesystem::path Folder;
};

TEST_F(SyntaxParserFile, MissingFileDoesNothing) {
  TSyntaxParser Parser;
  Parser.Add("old", 0, 0);
  TRecordingProgress Progress;
  // A missing file, an empty path and a folder all return without progress calls and without
  // clearing the items.
  Parser.ReadFromFile((Folder / "missing.txt").string());
  Parser.ReadFromFile("");
  Parser.ReadFromFile(Folder.string()); // a folder is no file
  EXPECT_THAT(Progress.Calls, IsEmpty());
  EXPECT_THAT(Values(Parser), ElementsAre("old"));
}

TEST_F(SyntaxParserFile, ReadsTheLinesOfAFixture) {
  TSyntaxParser Parser;
  TRecordingProgress Progress;
  Parser.ReadFromFile(LUMARA_TEST_DATA "/import/syntax/clauses.txt");
  // The fixture has four lines, so progress runs from 0 to 3.
  EXPECT_THAT(Progress.Calls, ElementsAre("start 0 3 Reading source", "show 0", "show 1", "show 2",
                                          "show 3", "stop"));
  // Text joins the values without line breaks, because a break between lines is not stored as an
  // item.
  EXPECT_EQ(Parser.Text(), "Pen (1,2,0)Brush (2,16777215,0)' a comment lineSymbol (35,0,12)");
  ASSERT_EQ(Parser.Count(), 28);
  EXPECT_EQ(Tokens(Parser)[14], (TTok{"16777215", 9, sikNumber}));
  EXPECT_EQ(Parser[14].Line(), 1);
  const TSyntaxItem& Comment = Parser[18];
  EXPECT_EQ((TTok{Comment.Value(), Comment.Offset(), Comment.Kind()}),
            (TTok{"' a comment line", 0, sikComment}));
  EXPECT_EQ(Comment.Line(), 2);
  EXPECT_EQ(Parser[19].Value(), "Symbol");
  EXPECT_EQ(Parser[19].Line(), 3);
}

TEST_F(SyntaxParserFile, LineBreaksAreNotTokens) {
  TSyntaxParser Parser;
  Parser.ReadFromFile(Write("crlf.txt", "a b\r\nc\rd\n"));
  EXPECT_THAT(Values(Parser), ElementsAre("a", " ", "b", "c", "d"));
  EXPECT_THAT(Lines(Parser), ElementsAre(0, 0, 0, 1, 2));
}

// ---------------------------------------------------------------------------
// Item access

TEST(SyntaxParser, ValidIndexLeavesOutIndexZero) {
  TSyntaxParser Parser;
  // ValidIndex is true only for indices 1 to Count-1. Index 0 is never valid, even when an item
  // exists there.
  EXPECT_FALSE(Parser.ValidIndex(0));
  EXPECT_FALSE(Parser.ValidIndex(-1));
  Parser.Add("a", 0, 0);
  EXPECT_FALSE(Parser.ValidIndex(0));
  EXPECT_FALSE(Parser.ValidIndex(1));
  Parser.Add("b", 1, 0);
  Parser.Add("c", 2, 0);
  EXPECT_FALSE(Parser.ValidIndex(-1));
  EXPECT_FALSE(Parser.ValidIndex(0));
  EXPECT_TRUE(Parser.ValidIndex(1));
  EXPECT_TRUE(Parser.ValidIndex(2));
  EXPECT_FALSE(Parser.ValidIndex(3));
}

TEST(SyntaxParser, ItemFromOffsetTakesTheFirstCoveringItemOfAnyLine) {
  TSyntaxParser Parser;
  Parser.SetSkipChars({' '});
  Parser.Read("ab cd", 0, false, true);
  Parser.Read("x", 1, false, false);
  Parser.Read("wxyz", 2, false, false);
  Parser.Add("", 9, 3);
  // The search runs over every line in index order and returns the first item whose columns, from
  // Offset to Offset+Length-1, cover the asked column.
  EXPECT_EQ(Parser.ItemFromOffset(0), &Parser[0]) << "ab, not x of line 1";
  EXPECT_EQ(Parser.ItemFromOffset(1), &Parser[0]);
  EXPECT_EQ(Parser.ItemFromOffset(2), &Parser[3]) << "the skipped space of line 0, wxyz of line 2";
  EXPECT_EQ(Parser.ItemFromOffset(3), &Parser[1]);
  EXPECT_EQ(Parser.ItemFromOffset(4), &Parser[1]);
  EXPECT_EQ(Parser.ItemFromOffset(5), nullptr);
  EXPECT_EQ(Parser.ItemFromOffset(9), nullptr) << "an empty item covers no column";
  EXPECT_EQ(Parser.ItemFromOffset(-1), nullptr);
  // After "wxyz" is deleted, nothing covers column 2.
  Parser.Delete(3);
  EXPECT_EQ(Parser.ItemFromOffset(2), nullptr) << "a column between two items";
  EXPECT_EQ(TSyntaxParser().ItemFromOffset(0), nullptr);
}

TEST(SyntaxParser, GetItemsRaisesTheListIndexErrorOutOfRange) {
  TSyntaxParser Parser;
  Parser.Add("a", 0, 0);
  // GetItems and Items return the same item as the [] operator.
  EXPECT_EQ(&Parser.GetItems(0), &Parser[0]);
  EXPECT_EQ(&Parser.Items(0), &Parser[0]);
  EXPECT_THROW((void)Parser.GetItems(-1), EListError);
  try {
    (void)Parser.GetItems(1);
    FAIL() << "no error";
  } catch (const EListError& Error) {
    // The message of an out-of-range index includes that index, here 1.
    EXPECT_EQ(Error.Message(), "List index out of bounds (1)");
  }
}

TEST(SyntaxParser, SetItemsRaisesTheAssignmentError) {
  TSyntaxParser Parser;
  Parser.Add("a", 0, 0);
  Parser.Add("b", 5, 1);
  try {
    // SetItems on a valid index raises the conversion error and leaves the target's value and
    // offset unchanged.
    Parser.SetItems(0, Parser[1]);
    FAIL() << "no error";
  } catch (const EConvertError& Error) {
    EXPECT_EQ(Error.Message(), "Cannot assign a TSyntaxItem to a TSyntaxItem");
  }
  EXPECT_EQ(Parser[0].Value(), "a");
  EXPECT_EQ(Parser[0].Offset(), 0);
  // An index past the end raises EListError rather than the assignment error.
  EXPECT_THROW(Parser.SetItems(2, Parser[1]), EListError);
}

} // namespace

namespace {

// The tokenizer as the MIF reader sets it up for clause and POINT lines.
void SetUpForClauses(TSyntaxParser& Parser) {
  // This differs from MifClauses above in that a tab is also skipped.
  Parser.SetDelimiters(TSyntaxParser::DefaultDelimiters() - TDelimiters{'+', '-', '.'});
  Parser.SetSkipChars(TSetOfChar{' ', '\t', '(', ')', ','});
}

// ClearFirst is true, so each call returns only the values of this text.
std::vector<std::string> ReadValues(TSyntaxParser& Parser, std::string_view Text) {
  Parser.Read(Text, 0, false, true);
  std::vector<std::string> Values;
  for (const TSyntaxItem& Item : Parser) Values.push_back(Item.Value());
  return Values;
}

// Copying the views into strings lets them compare with Read's values whatever buffer they point
// into.
std::vector<std::string> Copies(const std::vector<std::string_view>& Views) {
  return {Views.begin(), Views.end()};
}

// Whenever the direct split answers, it gives Read's values; random lines of
// the characters that matter (quotes, the comment mark, stored and skipped
// delimiters, tabs, signs, digits, letters) under both set-ups.
TEST(SyntaxParser, SplitPlainGivesReadsValuesWheneverItAnswers) {
  // The alphabet holds quotes, the comment mark, stored and skipped delimiters, CR, tab, signs,
  // 'e', digits and letters.
  const std::string Alphabet = "\"'()*,-./:;= \t\r+e09aZ";
  for (const bool Clauses : {false, true}) {
    TSyntaxParser Parser;
    if (Clauses) SetUpForClauses(Parser);
    // A fixed seed for each set-up makes every run draw the same lines, so a failing line can be
    // reproduced.
    std::mt19937 Random(Clauses ? 7 : 3);
    int Answered = 0;
    std::vector<std::string_view> Views;
    for (int Case = 0; Case < 20000; ++Case) {
      // Line lengths run from 0 to 12, so the empty line is drawn as well.
      std::string Text(std::uniform_int_distribution<>(0, 12)(Random), ' ');
      for (char& C : Text)
        C = Alphabet[std::uniform_int_distribution<std::size_t>(0, Alphabet.size() - 1)(Random)];
      // SplitPlain returns false when it declines a line. Only lines it answers are compared with
      // Read.
      if (!Parser.SplitPlain(Text, Views)) continue;
      ++Answered;
      ASSERT_EQ(Copies(Views), ReadValues(Parser, Text)) << testing::PrintToString(Text);
    }
    // At least 1000 answered lines out of 20000 are required, so the comparison is known to have
    // run often.
    EXPECT_GT(Answered, 1000) << "the random lines must exercise the direct split";
  }
}

// The lines a MIF file is mostly made of split directly.
TEST(SyntaxParser, SplitPlainTakesTheCommonClauseAndPointLines) {
  TSyntaxParser Parser;
  SetUpForClauses(Parser);
  const struct {
    std::string_view Text;
    std::vector<std::string> Values;
  } Cases[] = {
      {"140.118545 35.716200", {"140.118545", "35.716200"}},
      {"-1.5e+3\t\t+2", {"-1.5e+3", "+2"}},
      {"(149,11534336,8,\"DejaVu Sans\",0,0)",
       {"149", "11534336", "8", "\"DejaVu Sans\"", "0", "0"}},
      {"(1,2,0)  ", {"1", "2", "0"}},
      {"(\"pin.bmp\",255,12,0)", {"\"pin.bmp\"", "255", "12", "0"}},
      {"(35,0,12,\"it's\",0,0)", {"35", "0", "12", "\"it's\"", "0", "0"}},
      {"(35,0,12,\"open", {"35", "0", "12", "\"open"}},
      {"", {}},
  };
  std::vector<std::string_view> Views;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(testing::PrintToString(Case.Text));
    // Each line must be answered, and both SplitPlain and Read must give the expected values. An
    // unclosed string, for example, keeps its opening quote in "\"open".
    ASSERT_TRUE(Parser.SplitPlain(Case.Text, Views));
    EXPECT_EQ(Copies(Views), Case.Values);
    EXPECT_EQ(ReadValues(Parser, Case.Text), Case.Values);
  }
  // Lines with a comment or with a delimiter that is stored rather than skipped, such as '*', '/',
  // ';' or '=', are declined.
  for (const std::string_view Text : {"1 2 ' note", "1*2", "1/2", "a;b", "x=1"})
    EXPECT_FALSE(Parser.SplitPlain(Text, Views)) << Text;
}

} // namespace
