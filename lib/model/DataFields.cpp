#include "DataFields.h"

#include "Errors.h"
#include "Format.h"
#include "NumberText.h"
#include "Text.h"

namespace {

bool IsDateType(TDataType Type) { return Type == dtDateTime || Type == dtDate || Type == dtTime; }

} // namespace

const std::shared_ptr<const TDataField::TDefinition>& TDataField::EmptyDefinition() {
  static const std::shared_ptr<const TDefinition> Empty = std::make_shared<TDefinition>();
  return Empty;
}

TDataField::TDefinition& TDataField::OwnDefinition() {
  if (FDefinition.use_count() != 1) FDefinition = std::make_shared<TDefinition>(*FDefinition);
  // Nobody else holds the block now, and every block is made as a mutable
  // object (make_shared<TDefinition>), so writing to it is sound.
  return const_cast<TDefinition&>(*FDefinition);
}

void TDataField::SetIsPrimaryKey(bool Value) {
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

Extended TDataField::GetAsFloat() const { return StrToFloat(FValue.ToString()); }

Extended TDataField::GetAsDecimal() const { return FValue.ToDouble(); }

TDateTime TDataField::GetAsDateTime() const { return FValue.ToDouble(); }

TDateTime TDataField::GetAsDate() const { return FValue.ToDouble(); }

TDateTime TDataField::GetAsTime() const { return FValue.ToDouble(); }

std::string TDataField::GetDataTypeName() const {
  switch (DataType()) {
  case dtString:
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
  return {};
}

void TDataField::AssignTo(TCollectionItem& Dest) const {
  auto* Field = dynamic_cast<TDataField*>(&Dest);
  if (!Field) RaiseAssignError(typeid(*this), typeid(Dest));
  if (Field == this) return;
  Field->FDefinition = FDefinition;
  Field->SetValue(FValue);
  // Setting the type last gives a text field of size 0 the size 255.
  Field->SetDataType(DataType());
}

TDataField& TDataFields::Add(std::string Name, TDataType DataType, int Size) {
  TDataField& Field = TCollection::Add();
  Field.SetName(std::move(Name));
  Field.SetSize(Size);
  Field.SetDataType(DataType);
  return Field;
}

TDataField& TDataFields::Insert(int Index, std::string Name, TDataType DataType, int Size) {
  TDataField& Field = TCollection::Insert(Index);
  Field.SetName(std::move(Name));
  Field.SetDataType(DataType);
  Field.SetSize(Size);
  return Field;
}

void TDataFields::Assign(const TDataFields& Source) {
  if (&Source == this) return;
  Clear();
  Reserve(Source.Count());
  for (const TDataField& Field : Source) TCollection::Add().Assign(Field);
}

TDataField* TDataFields::FieldByName(std::string_view Name) const {
  for (TDataField& Field : *this)
    if (SameText(Field.Name(), Name)) return &Field;
  return nullptr;
}

int TDataFields::GetVisibleFieldCount() const {
  int Count = 0;
  for (const TDataField& Field : *this) Count += Field.Visible() ? 1 : 0;
  return Count;
}

TDataField* TDataFields::GetDisplayed(int Index) const {
  if (Index < 0) return nullptr;
  for (TDataField& Field : *this)
    if (Field.Visible() && Index-- == 0) return &Field;
  return nullptr;
}
