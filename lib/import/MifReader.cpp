#include "MifReader.h"

#include "Application.h"
#include "DataFields.h"
#include "Errors.h"
#include "FileNames.h"
#include "MapLayer.h"
#include "MifNumber.h"
#include "Polylines.h"
#include "Symbol.h"
#include "Text.h"
#include "TraceMessage.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>
#include <span>
#include <system_error>
#include <utility>

namespace {

// ---------------------------------------------------------------------------
// Bytes and words

std::string_view SkipBlanks(std::string_view Text) {
  std::size_t At = 0;
  while (At < Text.size() && IsAsciiBlank(Text[At])) ++At;
  return Text.substr(At);
}

std::string_view TrimBlanks(std::string_view Text) {
  Text = SkipBlanks(Text);
  while (!Text.empty() && IsAsciiBlank(Text.back())) Text.remove_suffix(1);
  return Text;
}

bool IsBlankLine(std::string_view Line) { return SkipBlanks(Line).empty(); }

// Splits off the first blank-separated token of Text.
std::string_view NextToken(std::string_view& Text) {
  Text = SkipBlanks(Text);
  std::size_t End = 0;
  while (End < Text.size() && !IsAsciiBlank(Text[End])) ++End;
  const std::string_view Token = Text.substr(0, End);
  Text.remove_prefix(End);
  return Token;
}

// Found text for messages: at most 60 bytes, control bytes written as \xNN.
std::string Shown(std::string_view Text) {
  constexpr std::size_t Limit = 60;
  std::string Result = "\"";
  for (const char C : Text.substr(0, Limit)) {
    const auto Byte = static_cast<unsigned char>(C);
    if (Byte < 32 || Byte == 127) {
      static const char Hex[] = "0123456789ABCDEF";
      Result += "\\x";
      Result += Hex[Byte >> 4];
      Result += Hex[Byte & 15];
    } else {
      Result += C;
    }
  }
  Result += Text.size() > Limit ? "\"..." : "\"";
  return Result;
}

} // namespace

// The statement words, and the clause words, of a MIF line.
enum TMifWord : std::uint8_t {
  mwNone, // no word: the line starts with no letter after its blanks
  mwOther,
  mwDelimiter,
  mwCharset,
  mwColumns,
  mwData,
  mwRegion,
  mwPline,
  mwPoint,
  mwLine,
  mwArc,
  mwEllipse,
  mwRect,
  mwRoundRect,
  mwText,
  mwMultiPoint,
  mwCollection,
  mwNoneObject,
  mwPen,
  mwBrush,
  mwCenter,
  mwFont,
  mwSymbol,
};

namespace {

struct TWordName {
  std::string_view Text;
  TMifWord Word;
};
constexpr TWordName WordNames[] = {
    {"DELIMITER", mwDelimiter},
    {"CHARSET", mwCharset},
    {"COLUMNS", mwColumns},
    {"DATA", mwData},
    {"REGION", mwRegion},
    {"PLINE", mwPline},
    {"POINT", mwPoint},
    {"LINE", mwLine},
    {"ARC", mwArc},
    {"ELLIPSE", mwEllipse},
    {"RECT", mwRect},
    {"ROUNDRECT", mwRoundRect},
    {"TEXT", mwText},
    {"MULTIPOINT", mwMultiPoint},
    {"COLLECTION", mwCollection},
    {"NONE", mwNoneObject},
    {"PEN", mwPen},
    {"BRUSH", mwBrush},
    {"CENTER", mwCenter},
    {"FONT", mwFont},
    {"SYMBOL", mwSymbol},
};
constexpr std::size_t LongestWord = 10;

// The first word of Line: the run of ASCII letters after its leading blanks,
// letter case ignored. Rest is what follows the word.
TMifWord FirstWord(std::string_view Line, std::string_view& Rest) {
  std::size_t At = 0;
  while (At < Line.size() && IsAsciiBlank(Line[At])) ++At;
  const std::size_t Start = At;
  while (At < Line.size() && IsAsciiLetter(Line[At])) ++At;
  Rest = Line.substr(At);
  const std::size_t Length = At - Start;
  if (Length == 0) return mwNone;
  if (Length > LongestWord) return mwOther;
  char Word[LongestWord];
  for (std::size_t I = 0; I < Length; ++I) Word[I] = AsciiUpper(Line[Start + I]);
  const std::string_view Text(Word, Length);
  for (const TWordName& Name : WordNames)
    if (Name.Text == Text) return Name.Word;
  return mwOther;
}

bool IsObjectWord(TMifWord Word) { return Word >= mwRegion && Word <= mwNoneObject; }

TObjectAttribute AttributeOf(TMifWord Word) {
  switch (Word) {
  case mwPen:
    return oaPen;
  case mwBrush:
    return oaBrush;
  case mwCenter:
    return oaCenter;
  case mwFont:
    return oaFont;
  case mwSymbol:
    return oaSymbol;
  default:
    return oaNone;
  }
}

// The kinds of section a COLLECTION holds, one bit each.
unsigned NestedBit(TMifWord Word) {
  switch (Word) {
  case mwRegion:
    return 1;
  case mwPline:
    return 2;
  case mwMultiPoint:
    return 4;
  default:
    return 0;
  }
}

// At most this many bytes of a clause or POINT line go to the tokenizer: the
// values used stand at the start, and a line of megabytes must not become
// millions of tokens.
constexpr std::size_t TokenizedBytes = 4096;

// The shortest point line: a digit, a blank, a digit and the line end.
constexpr std::uint64_t ShortestPointLine = 4;

// The most points that the rest of the input could hold.
int MostPoints(const TMifLineReader& Reader, std::int64_t Count) {
  const std::uint64_t Possible = Reader.Remaining() / ShortestPointLine + 1;
  const std::uint64_t Wanted = Count < 0 ? 0 : static_cast<std::uint64_t>(Count);
  return static_cast<int>(
      std::min<std::uint64_t>({Wanted, Possible, static_cast<std::uint64_t>(INT_MAX)}));
}

// ---------------------------------------------------------------------------
// MID values

// YYYYMMDD, optionally followed by the time of a date-time value (hhmmss or
// hhmmssmmm); the time counts only when WithTime is set.
bool ParseMidDate(std::string_view Text, bool WithTime, TDateTime& Value) {
  if (Text.size() < 8 || !std::all_of(Text.begin(), Text.end(), IsAsciiDigit)) return false;
  if (Text.size() != 8 && Text.size() != 14 && Text.size() != 17) return false;
  const auto Number = [&](std::size_t From, std::size_t Count) {
    int Result = 0;
    for (std::size_t I = From; I < From + Count; ++I) Result = Result * 10 + (Text[I] - '0');
    return Result;
  };
  TDateTime Date = 0;
  if (!TryEncodeDate(Number(0, 4), Number(4, 2), Number(6, 2), Date)) return false;
  if (WithTime && Text.size() > 8) {
    const int Hour = Number(8, 2), Minute = Number(10, 2), Second = Number(12, 2);
    const int MilliSecond = Text.size() == 17 ? Number(14, 3) : 0;
    if (Hour > 23 || Minute > 59 || Second > 59) return false;
    const TDateTime Time = EncodeTime(Hour, Minute, Second, MilliSecond);
    Date = Date < 0 ? Date - Time : Date + Time;
  }
  Value = Date;
  return true;
}

// A time of day: hhmmss or hhmmssmmm.
bool ParseMidTime(std::string_view Text, TDateTime& Value) {
  if ((Text.size() != 6 && Text.size() != 9) ||
      !std::all_of(Text.begin(), Text.end(), IsAsciiDigit))
    return false;
  const auto Number = [&](std::size_t From, std::size_t Count) {
    int Result = 0;
    for (std::size_t I = From; I < From + Count; ++I) Result = Result * 10 + (Text[I] - '0');
    return Result;
  };
  const int Hour = Number(0, 2), Minute = Number(2, 2), Second = Number(4, 2);
  if (Hour > 23 || Minute > 59 || Second > 59) return false;
  Value = EncodeTime(Hour, Minute, Second, Text.size() == 9 ? Number(6, 3) : 0);
  return true;
}

// Values come unquoted from the record reader. Date and time values are
// read into their types; one that does not read keeps its text, and an
// empty one leaves the field empty. Other values keep their text.
TFieldValue StoreValue(TDataType Type, std::string_view Value) {
  TFieldValue Stored;
  Stored.Type = varString;
  Stored.Text = Value;
  if (Type != dtDate && Type != dtDateTime && Type != dtTime) return Stored;
  const std::string_view Text = TrimBlanks(Value);
  TDateTime Moment = 0;
  if (Text.empty()) {
    Stored.Type = varEmpty;
    Stored.Text = {};
  } else if (Type == dtTime ? ParseMidTime(Text, Moment)
                            : ParseMidDate(Text, Type == dtDateTime, Moment)) {
    Stored.Type = Type == dtDateTime ? varDate : varDouble;
    Stored.Number = Moment;
    Stored.Text = {};
  }
  return Stored;
}

// The type of a column. The types of the format that the words below would
// take for others are known by their whole word: Time and DateTime are read
// as such, Logical keeps its T and F as text, and LargeInt keeps its digits
// as text in a decimal field (a double would drop some). Any other type goes
// by the words its text contains, later words of the table winning; a type
// with none of them is dtFloat.
TDataType ColumnType(std::string_view TypeText) {
  std::string_view Word = SkipBlanks(TypeText);
  Word =
      Word.substr(0, static_cast<std::size_t>(
                         std::find_if_not(Word.begin(), Word.end(), IsAsciiLetter) - Word.begin()));
  struct TTypeName {
    const char* Name;
    TDataType Type;
  };
  static constexpr TTypeName TypeNames[] = {
      {"TIME", dtTime}, {"DATETIME", dtDateTime}, {"LOGICAL", dtString}, {"LARGEINT", dtDecimal}};
  for (const TTypeName& Name : TypeNames)
    if (SameAscii(Word, Name.Name)) return Name.Type;
  const std::string Type = UpperCaseAscii(TypeText);
  struct TTypeWord {
    const char* Word;
    TDataType Type;
  };
  static constexpr TTypeWord TypeWords[] = {{"CHAR", dtString},       {"FLOAT", dtFloat},
                                            {"DECIMAL", dtDecimal},   {"INTEGER", dtInteger},
                                            {"SMALLINT", dtSmallInt}, {"DATE", dtDate}};
  TDataType Result = dtFloat;
  for (const TTypeWord& Word : TypeWords)
    if (Type.find(Word.Word) != std::string::npos) Result = Word.Type;
  return Result;
}

} // namespace

// ---------------------------------------------------------------------------
// MIFColorToColor

TColor MIFColorToColor(int Value) {
  const int Red = std::min(255, Value / 65536);
  const int Rest = Value % 65536;
  const int Green = std::min(255, Rest / 256);
  const int Blue = std::min(255, Rest % 256);
  return static_cast<TColor>((Red & 0xFF) | (Green & 0xFF) << 8 | (Blue & 0xFF) << 16);
}

// ---------------------------------------------------------------------------
// TMifReader

TMifReader::TMifReader(TMapLayer& Layer, TLoadMode Mode)
    : FLayer(Layer), FMap(Layer.Map()), FMode(Mode) {
  // Signed and exponent numbers stay whole; blanks, tabs, parentheses and
  // commas only separate.
  FClauses.SetDelimiters(TSyntaxParser::DefaultDelimiters() - TDelimiters{'+', '-', '.'});
  FClauses.SetSkipChars(TSetOfChar{' ', '\t', '(', ')', ','});
}

template <class TError>
void TMifReader::Fail(const TMifLineReader& Reader, const std::string& What) const {
  FailAt<TError>(Reader.Name(), Reader.Line(), What);
}

template <class TError>
void TMifReader::FailAt(const std::string& FileName, std::int64_t Line,
                        const std::string& What) const {
  FFailure = TLoadProblem{FileName, Line, What};
  throw TError(FileName + ":" + std::to_string(Line) + ": " + What);
}

void TMifReader::EndedEarly(const std::string& What) {
  if (FMode == lmKeepGoing) Fail<EInOutError>(*FMif, What);
}

TMifReader::~TMifReader() = default;

std::string TMifReader::FindMidFile(const std::string& MifFileName) {
  for (const char* Extension : {".mid", ".MID"}) {
    const std::string Candidate = ChangeFileExt(MifFileName, Extension);
    if (FileExists(Candidate)) return Candidate;
  }
  const std::string Directory = ExtractFilePath(MifFileName);
  const std::string Wanted = ExtractFileName(ChangeFileExt(MifFileName, ".mid"));
  const std::string Base = Wanted.substr(0, Wanted.size() - 4);
  std::error_code Error;
  std::filesystem::directory_iterator Entries(Directory.empty() ? "." : Directory, Error);
  if (Error) return {};
  // The first choice keeps the base name as written; the second takes any
  // letter case of the whole name. The smallest name wins, so the choice
  // does not depend on the order of the directory.
  std::string ExactBase, AnyCase;
  for (const std::filesystem::directory_entry& Entry : Entries) {
    std::error_code EntryError;
    if (!Entry.is_regular_file(EntryError)) continue;
    const std::string Name = Entry.path().filename().string();
    if (!SameAscii(Name, Wanted)) continue;
    if (Name.starts_with(Base) && (ExactBase.empty() || Name < ExactBase)) ExactBase = Name;
    if (AnyCase.empty() || Name < AnyCase) AnyCase = Name;
  }
  const std::string& Found = ExactBase.empty() ? AnyCase : ExactBase;
  return Found.empty() ? std::string() : Directory + Found;
}

void TMifReader::ReadFile(const std::string& FileName) {
  const std::string MidName = FindMidFile(FileName);
  const TUpdateBracket Update(FMap);
  TMifLineReader Mif(FileName);
  std::optional<TMifLineReader> Mid;
  if (!MidName.empty())
    Mid.emplace(MidName);
  else
    TraceMessage("missing data file for vector file %S!", {FileName});
  Run(Mif, Mid ? &*Mid : nullptr);
}

void TMifReader::ReadText(std::string_view Mif, std::optional<std::string_view> Mid,
                          std::string_view Name) {
  const TUpdateBracket Update(FMap);
  TMifLineReader MifLines(Mif, std::string(Name));
  std::optional<TMifLineReader> MidLines;
  if (Mid) MidLines.emplace(*Mid, ChangeFileExt(Name, ".mid"));
  Run(MifLines, MidLines ? &*MidLines : nullptr);
}

// The end step: whatever happens, progress is stopped, the files are closed
// and the map leaves its update bracket with one repaint request. The guards
// are declared so that they end in that order.
void TMifReader::Run(TMifLineReader& Mif, TMifLineReader* Mid) {
  FMif = &Mif;
  FMid = Mid;
  FRecords.reset();
  if (Mid) FRecords.emplace(*Mid);
  FReport = {};
  FFailure.reset();
  FObject = nullptr;
  FMidEnded = false;
  FNested = 0;
  FNestedSeen = 0;
  FLayer.SetCharset("");
  TMapProgress Progress(
      FMap, 0, static_cast<int>(std::min<std::uint64_t>(Mif.Size() / 128, INT_MAX)), "Reading");
  Scan();
  Progress.Finish();
}

void TMifReader::ReportProgress() {
  if (FMap)
    FMap->ShowProgress(static_cast<int>(std::min<std::uint64_t>(FMif->Position() / 128, INT_MAX)));
}

// Every line is examined by its first word. Lines without a word (numbers,
// quoted texts, empty lines) are passed over; so are statements that are not
// read, and the geometry and clause lines of objects that are not read.
void TMifReader::Scan() {
  std::string_view Line;
  bool Have = FMif->ReadLine(Line);
  while (Have) {
    if (FMode == lmStrict) {
      Have = ReadStatement(Line);
      continue;
    }
    const std::int64_t StatementLine = FMif->Line();
    try {
      Have = ReadStatement(Line);
    } catch (const Exception&) {
      if (!FFailure) throw; // not a problem of the file: a host's or the system's
      Have = Recover(StatementLine, Line);
    }
  }
}

bool TMifReader::ReadStatement(std::string_view& Line) {
  std::string_view Rest;
  const TMifWord Word = FirstWord(Line, Rest);
  if (Word == mwNone) return FMif->ReadLine(Line);
  ReportProgress();
  if (IsObjectWord(Word)) {
    if (FNested > 0) {
      // A section of a COLLECTION: it belongs to the collection. A kind
      // seen before, or another object, ends the collection instead.
      const unsigned Bit = NestedBit(Word);
      if (Bit != 0 && (FNestedSeen & Bit) == 0) {
        FNestedSeen |= Bit;
        --FNested;
        return FMif->ReadLine(Line);
      }
      FNested = 0;
    }
    return ReadObject(Word, Rest, Line);
  }
  if (Word == mwDelimiter)
    ReadDelimiter(Rest);
  else if (Word == mwCharset)
    ReadCharset(Rest);
  else if (Word == mwColumns)
    ReadColumns(Rest);
  return FMif->ReadLine(Line);
}

bool TMifReader::ReadObject(TMifWord Word, std::string_view Rest, std::string_view& Line) {
  FObject = nullptr;
  if (Word == mwRegion)
    FObject = FLayer.NewObject(&NewMapObject<TRegion>);
  else if (Word == mwPline)
    FObject = FLayer.NewObject(&NewMapObject<TPolyline>);
  else if (Word == mwPoint)
    FObject = FLayer.NewObject(&NewMapObject<TSymbol>);
  ReadRecord(FObject);
  if (!FObject) {
    if (Word == mwCollection) {
      std::string_view Text = Rest;
      const std::string_view Token = NextToken(Text);
      std::int64_t Count = 0;
      if (!ParseMifInteger(Token, Count) || Count < 0)
        Fail<EConvertError>(*FMif, "expected a part count after COLLECTION, found " + Shown(Token));
      FNested = static_cast<int>(std::min<std::int64_t>(Count, 3));
      FNestedSeen = 0;
    }
    return FMif->ReadLine(Line);
  }
  if (Word == mwRegion)
    ReadRegion(*FObject, Rest);
  else if (Word == mwPline)
    ReadPolyline(*FObject, Rest);
  else
    ReadPoint(*FObject, Rest);
  const bool Have = ReadClauses(*FObject, Line);
  FObject = nullptr;
  return Have;
}

bool TMifReader::Recover(std::int64_t FailedLine, std::string_view& Line) {
  TLoadProblem Problem = std::move(*FFailure);
  FFailure.reset();
  TraceMessage("%S:%D: %S", {Problem.FileName, Problem.Line, Problem.Message});
  FReport.Problems.push_back(std::move(Problem));
  FNested = 0;
  if (FObject) {
    // Compared by address only: a handler may have freed it meanwhile.
    const TCustomMapObject* const Object = std::exchange(FObject, nullptr);
    for (int Index = FLayer.GetObjectCount() - 1; Index >= 0; --Index)
      if (FLayer.GetObjects(Index) == Object) {
        FLayer.DeleteObject(Index);
        ++FReport.ObjectsLeftOut;
        break;
      }
  }
  std::string_view Rest;
  if (FMif->Line() > FailedLine) {
    Line = FMif->LastLine();
    if (IsObjectWord(FirstWord(Line, Rest))) return true;
  }
  while (FMif->ReadLine(Line))
    if (IsObjectWord(FirstWord(Line, Rest))) return true;
  return false;
}

// The separator is the text between the quotes, as written (not
// upper-cased); without quotes, the text as written. A \t between the quotes
// stands for the tab.
void TMifReader::ReadDelimiter(std::string_view Rest) {
  std::string_view Text = TrimBlanks(Rest);
  if (!Text.empty() && Text.front() == '"') {
    Text.remove_prefix(1);
    const std::size_t Close = Text.find('"');
    if (Close != std::string_view::npos) Text = Text.substr(0, Close);
  }
  if (Text == "\\t") Text = "\t";
  if (Text.empty()) return; // no separator given: keep the tab of the format
  if (FRecords) FRecords->SetDelimiter(Text);
}

void TMifReader::ReadCharset(std::string_view Rest) {
  std::string_view Text = TrimBlanks(Rest);
  if (!Text.empty() && Text.front() == '"') {
    Text.remove_prefix(1);
    const std::size_t Close = Text.find('"');
    if (Close != std::string_view::npos) Text = Text.substr(0, Close);
  }
  FLayer.SetCharset(std::string(TrimBlanks(Text)));
}

// n column lines follow, each a name (its letter case kept), blanks and a
// type. A DATA statement ends a list that is shorter than its count; blank
// lines are not columns.
void TMifReader::ReadColumns(std::string_view Rest) {
  std::string_view Text = Rest;
  const std::string_view Token = NextToken(Text);
  std::int64_t Count = 0;
  if (!ParseMifInteger(Token, Count) || Count < 0)
    Fail<EConvertError>(*FMif, "expected a column count after COLUMNS, found " + Shown(Token));
  TDataFields& Fields = FLayer.Fields();
  Fields.Clear();
  FReport.ColumnTypes.clear();
  std::string_view Line;
  for (std::int64_t Column = 0; Column < Count;) {
    if (!FMif->ReadLine(Line)) return;
    std::string_view Definition = TrimBlanks(Line);
    if (Definition.empty()) continue;
    std::string_view After;
    if (FirstWord(Definition, After) == mwData && TrimBlanks(After).empty()) return;
    // A line without a blank is all type; its field has no name.
    const std::size_t Blank = static_cast<std::size_t>(
        std::find_if(Definition.begin(), Definition.end(), IsAsciiBlank) - Definition.begin());
    const bool Named = Blank < Definition.size();
    const std::string_view Name = Named ? Definition.substr(0, Blank) : std::string_view();
    const std::string_view Type = Named ? SkipBlanks(Definition.substr(Blank)) : Definition;
    Fields.Add(std::string(Name), ColumnType(Type), 0);
    FReport.ColumnTypes.emplace_back(Type);
    ++Column;
  }
}

// Objects beyond the last record keep the values they were made with. A
// quoted value still open at the end of the MID input has taken the rest of
// it: the objects before keep their records, and the problem is placed on
// the line where the record began.
void TMifReader::ReadRecord(TCustomMapObject* Object) {
  if (!FRecords || FMidEnded) return;
  TDataFields* const Fields = Object ? &Object->Fields() : nullptr;
  switch (FRecords->Read(Fields ? static_cast<std::size_t>(Fields->Count()) : 0)) {
  case TMidRecordReader::rrEnd:
    FMidEnded = true;
    return;
  case TMidRecordReader::rrUnclosed:
    FMidEnded = true;
    FailAt<EConvertError>(FMid->Name(), FRecords->FirstLine(),
                          "a quoted value of the record that begins here is never closed");
  case TMidRecordReader::rrRecord:
    break;
  }
  if (!Fields) return;
  const std::vector<std::string_view>& Values = FRecords->Values();
  const int Count = std::min(Fields->Count(), static_cast<int>(Values.size()));
  FValues.clear();
  for (int Index = 0; Index < Count; ++Index)
    FValues.push_back(
        StoreValue(Fields->FieldType(Index), Values[static_cast<std::size_t>(Index)]));
  Fields->SetValues(FValues);
}

std::int64_t TMifReader::StatementCount(std::string_view Rest, const char* Statement,
                                        const char* What) {
  std::string_view Text = Rest;
  std::string_view Token = NextToken(Text);
  if (Token.empty()) {
    // The count on a line of its own.
    std::string_view Line;
    do {
      if (!FMif->ReadLine(Line)) {
        EndedEarly(std::string("the file ends before the count of ") + Statement);
        return 0;
      }
    } while (IsBlankLine(Line));
    Text = Line;
    Token = NextToken(Text);
    if (!SkipBlanks(Text).empty()) Token = TrimBlanks(Line);
  }
  std::int64_t Count = 0;
  if (!ParseMifInteger(Token, Count) || Count < 0)
    Fail<EConvertError>(*FMif, std::string("expected ") + What + " after " + Statement +
                                   ", found " + Shown(Token));
  return Count;
}

bool TMifReader::ReadPartCount(std::int64_t& Count, const char* What) {
  std::string_view Line;
  do {
    if (!FMif->ReadLine(Line)) {
      EndedEarly(std::string("the file ends before the point count of ") + What);
      return false;
    }
  } while (IsBlankLine(Line));
  std::string_view Text = Line;
  const std::string_view Token = NextToken(Text);
  if (!ParseMifInteger(Token, Count) || Count < 0)
    Fail<EInOutError>(*FMif, std::string("expected the point count of ") + What + ", found " +
                                 Shown(TrimBlanks(Line)));
  return true;
}

namespace {

// Points read and not yet added to their list. They go in as runs, which
// widen the bounds of the list and of its part list once per run, with the
// same result as adding them one by one (it is the hot path of every load).
class TPointRun {
public:
  explicit TPointRun(TMapPoints& Points) : FPoints(Points) {}
  TPointRun(const TPointRun&) = delete;
  TPointRun& operator=(const TPointRun&) = delete;

  void Add(Extended X, Extended Y) {
    std::construct_at(&FItems[FCount], X, Y, 0);
    if (++FCount == Capacity) Flush();
  }
  void Flush() {
    FPoints.AddRun(std::span<const TMapPoint>(FItems, FCount));
    FCount = 0;
  }

private:
  static constexpr std::size_t Capacity = 256;
  TMapPoints& FPoints;
  std::size_t FCount = 0;
  union { // left unset: points are made in it as they are read
    TMapPoint FItems[Capacity];
  };
};

} // namespace

// A point a line: X, blanks, Y; the rest of the line is not read. Blank
// lines between points are passed over, and a line with X alone takes its Y
// from the next line that is not blank. Whatever ends the reading, the
// points read so far are in the list.
bool TMifReader::ReadPoints(TPart& Part, TParts&, std::int64_t Count, const char* What) {
  TMapPoints& Points = Part.Points();
  Points.Reserve(MostPoints(*FMif, Count));
  TPointRun Run(Points);
  try {
    std::string_view Line;
    Extended X = 0, Y = 0;
    for (std::int64_t Index = 0; Index < Count;) {
      if (!FMif->ReadLine(Line)) {
        Run.Flush();
        Points.ShrinkToFit();
        EndedEarly("the file ends after " + std::to_string(Index) + " of the " +
                   std::to_string(Count) + " points of " + What);
        return false;
      }
      switch (ScanMifPointLine(Line, FMif->Readable(), X, Y)) {
      case mpPoint:
        Run.Add(X, Y);
        ++Index;
        break;
      case mpOnlyX:
        Run.Add(X, ReadLoneY(Line));
        ++Index;
        break;
      case mpBlank:
        break;
      case mpMalformed: {
        std::string Message = "expected X and Y, found " + Shown(TrimBlanks(Line));
        std::string_view Rest;
        if (IsObjectWord(FirstWord(Line, Rest)))
          Message += ": the count of " + std::string(What) + " asks for " + std::to_string(Count) +
                     " points, the next object begins after " + std::to_string(Index);
        Fail<EInOutError>(*FMif, Message);
      }
      }
    }
  } catch (...) {
    Run.Flush();
    throw;
  }
  Run.Flush();
  return true;
}

// Numbers are read across line ends: a Y may stand on a later line than its
// X, after blank lines; the rest of its line is not read. Rare, so the text of
// the X line is kept for the message before the next line replaces it.
Extended TMifReader::ReadLoneY(std::string_view XLine) {
  const std::int64_t XLineNumber = FMif->Line();
  const std::string XText = Shown(TrimBlanks(XLine));
  std::string_view Line;
  for (;;) {
    if (!FMif->ReadLine(Line))
      FailAt<EInOutError>(FMif->Name(), XLineNumber, "expected X and Y, found " + XText);
    const char* Cursor = Line.data();
    Extended Y = 0;
    switch (ScanMifField(Cursor, Line.data() + Line.size(), FMif->Readable(), Y)) {
    case mfNumber:
      return Y;
    case mfEnd:
      break;
    case mfMalformed:
      Fail<EInOutError>(*FMif, "expected Y, found " + Shown(TrimBlanks(Line)));
    }
  }
}

void TMifReader::ReadRegion(TCustomMapObject& Object, std::string_view Rest) {
  const std::int64_t Rings = StatementCount(Rest, "REGION", "a ring count");
  for (std::int64_t Ring = 0; Ring < Rings; ++Ring) {
    std::int64_t Count = 0;
    const char* const What = "a ring";
    if (!ReadPartCount(Count, What)) return;
    if (!ReadPoints(Object.Parts().Add(), Object.Parts(), Count, What)) return;
  }
}

// PLINE n: one part of n points; PLINE MULTIPLE n: n sections, each a point
// count and its points, one part each. A count missing from the statement
// line stands on the next line.
void TMifReader::ReadPolyline(TCustomMapObject& Object, std::string_view Rest) {
  std::string_view Text = Rest;
  const std::string_view Token = NextToken(Text);
  if (SameAscii(Token, "MULTIPLE")) {
    const std::int64_t Sections = StatementCount(Text, "PLINE MULTIPLE", "a section count");
    for (std::int64_t Section = 0; Section < Sections; ++Section) {
      std::int64_t Count = 0;
      const char* const What = "a section";
      if (!ReadPartCount(Count, What)) return;
      if (!ReadPoints(Object.Parts().Add(), Object.Parts(), Count, What)) return;
    }
    return;
  }
  const std::int64_t Count = StatementCount(Rest, "PLINE", "a point count");
  ReadPoints(Object.Parts().Add(), Object.Parts(), Count, "a polyline");
}

void TMifReader::ReadPoint(TCustomMapObject& Object, std::string_view Rest) {
  SplitValues(Rest);
  if (FClauseValues.size() < 2)
    Fail<EListError>(*FMif, "POINT needs X and Y, found " + std::to_string(FClauseValues.size()) +
                                " values");
  Extended X = 0, Y = 0;
  for (std::size_t Index = 0; Index < 2; ++Index) {
    const std::string_view Value = FClauseValues[Index];
    if (!ParseMifNumber(Value, Index == 0 ? X : Y))
      Fail<EConvertError>(*FMif, Shown(Value) + " is not a valid coordinate in POINT");
  }
  static_cast<TSymbol&>(Object).SetPosition(X, Y);
}

// Most lines are plain and split without the tokenizer's items; the views
// last until the next line is read.
void TMifReader::SplitValues(std::string_view Rest) {
  const std::string_view Text = SkipBlanks(Rest).substr(0, TokenizedBytes);
  if (FClauses.SplitPlain(Text, FClauseValues)) return;
  FClauses.Read(Text, static_cast<std::int32_t>(std::min<std::int64_t>(FMif->Line(), INT32_MAX)),
                false, true);
  FClauseValues.clear();
  for (const TSyntaxItem& Item : FClauses) FClauseValues.emplace_back(Item.Value());
}

// The clauses change a copy of the object's styles, which the object then
// takes from the pool: objects with the same clauses share one block. What
// a clause changed before a failure stays, as on the object itself.
bool TMifReader::ReadClauses(TCustomMapObject& Object, std::string_view& Line) {
  std::optional<TStyles> Styles; // copied at the first clause
  bool Styled = false;
  const auto Restyle = [&] {
    if (Styled && Styles) Object.SetStyles(FStylePool.Share(*Styles));
  };
  try {
    for (;;) {
      if (!FMif->ReadLine(Line)) break;
      std::string_view Rest;
      const TObjectAttribute Attribute = AttributeOf(FirstWord(Line, Rest));
      if (Attribute == oaNone) {
        Restyle();
        return true;
      }
      if (!Styles) Styles = Object.Styles();
      Styled |= ApplyClause(Object, *Styles, Attribute, Rest);
    }
  } catch (...) {
    Styled = true; // a clause may have changed some values before it failed
    Restyle();
    throw;
  }
  Restyle();
  return false;
}

int TMifReader::IntegerItem(int Index, const char* Clause) const {
  const std::string_view Value = FClauseValues[static_cast<std::size_t>(Index)];
  std::int64_t Number = 0;
  if (!ParseMifInteger(Value, Number) || Number < INT32_MIN || Number > INT32_MAX)
    Fail<EConvertError>(*FMif, Shown(Value) + " is not a valid integer in " + Clause);
  return static_cast<int>(Number);
}

// PEN (width, pattern, colour) sets the pen colour; BRUSH (pattern,
// foreground[, background]) the brush colour; SYMBOL (shape, colour, size[,
// font name, style, rotation]) the shape of a point object and the font's
// colour, size and name of any object. A custom symbol ("file", colour,
// size, style) has no shape: its colour and size apply. The width and
// pattern of a pen, the pattern and background of a brush and the form,
// style bits and rotation of a symbol are kept beside them for drawing the
// styles as written. CENTER and FONT clauses are consumed without effect
// (FONT belongs to text objects, which are not read).
bool TMifReader::ApplyClause(TCustomMapObject& Object, TStyles& Styles, TObjectAttribute Attribute,
                             std::string_view Rest) {
  if (Attribute == oaCenter || Attribute == oaFont) return false;
  SplitValues(Rest);
  const int Values = static_cast<int>(FClauseValues.size());
  const auto Need = [&](int Count, const char* Clause) {
    if (Values < Count)
      Fail<EListError>(*FMif, std::string(Clause) + " needs " + std::to_string(Count) +
                                  " values, found " + std::to_string(Values));
  };
  switch (Attribute) {
  case oaPen:
    Need(3, "PEN");
    ApplyPen(Styles.Pen);
    return true;
  case oaBrush:
    Need(2, "BRUSH");
    ApplyBrush(Styles.Brush, Values);
    return true;
  case oaSymbol:
    Need(3, "SYMBOL");
    ApplySymbol(Object, Styles.Font, Values);
    return true;
  default:
    return false;
  }
}

void TMifReader::ApplyPen(TPen& Pen) const {
  const int Width = IntegerItem(0, "PEN");
  const int Pattern = IntegerItem(1, "PEN");
  const TColor Color = MIFColorToColor(IntegerItem(2, "PEN"));
  Pen.SetColor(Color);
  Pen.SetMifWidth(Width);
  Pen.SetMifPattern(Pattern);
}

void TMifReader::ApplyBrush(TBrush& Brush, int Values) const {
  const int Pattern = IntegerItem(0, "BRUSH");
  const TColor Fore = MIFColorToColor(IntegerItem(1, "BRUSH"));
  const TColor Back = Values >= 3 ? MIFColorToColor(IntegerItem(2, "BRUSH")) : clNone;
  Brush.SetColor(Fore);
  Brush.SetMifPattern(Pattern);
  Brush.SetMifBackColor(Back);
}

void TMifReader::ApplySymbol(TCustomMapObject& Object, TFont& Font, int Values) {
  const bool Custom = FClauseValues[0].starts_with('"');
  const int Shape = Custom ? 0 : IntegerItem(0, "SYMBOL");
  const TColor Color = MIFColorToColor(IntegerItem(1, "SYMBOL"));
  const int Size = IntegerItem(2, "SYMBOL");
  if (auto* Symbol = dynamic_cast<TSymbol*>(&Object); Symbol && !Custom) Symbol->SetShape(Shape);
  Font.SetColor(Color);
  Font.SetSize(Size);
  Font.SetMifSymbolStyle(0);
  Font.SetMifRotation(0);
  if (Custom) {
    Font.SetMifSymbolForm(msfCustom);
    return;
  }
  if (Values < 4) {
    Font.SetMifSymbolForm(msfClassic);
    return;
  }
  const int Style = Values >= 5 ? IntegerItem(4, "SYMBOL") : 0;
  const Extended Rotation = Values >= 6 ? NumberItem(5, "SYMBOL") : 0;
  // Objects that name the same font share the text of its name.
  std::string Name = Unquoted(FClauseValues[3]);
  if (Name != FNamedFont.Name()) FNamedFont.SetName(std::move(Name));
  Font.SetNameOf(FNamedFont);
  Font.SetMifSymbolForm(msfFont);
  Font.SetMifSymbolStyle(Style);
  Font.SetMifRotation(static_cast<double>(Rotation));
}

Extended TMifReader::NumberItem(int Index, const char* Clause) const {
  const std::string_view Value = FClauseValues[static_cast<std::size_t>(Index)];
  Extended Number = 0;
  if (!ParseMifNumber(Value, Number))
    Fail<EConvertError>(*FMif, Shown(Value) + " is not a valid number in " + Clause);
  return Number;
}

// ---------------------------------------------------------------------------
// The layer's side

// Handlers told of the progress and of each new object cannot delete the
// layer being read.
void TMapLayer::LoadFromFile(const std::string& FileName, const std::string& Name, TLoadMode Mode) {
  const TInUse Busy = Pin();
  FLoadReport = {};
  SetFileName(FileName);
  if (Name.empty()) SetName(ChangeFileExt(ExtractFileName(FileName), ""));
  TMifReader Reader(*this, Mode);
  Reader.ReadFile(FileName);
  FLoadReport = Reader.Report();
}

TObjectAttribute TMapLayer::IsObjAttrString(std::string_view Line) {
  std::string_view Rest;
  return AttributeOf(FirstWord(Line, Rest));
}

QString TMapLayer::DisplayText(std::string_view Text) const {
  return ::DisplayText(Text, FCharset);
}
