/*
 * Holds a record's fields. Each TDataField shares its settings block through a shared pointer and
 * copies it only when writing to it. TDataFields can also sit packed: a shared shape of
 * definitions plus one byte buffer of values, with no field objects. Assign produces that packed
 * form. Reading a field through GetItem, FieldByName or GetDisplayed makes the field object on
 * demand. Reserve, InsertItem and Delete first make every field and drop the buffer. Packed(Index)
 * decides whether a value or definition comes from the buffer and shape or from a made field.
 */
#include "DataFields.h"

#include "Errors.h"
#include "Format.h"
#include "NumberText.h"
#include "Text.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

bool IsDateType(TDataType Type) { return Type == dtDateTime || Type == dtDate || Type == dtTime; }

} // namespace

const std::shared_ptr<const TDataField::TDefinition>& TDataField::EmptyDefinition() {
  // The static holds one reference itself, so any field pointing at this block sees a use count
  // above 1, and OwnDefinition copies it before the first write.
  static const std::shared_ptr<const TDefinition> Empty = std::make_shared<TDefinition>();
  return Empty;
}

TDataField::TDefinition& TDataField::OwnDefinition() {
  // A block held by anyone else, such as another field, a shape or the empty definition, is copied
  // first, so the change reaches no other holder.
  if (FDefinition.use_count() != 1) FDefinition = std::make_shared<TDefinition>(*FDefinition);
  // Nobody else holds the block now, and every block is made as a mutable
  // object (make_shared<TDefinition>), so writing to it is sound.
  return const_cast<TDefinition&>(*FDefinition);
}

void TDataField::SetIsPrimaryKey(bool Value) {
  // Each setter writes only on a real change, so an unchanged value never forces a copy of a
  // shared block.
  if (Value != IsPrimaryKey()) OwnDefinition().IsPrimaryKey = Value;
}

void TDataField::SetSize(int Value) {
  if (Value != Size()) OwnDefinition().Size = Value;
}

void TDataField::SetName(std::string Value) {
  if (Value != Name()) OwnDefinition().Name = std::move(Value);
}

void TDataField::SetDataType(TDataType Value) {
  if (Value != DataType()) OwnDefinition().DataType = Value;
  // This runs even when the type did not change, so setting dtString on a text field of size 0
  // gives it size 255.
  if (DataType() == dtString && Size() == 0) SetSize(255);
}

void TDataField::SetDefaultValue(TVariant Value) {
  OwnDefinition().DefaultValue = std::move(Value);
}

void TDataField::SetVisible(bool Value) {
  if (Value != Visible()) OwnDefinition().Visible = Value;
}

// Date types show their value as date or time text. An empty value shows as
// empty text and a text value (a date the reader could not read) as itself,
// rather than as the day count 0 or a conversion error.
std::string TDataField::GetAsString() const {
  if (!IsDateType(DataType()) || FValue.IsEmpty() || FValue.VarType() == varString)
    return FValue.ToString();
  const TDateTime Value = FValue.ToDouble();
  switch (DataType()) {
  case dtDate:
    return DateToStr(Value);
  case dtTime:
    return TimeToStr(Value);
  default:
    return DateTimeToStr(Value);
  }
}

std::int32_t TDataField::GetAsInteger() const { return FValue.ToInteger(); }

// Reads the value's text, while GetAsDecimal reads its number.
Extended TDataField::GetAsFloat() const { return StrToFloat(FValue.ToString()); }

Extended TDataField::GetAsDecimal() const { return FValue.ToDouble(); }

TDateTime TDataField::GetAsDateTime() const { return FValue.ToDouble(); }

TDateTime TDataField::GetAsDate() const { return FValue.ToDouble(); }

TDateTime TDataField::GetAsTime() const { return FValue.ToDouble(); }

std::string TDataField::GetDataTypeName() const {
  switch (DataType()) {
  case dtString:
    // A text field of the default size gives Char(255).
    return Format("Char(%D)", {Size()});
  case dtFloat:
    return "Float";
  case dtDecimal:
    return "Decimal";
  case dtInteger:
    return "Integer";
  case dtSmallInt:
    return "SmallInt";
  case dtDateTime:
    return "DateTime";
  case dtDate:
    return "Date";
  case dtTime:
    return "Time";
  }
  // A type outside the listed cases has no name and gives empty text.
  return {};
}

void TDataField::AssignTo(TCollectionItem& Dest) const {
  auto* Field = dynamic_cast<TDataField*>(&Dest);
  // The type check comes before the self test, so a wrong destination raises even for a
  // self-assignment.
  if (!Field) RaiseAssignError(typeid(*this), typeid(Dest));
  if (Field == this) return;
  // Shares the source's block instead of copying it; copy-on-write in OwnDefinition keeps later
  // edits apart.
  Field->FDefinition = FDefinition;
  Field->SetValue(FValue);
  // Setting the type last gives a text field of size 0 the size 255.
  Field->SetDataType(DataType());
}

// ---------------------------------------------------------------------------
// Packed values

// The buffer: each value in field order as its type byte and its bytes:
// none for empty, 4 for an integer, 8 for a double or date, and for a text
// its length (one byte below 255, else 255 and four bytes) and its bytes.
// Values are found by walking from the first: records are short, and this
// keeps a record of short texts in few bytes.
class TDataFields::TPacked {
public:
  using TLength = std::uint32_t;
  // Lengths 0 to 254 fit in the one length byte; 255 marks that a four-byte length follows. A text
  // of 300 bytes takes 1 + 5 + 300 = 306 bytes.
  static constexpr unsigned LongText = 255;

  // The bytes a value takes.
  static std::size_t SizeOf(const TFieldValue& Value) {
    // Must agree with Write and SlotSize, since Build sizes the buffer with it and Slot walks the
    // buffer with SlotSize.
    switch (Value.Type) {
    case varInteger:
      return 1 + sizeof(std::int32_t);
    case varDouble:
    case varDate:
      return 1 + sizeof(double);
    case varString:
      return 1 + LengthSize(Value.Text.size()) + Value.Text.size();
    case varEmpty:
      break;
    }
    return 1;
  }

  // The bytes of value Index in Buffer (type byte first).
  static std::span<const std::byte> Slot(const std::byte* Buffer, int Index) {
    const std::byte* At = Buffer;
    // Reaching value Index costs one step per earlier value.
    for (int Skipped = 0; Skipped < Index; ++Skipped) At += SlotSize(At);
    return {At, SlotSize(At)};
  }

  // The bytes of the first Count values.
  static std::size_t Size(const std::byte* Buffer, int Count) {
    // Count must be at least 1; Assign checks Total before calling.
    const std::span<const std::byte> Last = Slot(Buffer, Count - 1);
    return static_cast<std::size_t>(Last.data() + Last.size() - Buffer);
  }

  static TVariant Decode(std::span<const std::byte> Slot) {
    const auto Type = static_cast<TVarType>(Slot[0]);
    const std::byte* Data = Slot.data() + 1;
    switch (Type) {
    case varInteger: {
      std::int32_t Value = 0;
      std::memcpy(&Value, Data, sizeof Value);
      return TVariant(Value);
    }
    case varDouble:
    case varDate: {
      double Value = 0;
      std::memcpy(&Value, Data, sizeof Value);
      // The type byte alone tells a date from a plain double, because both store 8 bytes.
      return Type == varDate ? TVariant::FromDateTime(Value) : TVariant(Value);
    }
    case varString: {
      const std::size_t Length = TextLength(Data);
      const auto* Text = reinterpret_cast<const char*>(Data + LengthSize(Length));
      return TVariant(std::string(Text, Length));
    }
    case varEmpty:
      break;
    }
    return {};
  }

  // Writes Count values: SizeAt(Index) says the bytes of one, Write(Index,
  // Out) writes them. Null when every value is empty (one byte each).
  template <class TSizeAt, class TWrite>
  static std::unique_ptr<std::byte[]> Build(std::size_t Count, TSizeAt SizeAt, TWrite Write) {
    // With Count 0 the first pass finds no sizes, so AllEmpty stays true and the result is null.
    std::size_t Total = 0;
    bool AllEmpty = true;
    for (std::size_t Index = 0; Index < Count; ++Index) {
      const std::size_t Size = SizeAt(Index);
      Total += Size;
      AllEmpty = AllEmpty && Size == 1;
    }
    if (AllEmpty) return nullptr;
    // The buffer starts uninitialised. Write must fill exactly SizeAt(Index) bytes for each index,
    // and SizeAt must give the same answer in both passes, because Out advances by it.
    auto Buffer = std::make_unique_for_overwrite<std::byte[]>(Total);
    std::byte* Out = Buffer.get();
    for (std::size_t Index = 0; Index < Count; ++Index) {
      Write(Index, Out);
      Out += SizeAt(Index);
    }
    return Buffer;
  }

  static void Write(const TFieldValue& Value, std::byte* Out) {
    Out[0] = static_cast<std::byte>(Value.Type);
    switch (Value.Type) {
    case varInteger:
      std::memcpy(Out + 1, &Value.Integer, sizeof Value.Integer);
      return;
    case varDouble:
    case varDate:
      std::memcpy(Out + 1, &Value.Number, sizeof Value.Number);
      return;
    case varString: {
      const std::size_t Length = Value.Text.size();
      // A text longer than the four-byte length can express raises EConvertError instead of being
      // cut short.
      if (Length > std::numeric_limits<TLength>::max())
        throw EConvertError("An attribute text of " + std::to_string(Length) +
                            " bytes is too long to keep");
      if (Length < LongText) {
        Out[1] = static_cast<std::byte>(Length);
      } else {
        Out[1] = static_cast<std::byte>(LongText);
        const auto Long = static_cast<TLength>(Length);
        std::memcpy(Out + 2, &Long, sizeof Long);
      }
      std::memcpy(Out + 1 + LengthSize(Length), Value.Text.data(), Length);
      return;
    }
    case varEmpty:
      return;
    }
  }

  // A variant as a value to pack (its text stays where it is).
  static TFieldValue ValueOf(const TVariant& Variant) {
    TFieldValue Value;
    Value.Type = Variant.VarType();
    if (Value.Type == varInteger) Value.Integer = Variant.ToInteger();
    if (Value.Type == varDouble || Value.Type == varDate) Value.Number = Variant.ToDouble();
    if (const std::string* Text = Variant.Text()) Value.Text = *Text;
    return Value;
  }

private:
  static std::size_t LengthSize(std::size_t Length) {
    return Length < LongText ? 1 : 1 + sizeof(TLength);
  }
  static std::size_t TextLength(const std::byte* At) {
    const auto Short = static_cast<unsigned>(At[0]);
    if (Short < LongText) return Short;
    TLength Long = 0;
    std::memcpy(&Long, At + 1, sizeof Long);
    return Long;
  }
  static std::size_t SlotSize(const std::byte* At) {
    switch (static_cast<TVarType>(At[0])) {
    case varInteger:
      return 1 + sizeof(std::int32_t);
    case varDouble:
    case varDate:
      return 1 + sizeof(double);
    case varString: {
      const std::size_t Length = TextLength(At + 1);
      return 1 + LengthSize(Length) + Length;
    }
    case varEmpty:
      break;
    }
    return 1;
  }
};

// ---------------------------------------------------------------------------
// TDataFields

namespace {

// The packed bytes of value Index of Values; null Values are all empty.
template <class TPacked>
std::span<const std::byte> PackedSlot(const std::unique_ptr<std::byte[]>& Values, int Index) {
  // One varEmpty type byte stands in for every value of a null buffer.
  static constexpr std::byte Empty[] = {static_cast<std::byte>(varEmpty)};
  return Values ? TPacked::Slot(Values.get(), Index) : std::span<const std::byte>(Empty);
}

} // namespace

TDataFields::~TDataFields() { Clear(); }

int TDataFields::Count() const {
  // With nothing made, the count comes from the shape; after the first Make, FItems is sized to
  // that same count.
  if (FPacked && FItems.empty()) return static_cast<int>(FShape->Definitions.size());
  return static_cast<int>(FItems.size());
}

bool TDataFields::Packed(int Index) const {
  // A field is packed when packing is on and no field object has been made for it yet.
  return FPacked && (FItems.empty() || !FItems[static_cast<std::size_t>(Index)]);
}

const TDataField::TDefinition& TDataFields::DefinitionAt(int Index) const {
  const auto At = static_cast<std::size_t>(Index);
  return Packed(Index) ? *FShape->Definitions[At] : *FItems[At]->FDefinition;
}

TVariant TDataFields::ValueAt(int Index) const {
  if (!Packed(Index)) return FItems[static_cast<std::size_t>(Index)]->FValue;
  return TPacked::Decode(PackedSlot<TPacked>(FValues, Index));
}

TDataField& TDataFields::Make(int Index) const {
  // The first Make sizes FItems to Count with null slots; later calls fill single slots.
  if (FItems.empty()) FItems.List().resize(static_cast<std::size_t>(Count()));
  std::unique_ptr<TDataField>& Slot = FItems[static_cast<std::size_t>(Index)];
  if (!Slot) {
    auto Field = std::make_unique<TDataField>(const_cast<TDataFields*>(this));
    // The new field shares the shape's definition block and gets its own decoded copy of the
    // value.
    Field->FDefinition = FShape->Definitions[static_cast<std::size_t>(Index)];
    Field->FValue = ValueAt(Index);
    Slot = std::move(Field);
  }
  return *Slot;
}

void TDataFields::MakeAll() const {
  if (!FPacked) return;
  for (int Index = 0, Total = Count(); Index < Total; ++Index) Make(Index);
  // Every field now holds its value, so the buffer goes. The shape stays, and Shape compares
  // against it later.
  FValues.reset();
  FPacked = false;
}

std::shared_ptr<const TDataFields::TShape> TDataFields::Shape() const {
  // With nothing made, the packed shape is still exact.
  if (FPacked && FItems.empty()) return FShape;
  const int Total = Count();
  const auto Current = [&](int Index) -> const TDefinitionRef& {
    const auto At = static_cast<std::size_t>(Index);
    return Packed(Index) ? FShape->Definitions[At] : FItems[At]->FDefinition;
  };
  bool Same = FShape && static_cast<int>(FShape->Sources.size()) == Total;
  for (int Index = 0; Same && Index < Total; ++Index)
    Same = Current(Index) == FShape->Sources[static_cast<std::size_t>(Index)];
  if (Same) return FShape;
  auto Shape = std::make_shared<TShape>();
  Shape->Sources.reserve(static_cast<std::size_t>(Total));
  Shape->Definitions.reserve(static_cast<std::size_t>(Total));
  for (int Index = 0; Index < Total; ++Index) {
    const TDefinitionRef& Source = Current(Index);
    Shape->Sources.push_back(Source);
    // Text definitions of size 0 are given 255 in a copy of their own, while Sources keeps the
    // original pointer for the next comparison.
    if (Source->DataType == dtString && Source->Size == 0) {
      auto Sized = std::make_shared<TDataField::TDefinition>(*Source);
      Sized->Size = 255;
      Shape->Definitions.push_back(std::move(Sized));
    } else {
      Shape->Definitions.push_back(Source);
    }
  }
  // The packed fields keep their definitions in the new shape (a packed
  // definition never has a text size of 0), so it can stand in for the old.
  FShape = Shape;
  return Shape;
}

void TDataFields::Reserve(int Total) {
  MakeAll();
  // A negative Total reserves nothing.
  FItems.List().reserve(static_cast<std::size_t>(std::max(Total, 0)));
}

TDataField& TDataFields::InsertItem(int Index) {
  // Every field is made first, so the index check and the insertion work on FItems alone. Index
  // equal to Count appends.
  MakeAll();
  if (Index < 0 || Index > Count()) RaiseListIndexError(Index);
  auto Item = std::make_unique<TDataField>(this);
  TDataField& Result = *Item;
  FItems.List().insert(FItems.List().begin() + Index, std::move(Item));
  return Result;
}

void TDataFields::Delete(int Index) {
  // The index is checked before anything is unpacked.
  CheckIndex(Index);
  MakeAll();
  std::unique_ptr<TDataField> Item = std::move(FItems[static_cast<std::size_t>(Index)]);
  FItems.List().erase(FItems.List().begin() + Index);
  Release(*Item);
}

void TDataFields::Clear() {
  while (!FItems.empty()) {
    std::unique_ptr<TDataField> Item = std::move(FItems.List().back());
    FItems.List().pop_back();
    // Null slots are fields that were never made, so they have nothing to release.
    if (Item) Release(*Item);
  }
  FItems.Reset();
  FShape.reset();
  FValues.reset();
  FPacked = false;
}

TDataField& TDataFields::GetItem(int Index) const {
  CheckIndex(Index);
  // Reading a field by index makes it, so that index stops being packed.
  return Make(Index);
}

int TDataFields::IndexOf(const TCollectionItem* Item) const {
  if (!Item) return -1;
  // Only made fields are searched. With nothing made, FItems is empty and the result is -1.
  for (std::size_t Index = 0; Index < FItems.size(); ++Index)
    if (FItems[Index].get() == Item) return static_cast<int>(Index);
  return -1;
}

TDataType TDataFields::FieldType(int Index) const {
  CheckIndex(Index);
  // Reads the definition without making the field.
  return DefinitionAt(Index).DataType;
}

void TDataFields::SetValues(std::span<const TFieldValue> Values) {
  const int Total = Count();
  // Values beyond Count are ignored, and fields from Given on keep their values.
  const int Given = std::min(Total, static_cast<int>(Values.size()));
  if (FPacked) {
    // Made fields hold their own values (an empty one stands in for each);
    // the others are packed anew.
    const auto SizeAt = [&](std::size_t At) -> std::size_t {
      const int Index = static_cast<int>(At);
      if (!Packed(Index)) return 1;
      return Index < Given ? TPacked::SizeOf(Values[At])
                           : PackedSlot<TPacked>(FValues, Index).size();
    };
    FValues = TPacked::Build(
        static_cast<std::size_t>(Total), SizeAt, [&](std::size_t At, std::byte* Out) {
          const int Index = static_cast<int>(At);
          if (!Packed(Index)) {
            TPacked::Write(TFieldValue(), Out);
          } else if (Index < Given) {
            TPacked::Write(Values[At], Out);
          } else {
            const std::span<const std::byte> Old = PackedSlot<TPacked>(FValues, Index);
            std::memcpy(Out, Old.data(), Old.size());
          }
        });
  }
  // Made fields take their new values from their variants; the packed ones were handled above.
  for (int Index = 0; Index < Given; ++Index) {
    if (Packed(Index)) continue;
    const TFieldValue& Value = Values[static_cast<std::size_t>(Index)];
    TDataField& Field = *FItems[static_cast<std::size_t>(Index)];
    switch (Value.Type) {
    case varEmpty:
      Field.SetValue(TVariant());
      break;
    case varInteger:
      Field.SetValue(TVariant(Value.Integer));
      break;
    case varDouble:
      Field.SetValue(TVariant(Value.Number));
      break;
    case varDate:
      Field.SetValue(TVariant::FromDateTime(Value.Number));
      break;
    case varString:
      Field.SetValue(TVariant(std::string(Value.Text)));
      break;
    }
  }
}

TDataField& TDataFields::Add(std::string Name, TDataType DataType, int Size) {
  TDataField& Field = InsertItem(Count());
  Field.SetName(std::move(Name));
  // The size is set before the type, so a Size of 0 for text becomes 255.
  Field.SetSize(Size);
  Field.SetDataType(DataType);
  return Field;
}

TDataField& TDataFields::Insert(int Index, std::string Name, TDataType DataType, int Size) {
  TDataField& Field = InsertItem(Index);
  Field.SetName(std::move(Name));
  // Here the type is set before the size, so a Size of 0 stays 0. Shape gives such a definition
  // 255 only in its own copy.
  Field.SetDataType(DataType);
  Field.SetSize(Size);
  return Field;
}

// The copy shares the source's definitions as one block and packs its
// values; its fields are made when asked for.
void TDataFields::Assign(const TDataFields& Source) {
  if (&Source == this) return;
  // Taken before Clear so the shared definitions survive it. Asking for the shape also caches it
  // in Source.
  std::shared_ptr<const TShape> Shape = Source.Shape();
  const int Total = Source.Count();
  // Each value as it is packed: a packed one as its bytes, a made field's
  // from its variant.
  const auto MadeValue = [&](int Index) {
    return TPacked::ValueOf(Source.FItems[static_cast<std::size_t>(Index)]->FValue);
  };
  std::unique_ptr<std::byte[]> Values;
  // With nothing made in Source, its buffer is copied byte for byte; a null buffer or no fields
  // leaves Values null.
  if (Source.FPacked && Source.FItems.empty()) {
    // Nothing made: the bytes as they are.
    if (Source.FValues && Total > 0) {
      const std::size_t Size = TPacked::Size(Source.FValues.get(), Total);
      Values = std::make_unique_for_overwrite<std::byte[]>(Size);
      std::memcpy(Values.get(), Source.FValues.get(), Size);
    }
  } else {
    const auto SizeAt = [&](std::size_t At) -> std::size_t {
      const int Index = static_cast<int>(At);
      return Source.Packed(Index) ? PackedSlot<TPacked>(Source.FValues, Index).size()
                                  : TPacked::SizeOf(MadeValue(Index));
    };
    Values = TPacked::Build(
        static_cast<std::size_t>(Total), SizeAt, [&](std::size_t At, std::byte* Out) {
          const int Index = static_cast<int>(At);
          if (!Source.Packed(Index)) {
            TPacked::Write(MadeValue(Index), Out);
            return;
          }
          const std::span<const std::byte> Old = PackedSlot<TPacked>(Source.FValues, Index);
          std::memcpy(Out, Old.data(), Old.size());
        });
  }
  // Clearing comes last so a failure while building leaves this list as it was.
  Clear();
  FShape = std::move(Shape);
  FValues = std::move(Values);
  FPacked = true;
}

TDataField* TDataFields::FieldByName(std::string_view Name) const {
  for (int Index = 0, Total = Count(); Index < Total; ++Index)
    if (SameText(DefinitionAt(Index).Name, Name)) return &Make(Index);
  return nullptr;
}

int TDataFields::GetVisibleFieldCount() const {
  int Visible = 0;
  for (int Index = 0, Total = Count(); Index < Total; ++Index)
    Visible += DefinitionAt(Index).Visible ? 1 : 0;
  return Visible;
}

TDataField* TDataFields::GetDisplayed(int Index) const {
  if (Index < 0) return nullptr;
  for (int At = 0, Total = Count(); At < Total; ++At)
    if (DefinitionAt(At).Visible && Index-- == 0) return &Make(At);
  return nullptr;
}
