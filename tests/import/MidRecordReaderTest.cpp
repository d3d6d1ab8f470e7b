// MID records as desktop programs write them: values over line ends, blanks
// around quotes, doubled quotes and separators inside, quotes left open.
#include "MidRecordReader.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using TRecords = std::vector<std::vector<std::string>>;

// What ReadAll saw: the records in order, the line each one began on, and whether a quote was left
// open and on which line.
struct TRead {
  TRecords Records;
  // Runs parallel to Records: entry N is the first input line of record N, counting from 1.
  std::vector<std::int64_t> FirstLines;
  bool Unclosed = false;
  // Set only when Unclosed is true; it is the first line of the record whose quote never closed,
  // not the last line read.
  std::int64_t UnclosedLine = 0;
};

// Reads records until the reader reports the end or an open quote; MaxValues goes to every Read
// call and caps how many values of each record are split out.
TRead ReadAll(const std::string& Delimiter, const std::string& Mid, std::size_t MaxValues = 100) {
  TMifLineReader Lines(Mid, "test.mid");
  TMidRecordReader Reader(Lines);
  // The delimiter is set before the first Read; an empty one makes each line a single value, as
  // the last table case shows.
  Reader.SetDelimiter(Delimiter);
  TRead Read;
  for (;;) {
    // Any result other than rrEnd and rrUnclosed counts as a record read.
    const TMidRecordReader::TResult Result = Reader.Read(MaxValues);
    if (Result == TMidRecordReader::rrEnd) break;
    if (Result == TMidRecordReader::rrUnclosed) {
      Read.Unclosed = true;
      Read.UnclosedLine = Reader.FirstLine();
      // Reading stops at the open quote: the records before it are kept and nothing after it is
      // returned.
      break;
    }
    // The values are copied into owned strings, one vector per record.
    Read.Records.emplace_back(Reader.Values().begin(), Reader.Values().end());
    Read.FirstLines.push_back(Reader.FirstLine());
  }
  return Read;
}

struct TRecordCase {
  const char* Name;
  const char* Delimiter;
  std::string Mid;
  TRecords Records;
  std::vector<std::int64_t> FirstLines;
};

const TRecordCase RecordCases[] = {
    // Values over line ends
    {"over_one_line_end",
     ",",
     "\"NAME1\",\"MULTI\nLINE\",F\n\"NAME2\",x,T\n",
     {{"NAME1", "MULTI\nLINE", "F"}, {"NAME2", "x", "T"}},
     {1, 3}},
    {"over_an_empty_line",
     ",",
     "\"NAME1\",\"MULTI\n\nLINE\",F\n\"NAME2\",\"MULTI\nLINE2\",F\n",
     {{"NAME1", "MULTI\n\nLINE", "F"}, {"NAME2", "MULTI\nLINE2", "F"}},
     {1, 4}},
    {"over_two_line_ends", ",", "\"a\nb\nc\",1\n2,\"d\"\n", {{"a\nb\nc", "1"}, {"2", "d"}}, {1, 4}},
    {"crlf_line_ends_inside_become_lf",
     ",",
     "\"a\r\nb\",1\r\n\"c\",2\r\n",
     {{"a\nb", "1"}, {"c", "2"}},
     {1, 3}},
    {"cr_line_ends", ",", "\"a\rb\",1\r\"c\",2\r", {{"a\nb", "1"}, {"c", "2"}}, {1, 3}},
    {"line_starting_with_the_rest_of_a_value",
     ",",
     "\"x\n\",1\n\"y\",2\n",
     {{"x\n", "1"}, {"y", "2"}},
     {1, 3}},
    {"value_ending_with_a_line_end_at_the_end", ",", "\"x\n\"", {{"x\n"}}, {1}},
    // Doubled quotes and separators inside
    {"doubled_quotes_and_separators",
     ",",
     "\"say \"\"hi\"\", ok\",2\n",
     {{"say \"hi\", ok", "2"}},
     {1}},
    {"doubled_quote_at_a_line_end", ",", "\"x\"\"\n\"\"y\",1\n", {{"x\"\n\"y", "1"}}, {1}},
    {"only_doubled_quotes", ",", "\"\"\"\"\"\",\"\"\n", {{"\"\"", ""}}, {1}},
    {"multi_character_separator",
     "::",
     "\"a::b\"::c:d::\"e\n::f\"\n",
     {{"a::b", "c:d", "e\n::f"}},
     {1}},
    // Blanks before and after quotes
    {"blank_after_comma",
     ",",
     "\" S. 11th St.\", 4, \"Shiffer, James A\", 56115.58, \"230\"\n",
     {{" S. 11th St.", " 4", "Shiffer, James A", " 56115.58", "230"}},
     {1}},
    {"blanks_before_and_after_with_semicolon",
     ";",
     "  \"a;b\"  ;\t\"c\" \t; d \n",
     {{"a;b", "c", " d "}},
     {1}},
    {"tab_separator_with_blanks", "\t", "\t \"x\t1\" \t\"y\"\t\n", {{"", "x\t1", "y", ""}}, {1}},
    {"blank_separator", " ", "\"a b\" \"c\"  d\n", {{"a b", "c", "", "d"}}, {1}},
    // Values that are not quoted
    {"bare_values_as_they_stand", ",", " 4,ab\"c, x \"\n", {{" 4", "ab\"c", " x \""}}, {1}},
    {"empty_values", ",", ",,\n\"\"\n\n", {{"", "", ""}, {""}, {""}}, {1, 2, 3}},
    {"text_after_the_closing_quote_joins_the_value",
     ",",
     "\"Guarino \\\"Chucky\\\" Sandra\", 10\n\"ab\"cd,\"e\" f \"g\" ,h\n",
     {{"Guarino \\Chucky\\ Sandra", " 10"}, {"abcd", "e f g", "h"}},
     {1, 2}},
    {"a_separator_with_a_quote_switches_quoting_off",
     ",\"",
     "a,\"\"b,\"c\n",
     {{"a", "\"b", "c"}},
     {1}},
    {"empty_separator_makes_one_value", "", "\"a,b\"\nc,d\n", {{"a,b"}, {"c,d"}}, {1, 2}},
};

// Each case uses the default of 100 values per record and must not leave a quote open.
TEST(MidRecordReader, SplitsRecordsAsWritten) {
  for (const TRecordCase& Case : RecordCases) {
    SCOPED_TRACE(Case.Name);
    const TRead Read = ReadAll(Case.Delimiter, Case.Mid);
    EXPECT_FALSE(Read.Unclosed);
    EXPECT_EQ(Read.Records, Case.Records);
    EXPECT_EQ(Read.FirstLines, Case.FirstLines);
  }
}

TEST(MidRecordReader, SplitsOnlyTheValuesAsked) {
  // With one value asked, only "a" is split from the first record; the quoted "b\nc" and the "d"
  // after it are passed over, line end included, so the second record is "e" and not "c\",d".
  const TRead Read = ReadAll(",", "a,\"b\nc\",d\ne,f\n", 1);
  EXPECT_EQ(Read.Records, (TRecords{{"a"}, {"e"}})) << "the rest is read over, line ends and all";
}

struct TUnclosedCase {
  const char* Name;
  std::string Mid;
  TRecords Before;
  std::int64_t Line;
};

TEST(MidRecordReader, AQuoteLeftOpenEndsTheInputAtTheLineItOpenedOn) {
  const TUnclosedCase Cases[] = {
      {"at_the_last_record", "\"a\",1\n\"b,2\n", {{"a", "1"}}, 2},
      {"in_the_middle", "\"a\",1\n\"b,2\nc,3\nd,4\n", {{"a", "1"}}, 2},
      {"after_a_closed_part", "\"a\",1\n\"b\"x\"y,2\nc,3\n", {{"a", "1"}}, 2},
      {"first_record", "x,\"\n", {}, 1},
  };
  for (const TUnclosedCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // The records before the open quote come back as read; the open record and everything after it
    // are not returned.
    const TRead Read = ReadAll(",", Case.Mid);
    EXPECT_EQ(Read.Records, Case.Before);
    EXPECT_TRUE(Read.Unclosed);
    EXPECT_EQ(Read.UnclosedLine, Case.Line);
  }
}

// Values of many quoted parts, and quotes left open over many lines, are
// read in one pass: this input would take hours if each part searched the
// rest of its line again.
TEST(MidRecordReader, ManyQuotedPartsAndLinesStayLinear) {
  // Each part "\"a\"b" adds a quoted a and a bare b to the same value, two characters per part, so
  // 200000 parts give one value of 400000 characters.
  std::string Mid;
  for (int Part = 0; Part < 200000; ++Part) Mid += "\"a\"b";
  Mid += "\n";
  const TRead Joined = ReadAll(",", Mid);
  ASSERT_EQ(Joined.Records.size(), 1u);
  EXPECT_EQ(Joined.Records[0][0].size(), 400000u);

  std::string Open = "\"";
  for (int Line = 0; Line < 200000; ++Line) Open += "x,y\n";
  const TRead Unclosed = ReadAll(",", Open);
  EXPECT_TRUE(Unclosed.Unclosed);
  EXPECT_EQ(Unclosed.UnclosedLine, 1);
}

} // namespace
