// The number scanner of the MIF reader on its own: whole-text numbers and
// integers, the fields of a point line, and the fast coordinate scan against
// the general one. The reader's tests cover the same through files.
#include "MifNumber.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

TEST(MifNumber, WholeTextNumbers) {
  const struct {
    const char* Text;
    bool Valid;
    Extended Value;
  } Cases[] = {
      {"12.5", true, 12.5L},     {"+.5", true, 0.5L},     {"-5.", true, -5}, {"1E3", true, 1000},
      {"-2.5e-1", true, -0.25L}, {"1e400", true, 1e400L}, {"", false, 0},    {"-", false, 0},
      {".", false, 0},           {"1e", false, 0},        {"1,5", false, 0}, {"0x10", false, 0},
      {"inf", false, 0},         {"nan", false, 0},       {" 1", false, 0},  {"1 ", false, 0},
      {"+-1", false, 0},         {"1e99999", false, 0},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    Extended Value = -7;
    EXPECT_EQ(ParseMifNumber(Case.Text, Value), Case.Valid);
    EXPECT_EQ(Value, Case.Valid ? Case.Value : -7) << "a failed parse leaves the value alone";
  }
  Extended Zero = 1;
  ASSERT_TRUE(ParseMifNumber("-0", Zero));
  EXPECT_TRUE(std::signbit(Zero)) << "the sign of zero is kept";
}

TEST(MifNumber, WholeTextIntegers) {
  const struct {
    const char* Text;
    bool Valid;
    std::int64_t Value;
  } Cases[] = {
      {"42", true, 42},
      {"+42", true, 42},
      {"-42", true, -42},
      {"9223372036854775807", true, INT64_MAX},
      {"-9223372036854775808", true, INT64_MIN},
      {"9223372036854775808", false, 0},
      {"+-1", false, 0},
      {"-+1", false, 0},
      {"--1", false, 0},
      {"1.0", false, 0},
      {"", false, 0},
      {"+", false, 0},
      {" 1", false, 0},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    std::int64_t Value = -7;
    EXPECT_EQ(ParseMifInteger(Case.Text, Value), Case.Valid);
    EXPECT_EQ(Value, Case.Valid ? Case.Value : -7);
  }
}

// Lines are given with what follows their end, as the line reader keeps it
// readable: the line end and the next line.
TEST(MifNumber, PointLines) {
  const struct {
    const char* Line;
    TMifPointLine Verdict;
    Extended X, Y;
  } Cases[] = {
      {"1 2", mpPoint, 1, 2},       {"\t-1.25\t+3e1  rest, of: the line", mpPoint, -1.25L, 30},
      {"  7  ", mpOnlyX, 7, 0},     {"", mpBlank, 0, 0},
      {" \t\v\f", mpBlank, 0, 0},   {"1,5 1", mpMalformed, 0, 0},
      {"1 2,5", mpMalformed, 0, 0}, {"x 1", mpMalformed, 0, 0},
      {"1;2", mpMalformed, 0, 0},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Line);
    const std::string Text = std::string(Case.Line) + "\n123456789.123456789 0\n";
    const std::string_view Line(Text.data(), std::string_view(Case.Line).size());
    Extended X = 0, Y = 0;
    EXPECT_EQ(ScanMifPointLine(Line, Text.data() + Text.size(), X, Y), Case.Verdict);
    if (Case.Verdict == mpPoint || Case.Verdict == mpOnlyX) {
      EXPECT_EQ(X, Case.X);
    }
    if (Case.Verdict == mpPoint) {
      EXPECT_EQ(Y, Case.Y);
    }
  }
}

// The fast scan takes the common shapes and declines the rest, consuming
// nothing; where it takes a number it agrees with the general scan.
TEST(MifNumber, TheCoordinateScanAgreesWithTheGeneralScan) {
  const struct {
    const char* Text;
    bool Fast;
  } Cases[] = {
      {"179.1234567 ", true}, {"-0.5\n", true},           {"+12.\n", true},
      {"-.25 ", true},        {"1234567.7654321 ", true}, {"12345678 ", false},
      {"1.12345678 ", false}, {"1.5e3 ", false},          {"- ", false},
      {". ", false},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    // Sixteen readable bytes from the digits on; the digits after the line
    // end must not be taken for the number's.
    const std::string Text = std::string(Case.Text) + "9999999999999999";
    const std::size_t Length = std::string_view(Case.Text).size() - 1;
    const char* const End = Text.data() + Length;
    const char* Fast = Text.data();
    Extended FastValue = 0;
    ASSERT_EQ(ScanMifCoordinate(Fast, End, Text.data() + Text.size(), FastValue), Case.Fast);
    const char* General = Text.data();
    const Extended Value = ScanMifNumber(General, End);
    if (!Case.Fast) {
      EXPECT_EQ(Fast, Text.data()) << "nothing consumed";
      continue;
    }
    EXPECT_EQ(Fast, General);
    EXPECT_EQ(FastValue, Value);
  }
}

} // namespace
