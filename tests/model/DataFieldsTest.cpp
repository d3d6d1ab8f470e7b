/*
 * Unit tests that pin down how a TDataFields list and its TDataField entries behave: type names
 * and sizes, typed getters and setters with their conversions and failures, date and locale text,
 * lookup and visibility, copying, and storing a whole record at once. Each test builds its own
 * field lists. The locale test changes the C and Qt locales and restores them at its end. The last
 * test checks a record stored through SetValues against one filled setter by setter, after the
 * same follow-up step on both.
 */
#include "DataFields.h"
#include "Errors.h"
#include "Recorders.h"

#include <QLocale>
#include <clocale>
#include <functional>
#include <gtest/gtest.h>
#include <span>
#include <string>

namespace {

TEST(DataFields, SizeOfTextFieldsDependsOnTheOrderOfSetting) {
  TDataFields Fields;
  EXPECT_EQ(Fields.Add("Name", dtString, 0).Size(), 255) << "Add sets the type last";
  EXPECT_EQ(Fields.Insert(0, "Code", dtString, 0).Size(), 0) << "Insert sets the size last";
  EXPECT_EQ(Fields.Add("Pop", dtInteger, 0).Size(), 0);
  EXPECT_EQ(Fields.Add("Short", dtString, 20).GetDataTypeName(), "Char(20)");
  // Insert at 0 puts Code ahead of Name, so index 0 reads Code; a new field starts visible with an
  // empty value.
  EXPECT_EQ(Fields[0].Name(), "Code");
  EXPECT_TRUE(Fields[0].Visible());
  EXPECT_TRUE(Fields[0].Value().IsEmpty());
}

// Size 0 is passed for every type, and Add returns the new field, so each type name is read
// straight after adding.
TEST(DataFields, TypeNames) {
  const struct {
    TDataType Type;
    const char* Name;
  } Cases[] = {{dtFloat, "Float"},       {dtDecimal, "Decimal"},   {dtInteger, "Integer"},
               {dtSmallInt, "SmallInt"}, {dtDateTime, "DateTime"}, {dtDate, "Date"},
               {dtTime, "Time"}};
  TDataFields Fields;
  for (const auto& Case : Cases)
    EXPECT_EQ(Fields.Add("F", Case.Type, 0).GetDataTypeName(), Case.Name);
}

TEST(DataFields, TypedViewsConvertTheValue) {
  // The lambda is called at once to build the settings; the expected date text shows the '/' of
  // the format replaced by the '-' separator.
  TScopedDateSettings Settings([] {
    TDateSettings S;
    S.ShortDateFormat = "yyyy/mm/dd";
    S.DateSeparator = '-';
    return S;
  }());
  TDataFields Fields;
  TDataField& Text = Fields.Add("Text", dtString, 0);
  TDataField& Number = Fields.Add("Number", dtFloat, 0);
  TDataField& Day = Fields.Add("Day", dtDate, 0);

  Text.SetAsString("12.5");
  Number.SetAsFloat(12.5);
  EXPECT_EQ(Text.GetAsFloat(), 12.5L) << "text and number read alike through text";
  EXPECT_EQ(Number.GetAsFloat(), 12.5L);
  EXPECT_EQ(Number.GetAsString(), "12.5");
  EXPECT_EQ(Number.GetAsInteger(), 12);

  Number.SetAsFloat(0.1L);
  // The long double 0.1L is compared with 0.1 rounded to double and widened, so this fails if the
  // field keeps full Extended precision.
  EXPECT_EQ(Number.GetAsDecimal(), static_cast<Extended>(0.1)) << "stored as a double";

  Day.SetAsDate(EncodeDate(2000, 1, 1));
  EXPECT_EQ(Day.GetAsString(), "2000-01-01");
  // 36526 is the day count of 1 January 2000, counted from day 0 on 30 December 1899.
  EXPECT_EQ(Day.GetAsDate(), 36526);
  Number.SetAsDate(EncodeDate(2000, 1, 1));
  // SetAsDate on a float field stores the day count as a plain number.
  EXPECT_EQ(Number.GetAsString(), "36526") << "a number field shows the day count";

  Text.SetAsString("abc");
  // Every typed getter throws EConvertError on text that is neither a number nor a date; the
  // (void) casts discard the result.
  EXPECT_THROW((void)Text.GetAsInteger(), EConvertError);
  EXPECT_THROW((void)Text.GetAsFloat(), EConvertError);
  EXPECT_THROW((void)Text.GetAsDate(), EConvertError);
  EXPECT_EQ(Text.GetAsString(), "abc") << "a failed conversion changes nothing";
}

// An empty date shows as empty text and an unreadable one as its text; the
// day count 0 would show as 30 December 1899.
TEST(DataFields, DateFieldsShowEmptyAndTextValuesAsTheyAre) {
  TDataFields Fields;
  TDataField& Day = Fields.Add("Day", dtDate, 0);
  EXPECT_EQ(Day.GetAsString(), "");
  // Month 13 and day 45 make no valid date, yet the text is kept and read back as given.
  Day.SetAsString("2000-13-45");
  EXPECT_EQ(Day.GetAsString(), "2000-13-45");
}

TEST(DataFields, CommaLocaleKeepsThePoint) {
  // The locale name is copied into a std::string, since a later setlocale call may overwrite the
  // text the returned pointer points to.
  const std::string Previous = std::setlocale(LC_ALL, nullptr);
  // ASSERT ends the test here if the German locale is not installed, before either locale has been
  // changed.
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  // German uses a comma as its decimal separator in both the C and the Qt locale, yet the field
  // must still read and write a point.
  QLocale::setDefault(QLocale(QLocale::German));
  TDataFields Fields;
  TDataField& Field = Fields.Add("Area", dtFloat, 0);
  Field.SetAsString("12.5");
  EXPECT_EQ(Field.GetAsFloat(), 12.5L);
  Field.SetAsFloat(12.5);
  EXPECT_EQ(Field.GetAsString(), "12.5");
  // EXPECT failures do not return, so these restores run even when the checks above fail.
  QLocale::setDefault(QLocale::c());
  std::setlocale(LC_ALL, Previous.c_str());
}

TEST(DataFields, LookupByNameAndVisibility) {
  TDataFields Fields;
  TDataField& A = Fields.Add("A", dtString, 0);
  TDataField& B = Fields.Add("NAME", dtString, 0);
  TDataField& C = Fields.Add("name", dtString, 0);
  B.SetVisible(false);
  EXPECT_EQ(Fields.FieldByName("name"), &B) << "case is ignored and the first match wins";
  EXPECT_EQ(Fields.FieldByName("missing"), nullptr);
  // B is hidden, so two of three fields are visible. GetDisplayed counts only visible fields, so
  // display index 1 is C and indexes outside 0..1 give nullptr, while GetFields(3) throws
  // EListError.
  EXPECT_EQ(Fields.GetVisibleFieldCount(), 2);
  EXPECT_EQ(Fields.GetDisplayed(0), &A);
  EXPECT_EQ(Fields.GetDisplayed(1), &C);
  EXPECT_EQ(Fields.GetDisplayed(2), nullptr);
  EXPECT_EQ(Fields.GetDisplayed(-1), nullptr);
  EXPECT_THROW((void)Fields.GetFields(3), EListError);
}

TEST(DataFields, AssignMakesIndependentFullCopies) {
  TDataFields Source;
  for (const char* Name : {"A", "B", "C"}) Source.Add(Name, dtInteger, 4).SetAsInteger(7);
  Source[1].SetIsPrimaryKey(true);
  Source[2].SetVisible(false);
  Source[0].SetDefaultValue(3);
  TDataFields Dest;
  // Dest starts with five unrelated fields, which Assign must drop, leaving three.
  for (int I = 0; I < 5; ++I) Dest.Add("old", dtString, 0);
  Dest.Assign(Source);
  ASSERT_EQ(Dest.Count(), 3);
  EXPECT_EQ(Dest[1].Name(), "B");
  EXPECT_EQ(Dest[1].Size(), 4);
  EXPECT_EQ(Dest[1].DataType(), dtInteger);
  EXPECT_TRUE(Dest[1].IsPrimaryKey());
  EXPECT_FALSE(Dest[2].Visible());
  EXPECT_EQ(Dest[0].DefaultValue(), TVariant(3));
  // Changing the copy leaves the source at 7, so fields are duplicated rather than shared.
  Dest[0].SetAsInteger(99);
  EXPECT_EQ(Source[0].GetAsInteger(), 7);

  TDataFields Fields;
  TDataField& Copy = Fields.Add("X", dtFloat, 0);
  // SetFields overwrites the existing field in place, so the reference taken earlier sees the new
  // name A.
  Fields.SetFields(0, Source[0]);
  EXPECT_EQ(Copy.Name(), "A");

  TDataFields Sized;
  Sized.Insert(0, "Text", dtString, 0);
  TDataFields Copied;
  Copied.Assign(Sized);
  EXPECT_EQ(Copied[0].Size(), 255) << "a copied text field of size 0 arrives with 255";
}

// Everything a caller reads of a record.
std::string Shown(const TDataFields& Fields) {
  // std::to_string of the bool gives 1 or 0, and the VarType code is included so that, for
  // example, an integer 7 and a string "7" do not read alike.
  std::string Text = std::to_string(Fields.Count()) + " fields";
  for (const TDataField& Field : Fields)
    Text += "; " + Field.Name() + ' ' + Field.GetDataTypeName() + ' ' +
            std::to_string(Field.Visible()) + ' ' + Field.DefaultValue().ToString() + " = " +
            std::to_string(Field.Value().VarType()) + ':' + Field.Value().ToString();
  return Text;
}

// A record stored in one go, read a field at a time or in any order, reads
// as the same record filled field by field through the setters.
TEST(DataFields, StoredRecordsReadAsFieldByFieldOnes) {
  TDataFields Definitions;
  Definitions.Add("Name", dtString, 10).SetDefaultValue("none");
  // Inserting at 1 after Name gives the order Name, Code, Pop, Area, Since, Note: six fields for
  // the six record entries, with Pop holding 7.
  Definitions.Insert(1, "Code", dtString, 0);
  Definitions.Add("Pop", dtInteger, 0);
  Definitions.Add("Area", dtFloat, 0).SetVisible(false);
  Definitions.Add("Since", dtDate, 0);
  Definitions.Add("Note", dtString, 0);
  Definitions[2].SetAsInteger(7); // a value in the definitions is copied too
  // 300 characters is longer than the 255 of a size-0 text field, so storing and setting must
  // treat overlong text alike.
  const std::string Long(300, 'n');

  // Entry i goes to field i. The empty entry clears Code, and Pop gets -12 in place of the 7 from
  // the definitions, unless Given stops short of it.
  const TFieldValue Record[] = {{varString, 0, 0, "Paris, \"the\" city"},
                                {varEmpty, 0, 0, {}},
                                {varInteger, -12, 0, {}},
                                {varDouble, 0, 2.5, {}},
                                {varDate, 0, 45000.25, {}},
                                {varString, 0, 0, Long}};
  // Calls the setter that matches each entry's type for the first Given fields; fields past Given
  // keep their definition values on both records.
  const auto ByHand = [&](TDataFields& Fields, std::size_t Given) {
    for (std::size_t Index = 0; Index < Given; ++Index) {
      TDataField& Field = Fields[static_cast<int>(Index)];
      const TFieldValue& Value = Record[Index];
      if (Value.Type == varString) Field.SetAsString(std::string(Value.Text));
      if (Value.Type == varEmpty) Field.SetValue(TVariant());
      if (Value.Type == varInteger) Field.SetAsInteger(Value.Integer);
      if (Value.Type == varDouble) Field.SetValue(TVariant(Value.Number));
      if (Value.Type == varDate) Field.SetAsDateTime(Value.Number);
    }
  };
  // Given cuts the record to its first entries. "stored again" stores entries 3 to 5 over fields 0
  // to 2 of a record that is already stored, on both sides.
  const struct {
    const char* Case;
    std::size_t Given;                       // values stored
    int ReadFirst;                           // field read (made) before storing; -1 none
    std::function<void(TDataFields&)> After; // then this, on both records
  } Cases[] = {
      {"all values", 6, -1, {}},
      {"fewer values than fields", 2, -1, {}},
      {"a field read before", 6, 2, {}},
      {"a field read before, fewer values", 1, 3, {}},
      {"looked up by name", 6, -1, [](TDataFields& F) { F.FieldByName("AREA")->SetAsInteger(1); }},
      {"displayed", 6, -1, [](TDataFields& F) { F.GetDisplayed(3)->SetName("From"); }},
      {"inserted", 6, 1, [](TDataFields& F) { F.Insert(2, "New", dtTime, 0); }},
      {"deleted", 6, -1, [](TDataFields& F) { F.Delete(0); }},
      {"cleared", 6, -1, [](TDataFields& F) { F.Clear(); }},
      {"stored again", 6, 0, [&](TDataFields& F) { F.SetValues(std::span(Record).subspan(3)); }},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Case);
    TDataFields Stored, Expected;
    Stored.Assign(Definitions);
    Expected.Assign(Definitions);
    // Reading one field's name before SetValues means storing meets a record in which that field
    // has already been accessed.
    if (Case.ReadFirst >= 0) (void)Stored[Case.ReadFirst].Name();
    Stored.SetValues(std::span(Record).first(Case.Given));
    Expected.Reserve(Expected.Count()); // every field an object of its own
    ByHand(Expected, Case.Given);
    if (Case.After) {
      Case.After(Stored);
      Case.After(Expected);
    }
    TDataFields Copy; // copied before anything reads the stored fields
    Copy.Assign(Stored);
    EXPECT_EQ(Stored.Count(), Expected.Count());
    EXPECT_EQ(Stored.GetVisibleFieldCount(), Expected.GetVisibleFieldCount());
    EXPECT_EQ(Shown(Stored), Shown(Expected));
    EXPECT_EQ(Shown(Copy), Shown(Expected)) << "a copy of the stored record";
    // After Insert or Delete, each field's Index must still match its position in the stored
    // record.
    for (int Index = 0; Index < Stored.Count(); ++Index)
      EXPECT_EQ(Stored[Index].Index(), Index) << "a field knows its place";
  }
}

} // namespace
