#include "MidRecordReader.h"

namespace {

constexpr char Quote = '"';
constexpr std::size_t None = std::string_view::npos;

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

} // namespace

void TMidRecordReader::SetDelimiter(std::string_view Value) {
  FDelimiter.assign(Value);
  FQuoting = FDelimiter.find(Quote) == std::string::npos;
}

bool TMidRecordReader::AtDelimiter(std::string_view Text, std::size_t At) const {
  if (FDelimiter.size() == 1) return At < Text.size() && Text[At] == FDelimiter[0];
  return !FDelimiter.empty() && Text.substr(At).starts_with(FDelimiter);
}

std::size_t TMidRecordReader::FindDelimiter(std::string_view Text, std::size_t From) const {
  if (FDelimiter.empty()) return None;
  if (FDelimiter.size() == 1) return Text.find(FDelimiter[0], From);
  return Text.find(FDelimiter, From);
}

// Blanks that are not the start of a separator (a tab can be both).
std::size_t TMidRecordReader::SkipBlanks(std::string_view Text, std::size_t At) const {
  while (At < Text.size() && IsBlank(Text[At]) && !AtDelimiter(Text, At)) ++At;
  return At;
}

void TMidRecordReader::Put(std::string_view Value) {
  if (FCollect && FValues.size() < FMaxValues) FValues.push_back(Value);
}

void TMidRecordReader::PutQuoted(std::string_view Inner, bool Doubled) {
  if (!FCollect || FValues.size() >= FMaxValues) return;
  if (!Doubled) {
    FValues.push_back(Inner);
    return;
  }
  // FUnquoted was given room for the whole record, so earlier values in it
  // do not move. Inside a quoted value quotes come in pairs: each pair is
  // copied as its first quote, with the text before it.
  const std::size_t Start = FUnquoted.size();
  std::size_t From = 0;
  for (std::size_t Pair; (Pair = Inner.find(Quote, From)) != None; From = Pair + 2)
    FUnquoted.append(Inner.substr(From, Pair + 1 - From));
  FUnquoted.append(Inner.substr(From));
  FValues.push_back(std::string_view(FUnquoted).substr(Start));
}

void TMidRecordReader::PutJoined(std::string_view Text) {
  if (!FCollect || FValues.size() >= FMaxValues) return;
  const std::size_t Start = FUnquoted.size();
  bool Inside = false;
  for (std::size_t At = 0; At < Text.size(); ++At) {
    if (Text[At] != Quote)
      FUnquoted += Text[At];
    else if (Inside && At + 1 < Text.size() && Text[At + 1] == Quote)
      FUnquoted += Text[++At];
    else
      Inside = !Inside;
  }
  FValues.push_back(std::string_view(FUnquoted).substr(Start));
}

// The first separator after Close. A value of many quoted parts asks for it
// after each; the answer of the last search holds while it lies beyond
// Close, so the text is searched once.
std::size_t TMidRecordReader::DelimiterAfter(std::string_view Text, std::size_t Close,
                                             TSplit& State) const {
  if (State.Delimiter != None ? State.Delimiter > Close : State.SearchedTo == Text.size())
    return State.Delimiter;
  State.Delimiter = FindDelimiter(Text, Close + 1);
  State.SearchedTo = Text.size();
  return State.Delimiter;
}

// After the closing quote of a quoted value, a quote before the next
// separator opens the value's next quoted part; the parts join, and the text
// between them is kept as it stands.
bool TMidRecordReader::Split(std::string_view Text, TSplit& State) {
  for (;;) {
    if (!State.InQuote) {
      const std::size_t First = FQuoting ? SkipBlanks(Text, State.ValueStart) : State.ValueStart;
      if (First < Text.size() && Text[First] == Quote && FQuoting) {
        State.InQuote = true;
        State.Joined = false;
        State.Doubled = false;
        State.Delimiter = None;
        State.SearchedTo = 0;
        State.Open = First;
        State.Pos = First + 1;
      } else {
        const std::size_t End = FindDelimiter(Text, State.ValueStart);
        Put(Text.substr(State.ValueStart, End == None ? None : End - State.ValueStart));
        if (End == None) return true;
        State.ValueStart = End + FDelimiter.size();
        continue;
      }
    }
    std::size_t Close = State.Pos;
    for (;;) {
      Close = Text.find(Quote, Close);
      if (Close == None) {
        State.Pos = Text.size();
        return false;
      }
      if (Close + 1 < Text.size() && Text[Close + 1] == Quote) {
        State.Doubled = true;
        Close += 2;
        continue;
      }
      break;
    }
    if (!State.Joined && (Close + 1 == Text.size() || AtDelimiter(Text, Close + 1))) {
      // The usual quoted value: its separator follows the closing quote.
      State.InQuote = false;
      PutQuoted(Text.substr(State.Open + 1, Close - State.Open - 1), State.Doubled);
      if (Close + 1 == Text.size()) return true;
      State.ValueStart = Close + 1 + FDelimiter.size();
      continue;
    }
    const std::size_t End = DelimiterAfter(Text, Close, State);
    const std::size_t ValueEnd = End == None ? Text.size() : End;
    const std::size_t Reopen = Text.substr(0, ValueEnd).find(Quote, Close + 1);
    if (Reopen != None) {
      State.Joined = true;
      State.Pos = Reopen + 1;
      continue;
    }
    State.InQuote = false;
    std::size_t Last = ValueEnd; // the blanks after the closing quote are not part of the value
    while (Last > Close + 1 && IsBlank(Text[Last - 1])) --Last;
    if (!State.Joined && Last == Close + 1)
      PutQuoted(Text.substr(State.Open + 1, Close - State.Open - 1), State.Doubled);
    else
      PutJoined(Text.substr(State.Open, Last - State.Open));
    if (End == None) return true;
    State.ValueStart = End + FDelimiter.size();
  }
}

// The record on one line, the usual case, is split where the line lies. A
// line that ends inside a quoted value is gathered with the lines that
// follow until the value closes; the gathering goes on from where the
// search for the closing quote stopped, so it reads each byte once, and the
// whole record is split once at the end.
TMidRecordReader::TResult TMidRecordReader::Read(std::size_t MaxValues) {
  FValues.clear();
  FUnquoted.clear();
  FMaxValues = MaxValues;
  std::string_view Line;
  if (!FInput.ReadLine(Line)) return rrEnd;
  FFirstLine = FInput.Line();
  FUnquoted.reserve(Line.size());
  TSplit State;
  FCollect = true;
  if (Split(Line, State)) return rrRecord;

  FValues.clear();
  FCollect = false;
  FRecord.assign(Line);
  for (;;) {
    if (!FInput.ReadLine(Line)) {
      FRecord = std::string(); // it may have grown to the rest of the input
      return rrUnclosed;
    }
    FRecord += '\n';
    FRecord += Line;
    if (Split(FRecord, State)) break;
  }
  FCollect = true;
  FUnquoted.clear();
  FUnquoted.reserve(FRecord.size());
  State = TSplit();
  Split(FRecord, State);
  return rrRecord;
}
