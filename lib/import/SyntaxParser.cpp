/*
 * Splits lines of text into items of this collection, classifies each item by the owning
 * tokenizer's current settings, joins the items back into text, deletes spaces and comments, and
 * finds an item by column. Read is the core loop. SplitPlain repeats that loop without making
 * items. ReadFromFile and ReadFromStrings feed lines to Read one by one and clear the items only
 * before the first line.
 */
#include "SyntaxParser.h"

#include "FileNames.h"
#include "NumberText.h"
#include "Progresser.h"
#include "Text.h"

#include <functional>
#include <optional>

namespace {

// Rules 0 to 4 of the kind: those that need no number test. Empty when the
// value is a number, an identifier or a reserved word.
std::optional<TSyntaxItemKind> LexicalKind(const std::string& Value, const TSyntaxParser& Parser) {
  if (Value.empty()) return sikWhiteSpace;
  if (Value == " ") return sikWhiteSpace;
  if (Value.size() == 1 && Parser.Delimiters().Contains(Value.front())) return sikWhiteSpace;
  if (Value.starts_with(Parser.CommentsFlag())) return sikComment;
  if (Value.front() == Parser.Quote()) return sikString;
  return std::nullopt;
}

// With an empty CommentsFlag, every item that rules 0 to 2 do not call white space counts as a
// comment here, so Pack deletes it.
bool IsPacked(const TSyntaxItem& Item, const TSyntaxParser& Parser) {
  return Item.Value() == " " || LexicalKind(Item.Value(), Parser) == sikComment;
}

// Whether Text lies within the characters of one of Parser's items.
bool RefersToItem(std::string_view Text, const TSyntaxParser& Parser) {
  // std::less gives a total order over pointers into unrelated strings, which the built-in < does
  // not promise.
  const std::less<const char*> Before;
  for (const TSyntaxItem& Item : Parser) {
    const std::string& Value = Item.Value();
    const char* First = Value.data();
    const char* Last = First + Value.size();
    // Text counts as inside when it lies within [First, Last]. Such a view would be left dangling
    // once Clear destroys the items.
    if (!Before(Text.data(), First) && !Before(Last, Text.data() + Text.size())) return true;
  }
  return false;
}

} // namespace

// ---------------------------------------------------------------------------
// TSyntaxItem

TSyntaxItemKind TSyntaxItem::Kind() const {
  const TSyntaxParser* Owner = SyntaxParser();
  // Built once with the constructor's defaults, so items that belong to no tokenizer share one set
  // of settings.
  static const TSyntaxParser Defaults;
  const TSyntaxParser& Parser = Owner ? *Owner : Defaults;

  if (const std::optional<TSyntaxItemKind> Lexical = LexicalKind(FValue, Parser)) return *Lexical;
  // A reserved word replaces both results of the number test, so it can be
  // looked up first.
  if (Parser.ReservedWords().IndexOf(FValue) >= 0) return sikReservedWord;
  Extended Number = 0;
  return TryStrToFloat(FValue, Number) ? sikNumber : sikIdentifier;
}

TSyntaxParser* TSyntaxItem::SyntaxParser() const {
  // Null both when the item has no collection and when its collection is not a TSyntaxParser.
  return dynamic_cast<TSyntaxParser*>(Collection());
}

bool TSyntaxItem::Equal(std::string_view Text) const { return SameText(Text, FValue); }

// ---------------------------------------------------------------------------
// TSyntaxParser

TDelimiters TSyntaxParser::DefaultDelimiters() {
  return TDelimiters{'\t', '\n', '\r', ' ', '"', '\'', '(', ')', '*',
                     '+',  ',',  '-',  '.', '/', ':',  ';', '='};
}

// A null item class falls back to plain TSyntaxItem, so NewItem always has a maker to call.
TSyntaxParser::TSyntaxParser(TSyntaxItemClass ItemClass)
    : FItemClass(ItemClass ? ItemClass : &MakeSyntaxItem<TSyntaxItem>),
      FDelimiters(DefaultDelimiters()) {}

std::unique_ptr<TSyntaxItem> TSyntaxParser::NewItem() { return FItemClass(this); }

TSyntaxItem& TSyntaxParser::Add(std::string_view Value, std::int32_t Offset, std::int32_t Line) {
  TSyntaxItem& Item = TCollection::Add();
  // A tab delimiter token is therefore stored as " ", and Pack deletes it like a space.
  Item.SetValue(Value == "\t" ? std::string_view(" ") : Value);
  Item.SetOffset(Offset);
  Item.SetLine(Line);
  return Item;
}

void TSyntaxParser::Read(std::string_view Text, std::int32_t Line, bool Raw, bool ClearFirst) {
  if (ClearFirst) {
    // Clear would free the characters Text views. The copy belongs to no item, so the nested call
    // clears at once.
    if (!Text.empty() && RefersToItem(Text, *this)) {
      // The text would go with the items: read a copy of it.
      const std::string Copy(Text);
      Read(Copy, Line, Raw, ClearFirst);
      return;
    }
    Clear();
  }

  // The pending token is always the run Text[Start, I): its offset is Start.
  const bool Comments = !Raw && FCommentsFlag.size() == 1;
  const char Comment = Comments ? FCommentsFlag.front() : '\0';
  const bool StoreComments = !FSkipKinds.Contains(sikComment);
  const auto Column = [](std::size_t Position) { return static_cast<std::int32_t>(Position); };
  std::size_t Start = 0;
  bool InString = false;
  // A run of length zero stores nothing, so adjacent delimiters make no empty items.
  const auto Flush = [&](std::size_t I) {
    if (I > Start) Add(Text.substr(Start, I - Start), Column(Start), Line);
  };

  const std::size_t Size = Text.size();
  for (std::size_t I = 0; I < Size; ++I) {
    const char C = Text[I];
    if (Comments && !InString && C == Comment) {
      Flush(I);
      // The comment keeps its marker and runs to the end of the line. The return skips the final
      // Flush.
      if (StoreComments) Add(Text.substr(I), Column(I), Line);
      return;
    }
    // A string token keeps both quotes. For a"b c"d the items are a, "b c" and d, and the space
    // stays inside the string.
    if (!Raw && C == FQuote) {
      if (InString) {
        Add(Text.substr(Start, I + 1 - Start), Column(Start), Line);
        Start = I + 1;
        InString = false;
      } else {
        Flush(I);
        Start = I;
        InString = true;
      }
    } else if (!InString && FDelimiters.Contains(C)) {
      Flush(I);
      // A skip character still ends the pending token; it is only left unstored.
      if (!FSkipChars.Contains(C)) Add(Text.substr(I, 1), Column(I), Line);
      Start = I + 1;
    }
    // Any other character joins the pending token.
  }
  // Stores the last pending run. An unclosed string runs from its quote to the end of the line.
  Flush(Size);
}

// The loop of Read, giving up where Read would store anything but a
// token of plain characters or a quoted text.
bool TSyntaxParser::SplitPlain(std::string_view Text, std::vector<std::string_view>& Values) const {
  // On false, Values may already hold the tokens found before the point of failure.
  Values.clear();
  // There is no Raw flag here, so the quote and a one-character comment marker always act.
  const bool Comments = FCommentsFlag.size() == 1;
  const char Comment = Comments ? FCommentsFlag.front() : '\0';
  std::size_t Start = 0;
  bool InString = false;
  const auto Flush = [&](std::size_t I) {
    if (I == Start) return true;
    // A lone tab can be pending only when tab is not a delimiter. Read would store it as a space,
    // which no view of Text can show.
    if (I - Start == 1 && Text[Start] == '\t') return false; // Add stores it as a space
    Values.push_back(Text.substr(Start, I - Start));
    return true;
  };
  const std::size_t Size = Text.size();
  for (std::size_t I = 0; I < Size; ++I) {
    const char C = Text[I];
    if (Comments && !InString && C == Comment) return false;
    if (C == FQuote) {
      if (InString) {
        Values.push_back(Text.substr(Start, I + 1 - Start));
        Start = I + 1;
        InString = false;
      } else {
        if (!Flush(I)) return false;
        Start = I;
        InString = true;
      }
    } else if (!InString && FDelimiters.Contains(C)) {
      // A delimiter outside SkipChars would become its own stored token, which this split cannot
      // give.
      if (!FSkipChars.Contains(C) || !Flush(I)) return false;
      Start = I + 1;
    }
  }
  return Flush(Size);
}

void TSyntaxParser::ReadFromStrings(const TStringList& Lines) {
  TProgressScope Progress(0, Lines.Count() - 1, "Reading source");
  for (int Index = 0; Index < Lines.Count(); ++Index) {
    Progress.Show(Index);
    // Only the first line clears, so an empty list leaves the earlier items in place.
    Read(Lines[Index], Index, false, Index == 0);
  }
  Progress.Finish();
}

void TSyntaxParser::ReadFromFile(const std::string& FileName) {
  if (!FileExists(FileName)) return;
  TStringList Lines;
  Lines.LoadFromFile(FileName);
  ReadFromStrings(Lines);
}

void TSyntaxParser::Write(std::string& Text) const {
  // The first pass sums the lengths so the text is reserved once before the second pass appends.
  std::size_t Size = 0;
  for (const TSyntaxItem& Item : *this) Size += Item.Value().size();
  Text.clear();
  Text.reserve(Size);
  for (const TSyntaxItem& Item : *this) Text += Item.Value();
}

std::string TSyntaxParser::Text() const {
  std::string Result;
  Write(Result);
  return Result;
}

void TSyntaxParser::Pack() {
  TProgressScope Progress(0, Count() - 1, "Packing Data");
  // Walking backwards means a deletion never shifts an item that has not been visited yet.
  for (int Index = Count() - 1; Index >= 0; --Index) {
    Progress.Show(Count() - Index - 1);
    if (IsPacked(GetItem(Index), *this)) Delete(Index);
  }
  Progress.Finish();
}

TSyntaxItem* TSyntaxParser::ItemFromOffset(std::int32_t Offset) const {
  for (TSyntaxItem& Item : *this) {
    // The difference is taken in 64 bits so that extreme int32 offsets cannot overflow. For
    // example, Offset 7 and an item at column 5 of length 3 give Column 2, which is below 3, so
    // that item matches. Line is ignored.
    const std::int64_t Column = std::int64_t{Offset} - Item.Offset();
    if (Column >= 0 && Column < Item.Length()) return &Item;
  }
  return nullptr;
}
