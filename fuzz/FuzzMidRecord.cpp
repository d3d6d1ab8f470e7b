// libFuzzer target: MID records. The first byte picks a separator, the line
// end between records and whether blanks stand around the quotes; the rest
// is read three ways.
//   1. As field contents, split at 0xFF bytes (line ends removed): each is
//      written as MIF writers do (in quotes, a quote doubled), the fields are
//      joined by the separator, and the quote-aware record parser must give
//      back exactly the fields.
//   2. As records of such fields, split at 0xFE bytes, line ends kept in the
//      values: the MID record reader must give back exactly the records, each
//      line end in a value as "\n".
//   3. As the text of a MID file for a MIF file with a column of every type
//      and as many points as the text has lines: the load must not fail but
//      for a quote left open, reported at a line of the MID file.
#include "MapObjects.h"
#include "MidRecordReader.h"
#include "MifReader.h"
#include "StringParserU.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view Separators[] = {",", "\t", ";", "|", "::", " ", "ab", "\"", ",\""};

[[noreturn]] void Broken(const char* What) {
  std::fprintf(stderr, "FuzzMidRecord: %s\n", What);
  std::abort();
}

void RoundTrip(std::string_view Separator, std::string_view Text) {
  std::vector<std::string> Fields(1);
  for (const char C : Text) {
    if (C == '\xFF')
      Fields.emplace_back();
    else if (C != '\n' && C != '\r')
      Fields.back() += C;
  }
  std::string Line;
  for (std::size_t Index = 0; Index < Fields.size(); ++Index) {
    if (Index > 0) Line += Separator;
    Line += '"';
    for (const char C : Fields[Index]) Line += C == '"' ? std::string("\"\"") : std::string(1, C);
    Line += '"';
  }
  TStringParser Parser;
  Parser.SetQuoted(true);
  Parser.SetDelimiter(Separator);
  Parser.FromString(Line);
  if (Separator.find('"') != std::string_view::npos) return; // quoting is off with such a separator
  if (Parser.Count() != static_cast<int>(Fields.size()))
    Broken("a quoted field was split or joined");
  for (int Index = 0; Index < Parser.Count(); ++Index)
    if (Parser[Index].Unquoted() != Fields[static_cast<std::size_t>(Index)])
      Broken("a field changed");
  if (Parser.ToString() != Line) Broken("the record does not join back to its line");
}

std::string QuotedField(std::string_view Field) {
  std::string Text = "\"";
  for (const char C : Field) Text += C == '"' ? std::string("\"\"") : std::string(1, C);
  return Text + '"';
}

// A line end in a value reads back as "\n".
std::string WithLineFeeds(std::string_view Field) {
  std::string Text;
  for (std::size_t At = 0; At < Field.size(); ++At) {
    if (Field[At] == '\r') {
      if (At + 1 < Field.size() && Field[At + 1] == '\n') ++At;
      Text += '\n';
    } else {
      Text += Field[At];
    }
  }
  return Text;
}

void Records(std::string_view Separator, std::string_view LineEnd, bool Padded,
             std::string_view Text) {
  if (Separator.find('"') != std::string_view::npos) return; // quoting is off
  std::vector<std::vector<std::string>> Records(1, std::vector<std::string>(1));
  for (const char C : Text) {
    if (C == '\xFE')
      Records.emplace_back(1);
    else if (C == '\xFF')
      Records.back().emplace_back();
    else
      Records.back().back() += C;
  }
  // Blanks around the quotes, where they cannot be taken for the separator.
  const bool Blanks = Padded && Separator.find_first_of(" \t") == std::string_view::npos;
  std::string Mid;
  for (const std::vector<std::string>& Record : Records) {
    for (std::size_t Index = 0; Index < Record.size(); ++Index) {
      if (Index > 0) Mid += Separator;
      Mid += Blanks ? " \t" + QuotedField(Record[Index]) + "\t " : QuotedField(Record[Index]);
    }
    Mid += LineEnd;
  }
  TMifLineReader Lines(Mid, "records.mid");
  TMidRecordReader Reader(Lines);
  Reader.SetDelimiter(Separator);
  for (const std::vector<std::string>& Record : Records) {
    if (Reader.Read(Record.size() + 1) != TMidRecordReader::rrRecord) Broken("a record was lost");
    const std::vector<std::string_view>& Values = Reader.Values();
    if (Values.size() != Record.size()) Broken("a record was split or joined");
    for (std::size_t Index = 0; Index < Record.size(); ++Index)
      if (Values[Index] != WithLineFeeds(Record[Index])) Broken("a value changed");
  }
  if (Reader.Read(1) != TMidRecordReader::rrEnd) Broken("a record too many");
}

void Load(std::string_view Separator, std::string_view Mid) {
  std::string Mif = "Version 300\nDelimiter \"";
  Mif += Separator;
  Mif += "\"\nColumns 8\n S Char(20)\n F Float\n D Decimal(8,2)\n I Integer\n SI SmallInt\n"
         " DT Date\n L Logical\n DTT DateTime\nData\n";
  std::size_t Lines = 1;
  for (const char C : Mid) Lines += C == '\n' || C == '\r';
  for (std::size_t Index = 0; Index < Lines && Index < 1000; ++Index) Mif += "Point 1 2\n";
  TMapLayer Layer;
  try {
    TMifReader(Layer).ReadText(Mif, Mid, "record.mif");
  } catch (const Exception& Error) {
    if (!Error.Message().starts_with("record.mid:") ||
        Error.Message().find("is never closed") == std::string::npos)
      Broken("a MID record made the load fail");
  }
  for (const auto& Object : Layer)
    for (const TDataField& Field : Object->Fields()) (void)Field.GetAsString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size == 0) return 0;
  const std::string_view Separator = Separators[Data[0] % std::size(Separators)];
  const unsigned Choice = Data[0] / std::size(Separators);
  const std::string_view LineEnd = Choice % 2 ? "\r\n" : "\n";
  const bool Padded = Choice / 2 % 2 != 0;
  const std::string_view Text(reinterpret_cast<const char*>(Data) + 1, Size - 1);
  RoundTrip(Separator, Text);
  Records(Separator, LineEnd, Padded, Text);
  Load(Separator, Text);
  return 0;
}
