#pragma once
// Attribute records: an ordered list of typed fields, each with its
// definition (name, type, size, flags) and one value. A layer keeps such a
// list as the definitions that every object it adds receives a copy of.
//
// A record copied from another holds the definitions it was copied from as
// one shared block and its values packed in one buffer; the field objects
// are made only when a caller asks for a field. Each record still owns its
// fields as far as any caller can see: a field, once made, holds its own
// definition (shared until its first change) and value.

#include "Collections.h"
#include "DateTime.h"
#include "Types.h"
#include "Variant.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum TDataType : std::uint8_t {
  dtString,
  dtFloat,
  dtDecimal,
  dtInteger,
  dtSmallInt,
  dtDateTime,
  dtDate,
  dtTime
};

class TDataField : public TCollectionItem {
public:
  explicit TDataField(TCollectionBase* Collection) : TCollectionItem(Collection) {}

  [[nodiscard]] bool IsPrimaryKey() const { return FDefinition->IsPrimaryKey; }
  void SetIsPrimaryKey(bool Value);
  // Declared width; for dtString the maximum length.
  [[nodiscard]] int Size() const { return FDefinition->Size; }
  void SetSize(int Value);
  [[nodiscard]] const std::string& Name() const { return FDefinition->Name; }
  void SetName(std::string Value);
  [[nodiscard]] TDataType DataType() const { return FDefinition->DataType; }
  // A text field of size 0 gets the size 255.
  void SetDataType(TDataType Value);
  [[nodiscard]] const TVariant& DefaultValue() const { return FDefinition->DefaultValue; }
  void SetDefaultValue(TVariant Value);
  [[nodiscard]] const TVariant& Value() const { return FValue; }
  void SetValue(TVariant Value) { FValue = std::move(Value); }
  [[nodiscard]] bool Visible() const { return FDefinition->Visible; }
  void SetVisible(bool Value);

  // Typed views of the value. The getters raise EConvertError when the value
  // cannot become the type; the setters replace the value whatever DataType says.
  [[nodiscard]] std::string GetAsString() const;
  [[nodiscard]] std::int32_t GetAsInteger() const;
  // Through text, so the text 12.5 and the number 12.5 read alike.
  [[nodiscard]] Extended GetAsFloat() const;
  [[nodiscard]] Extended GetAsDecimal() const;
  [[nodiscard]] TDateTime GetAsDateTime() const;
  [[nodiscard]] TDateTime GetAsDate() const;
  [[nodiscard]] TDateTime GetAsTime() const;
  void SetAsString(std::string Value) { FValue = TVariant(std::move(Value)); }
  void SetAsInteger(std::int32_t Value) { FValue = TVariant(Value); }
  void SetAsFloat(Extended Value) { FValue = TVariant(static_cast<double>(Value)); }
  void SetAsDecimal(Extended Value) { FValue = TVariant(static_cast<double>(Value)); }
  void SetAsDateTime(TDateTime Value) { FValue = TVariant::FromDateTime(Value); }
  void SetAsDate(TDateTime Value) { FValue = TVariant(Value); }
  void SetAsTime(TDateTime Value) { FValue = TVariant(Value); }

  // "Char(20)", "Float", "Integer", ...
  [[nodiscard]] std::string GetDataTypeName() const;

  // Copies all seven properties into another field, each through its setter.
  void AssignTo(TCollectionItem& Dest) const override;

private:
  friend class TDataFields;
  struct TDefinition {
    std::string Name;
    TVariant DefaultValue;
    int Size = 0;
    TDataType DataType = dtString;
    bool IsPrimaryKey = false;
    bool Visible = true;
  };
  // The definition this field alone holds, copied first when shared.
  TDefinition& OwnDefinition();
  // One empty definition for every new field; the first change copies it.
  [[nodiscard]] static const std::shared_ptr<const TDefinition>& EmptyDefinition();

  std::shared_ptr<const TDefinition> FDefinition = EmptyDefinition();
  TVariant FValue;
};

// A value for a record to store, its text not owned: what a TVariant
// holds, without making one.
struct TFieldValue {
  TVarType Type = varEmpty;
  std::int32_t Integer = 0;
  double Number = 0; // a double, or the serial of a date
  std::string_view Text;
};

class TDataFields : public TCollectionBase {
public:
  TDataFields() = default;
  TDataFields(const TDataFields&) = delete;
  TDataFields& operator=(const TDataFields&) = delete;
  ~TDataFields() override;

  [[nodiscard]] int Count() const override;
  // Room for Total fields without moving the list again.
  void Reserve(int Total);
  void Delete(int Index);
  // Frees the fields from the last to the first.
  void Clear();
  [[nodiscard]] TDataField& GetItem(int Index) const;
  [[nodiscard]] TDataField& operator[](int Index) const { return GetItem(Index); }
  // Replacement by index copies Value into the existing field.
  void SetItem(int Index, const TDataField& Value) { GetItem(Index).Assign(Value); }
  [[nodiscard]] int IndexOf(const TCollectionItem* Item) const override;

  // Sets the name, the size, then the type: Add(Name, dtString, 0) gives size 255.
  TDataField& Add(std::string Name, TDataType DataType, int Size);
  // Sets the name, the type, then the size: Insert(0, Name, dtString, 0) keeps size 0.
  TDataField& Insert(int Index, std::string Name, TDataType DataType, int Size);
  // Makes this list a full copy of Source, values included.
  void Assign(const TDataFields& Source);

  // The first field whose name equals Name ignoring case; null when none.
  [[nodiscard]] TDataField* FieldByName(std::string_view Name) const;
  [[nodiscard]] TDataField& GetFields(int Index) const { return GetItem(Index); }
  void SetFields(int Index, const TDataField& Value) { SetItem(Index, Value); }
  [[nodiscard]] int GetVisibleFieldCount() const;
  // The visible field at position Index among the visible ones; null when
  // there are not that many.
  [[nodiscard]] TDataField* GetDisplayed(int Index) const;

  // The type of the field at Index, without making the field.
  [[nodiscard]] TDataType FieldType(int Index) const;
  // Stores Values in the first fields, in order, as SetValue would; fields
  // beyond them keep their values. One buffer holds them all.
  void SetValues(std::span<const TFieldValue> Values);

  [[nodiscard]] auto begin() const {
    MakeAll();
    return TOwnedIterator(FItems.List().begin());
  }
  [[nodiscard]] auto end() const {
    MakeAll();
    return TOwnedIterator(FItems.List().end());
  }

private:
  using TDefinitionRef = std::shared_ptr<const TDataField::TDefinition>;
  // The definitions of a record, shared by the records copied from it.
  struct TShape {
    // What the fields held when the shape was taken, to tell whether it
    // still stands for them.
    std::vector<TDefinitionRef> Sources;
    // What a copy's fields get: the sources, with a text field of size 0
    // given the size 255 as copying a field does.
    std::vector<TDefinitionRef> Definitions;
  };
  // Values packed one after the other: a type byte and the value's bytes.
  class TPacked;

  void CheckIndex(int Index) const {
    if (Index < 0 || Index >= Count()) RaiseListIndexError(Index);
  }
  // Whether field Index exists only in the packed form so far.
  [[nodiscard]] bool Packed(int Index) const;
  [[nodiscard]] const TDataField::TDefinition& DefinitionAt(int Index) const;
  [[nodiscard]] TVariant ValueAt(int Index) const;
  // Makes the field at Index an object (once); answers it.
  TDataField& Make(int Index) const;
  // Makes every field an object and drops the packed form.
  void MakeAll() const;
  // The definitions as they are now, as a block to share: the one taken
  // last while every field still holds the same definitions.
  [[nodiscard]] std::shared_ptr<const TShape> Shape() const;
  TDataField& InsertItem(int Index);

  // Packed form: the shape says the fields and their definitions; a field
  // made from it holds its definition and value from then on. Null when
  // the record is not packed (every field is an object); FShape may then
  // still hold the shape taken last, to be shared by copies.
  mutable std::shared_ptr<const TShape> FShape;
  mutable std::unique_ptr<std::byte[]> FValues; // null: every packed value is empty
  // The field objects: none, or one per field (null where not made yet).
  // Held apart, so that a record whose fields were never asked for pays one
  // pointer for them.
  class TItems {
  public:
    using TList = std::vector<std::unique_ptr<TDataField>>;
    [[nodiscard]] bool empty() const { return !FList || FList->empty(); }
    [[nodiscard]] std::size_t size() const { return FList ? FList->size() : 0; }
    [[nodiscard]] std::unique_ptr<TDataField>& operator[](std::size_t Index) const {
      return (*FList)[Index];
    }
    TList& List() {
      if (!FList) FList = std::make_unique<TList>();
      return *FList;
    }
    void Reset() { FList.reset(); }

  private:
    std::unique_ptr<TList> FList;
  };
  mutable TItems FItems;
  mutable bool FPacked = false;
};
