#pragma once
// The records of a MID file, one per object, split into their values.

#include "MifLineReader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Reads MID records from a line input. A record ends at a line end outside
// quotes. A quote opens a quoted value only as the first character of a
// field after its blanks; inside it two quotes in a row stand for one, and
// separators and line ends belong to the value (a line end becomes "\n").
// The blanks around a quoted value are not part of it; text after its
// closing quote is, and a quote in that text opens another quoted part of
// the same value. A value that is not quoted is taken as it stands.
// A separator that contains the quote character switches quoting off.
//
// A record on one line is split where it lies in the input's buffer; only a
// record over several lines is copied together first.
class TMidRecordReader {
public:
  enum TResult : std::uint8_t {
    rrRecord,   // a record was read
    rrEnd,      // the input has no more records
    rrUnclosed, // a quoted value was still open at the end of the input
  };

  explicit TMidRecordReader(TMifLineReader& Input) : FInput(Input) {}

  [[nodiscard]] const std::string& Delimiter() const { return FDelimiter; }
  // Any length; an empty separator never matches, so a record is one value.
  void SetDelimiter(std::string_view Value);

  // Reads the next record and splits its first MaxValues values (the rest is
  // read over but not split). After rrUnclosed the input is at its end.
  TResult Read(std::size_t MaxValues);
  // The values of the record read last, valid until the next Read.
  [[nodiscard]] const std::vector<std::string_view>& Values() const { return FValues; }
  // The input line on which the record read last began.
  [[nodiscard]] std::int64_t FirstLine() const { return FFirstLine; }

private:
  // Where the splitting of a record stands: at the start of a value, or
  // inside a quoted value opened at Open whose closing quote is looked for
  // from Pos on.
  struct TSplit {
    std::size_t ValueStart = 0;
    std::size_t Pos = 0;
    std::size_t Open = 0;
    bool InQuote = false;
    bool Doubled = false;       // the quoted value holds a doubled quote
    bool Joined = false;        // it has text after a closing quote
    std::size_t Delimiter = 0;  // the first separator after its last closing quote (npos: none)
    std::size_t SearchedTo = 0; // the end of the text that search saw
  };

  // Splits Text from the state Split on; false when Text ends inside a
  // quoted value, Split then saying where to go on when more text follows.
  bool Split(std::string_view Text, TSplit& Split);
  [[nodiscard]] std::size_t DelimiterAfter(std::string_view Text, std::size_t Close,
                                           TSplit& State) const;
  void Put(std::string_view Value);
  // The inner text of a quoted value, doubled quotes made single.
  void PutQuoted(std::string_view Inner, bool Doubled);
  // A quoted value with text after its closing quote: its quoted parts and
  // the text between them, without the quotes.
  void PutJoined(std::string_view Text);
  [[nodiscard]] bool AtDelimiter(std::string_view Text, std::size_t At) const;
  [[nodiscard]] std::size_t FindDelimiter(std::string_view Text, std::size_t From) const;
  [[nodiscard]] std::size_t SkipBlanks(std::string_view Text, std::size_t At) const;

  TMifLineReader& FInput;
  std::string FDelimiter = "\t";
  bool FQuoting = true;
  std::vector<std::string_view> FValues;
  std::size_t FMaxValues = 0;
  bool FCollect = true;  // values are put into FValues (not while a record is gathered)
  std::string FRecord;   // a record over several lines, its lines joined by "\n"
  std::string FUnquoted; // quoted values that held doubled quotes, made single
  std::int64_t FFirstLine = 0;
};
