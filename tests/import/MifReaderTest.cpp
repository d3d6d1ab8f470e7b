// The MIF/MID reader: the worked example of a small file with the mended results,
// one fixture per mend, the clause forms, colours, the MID file's name, line
// ends and hostile input. Fixtures live in tests/data/import/mif/.
#include "MifReader.h"

#include "DateTime.h"
#include "Errors.h"
#include "ExpectedErrors.h"
#include "MapFixture.h"
#include "ModelPrinters.h"
#include "Recorders.h"
#include "Text.h"

#include <QApplication>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Builds the path of a fixture in the MIF data folder; Fixture("") gives the folder itself with a
// trailing slash, which UnreadableFiles loads as a file.
std::string Fixture(const std::string& Name) {
  return std::string(LUMARA_TEST_DATA) + "/import/mif/" + Name;
}

// Reads the whole file in binary mode, so NUL bytes and carriage returns come back untouched.
std::string ReadBytes(const std::string& FileName) {
  std::ifstream In(FileName, std::ios::binary);
  std::ostringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

// A directory of its own for files a test writes, removed afterwards.
class TTempDir {
public:
  // Named after the steady clock's tick count and created at once, parents included.
  TTempDir() {
    FPath = std::filesystem::temp_directory_path() /
            ("lumara_mif_" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(FPath);
  }
  // remove_all takes an error_code here so the destructor never throws, even when the directory is
  // already gone.
  ~TTempDir() {
    std::error_code Error;
    std::filesystem::remove_all(FPath, Error);
  }
  // Writes the bytes as given (binary mode, so no line ends are translated), replacing any file of
  // the same name, and returns the full path.
  std::string Write(const std::string& Name, std::string_view Bytes) const {
    const std::string File = (FPath / Name).string();
    std::ofstream(File, std::ios::binary)
        .write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    return File;
  }

private:
  std::filesystem::path FPath;
};

// Loads in-memory text into a layer without a map.
void ReadText(TMapLayer& Layer, std::string_view Mif,
              std::optional<std::string_view> Mid = std::nullopt,
              std::string_view Name = "memory.mif") {
  // The name prefixes every error message, as "memory.mif:3: ..."; problems of the MID text are
  // reported under the same base name with .mid, as "memory.mid:4".
  TMifReader(Layer).ReadText(Mif, Mid, Name);
}

// Casts to the expected object class and throws rather than returning a null reference, so a wrong
// class fails the test with the object's index.
template <class TObject>
TObject& ObjectAs(const TMapLayer& Layer, int Index) {
  auto* Object = dynamic_cast<TObject*>(Layer.GetObjects(Index));
  if (!Object) throw std::runtime_error("object " + std::to_string(Index) + " is of another class");
  return *Object;
}

// A missing field yields a marker text instead of throwing, so EXPECT_EQ prints which field was
// absent.
std::string Value(const TCustomMapObject& Object, const char* Field) {
  const TDataField* Found = Object.Fields().FieldByName(Field);
  return Found ? Found->GetAsString() : "<no field " + std::string(Field) + ">";
}

using TPointList = std::vector<std::pair<Extended, Extended>>;

// Collects X and Y of one part in order; Z is dropped.
TPointList PointsOf(const TCustomMapObject& Object, int Part) {
  TPointList Points;
  for (const TMapPoint& Point : Object.Parts()[Part].Points())
    Points.emplace_back(Point.X(), Point.Y());
  return Points;
}

// Map, Window and Log come from TMapTest; this fixture adds only the progress log.
class MifReaderTest : public TMapTest {
protected:
  // Progress events of the map, as "start 0 4 Reading", "show 3", "stop".
  void LogProgress() {
    // The " (in update)" suffix records whether the map was inside its update bracket when the
    // event fired, so the tests can check where progress starts and stops.
    Map->SetOnStartProgress([this](TObject*, int Min, int Max, const std::string& Title) {
      Log.Add("start " + std::to_string(Min) + " " + std::to_string(Max) + " " + Title +
              (Map->InUpdate() ? " (in update)" : ""));
    });
    Map->SetOnShowProgress(
        [this](TObject*, int Progress) { Log.Add("show " + std::to_string(Progress)); });
    Map->SetOnStopProgress([this](TObject*) {
      Log.Add(std::string("stop") + (Map->InUpdate() ? " (in update)" : ""));
    });
  }
};

// ---------------------------------------------------------------------------
// The worked example

void ExpectWorkedExample(const TMapLayer& Layer) {
  // The worked example holds a region, a point and a polyline, each with one MID record over three
  // columns: text, integer and float.
  ASSERT_EQ(Layer.GetObjectCount(), 3);
  ASSERT_EQ(Layer.Fields().Count(), 3);
  EXPECT_EQ(Layer.Fields()[0].Name(), "Name");
  EXPECT_EQ(Layer.Fields()[0].DataType(), dtString);
  EXPECT_EQ(Layer.Fields()[1].DataType(), dtInteger);
  EXPECT_EQ(Layer.Fields()[2].DataType(), dtFloat);

  // Object 0 is the region; its ring keeps the closing point, so four points describe the
  // triangle.
  const auto& Lake = ObjectAs<TRegion>(Layer, 0);
  ASSERT_EQ(Lake.Parts().Count(), 1);
  EXPECT_EQ(PointsOf(Lake, 0), (TPointList{{0, 0}, {10, 0}, {10, 10}, {0, 0}}));
  EXPECT_EQ(Lake.Pen().Color(), 0);
  EXPECT_EQ(Lake.Brush().Color(), 255) << "MIF red is the platform's 255";
  EXPECT_EQ(Value(Lake, "Name"), "Lake");
  EXPECT_EQ(Value(Lake, "Pop"), "1200") << "mended: an Integer column keeps its value";
  EXPECT_EQ(Lake.Fields()[1].GetAsInteger(), 1200);
  EXPECT_EQ(Value(Lake, "Area"), "3.5");

  const auto& Town = ObjectAs<TSymbol>(Layer, 1);
  // The point's coordinates come through exactly, -2.25 included.
  EXPECT_EQ(Town.X(), 3.5L);
  EXPECT_EQ(Town.Y(), -2.25L);
  // Shape, font colour, size and name come from the Symbol clause of the point.
  EXPECT_EQ(Town.Shape(), 35);
  EXPECT_EQ(Town.Font().Color(), 16711680);
  EXPECT_EQ(Town.Font().Size(), 12);
  EXPECT_EQ(Town.Font().Name(), "Map Symbols");
  EXPECT_EQ(Value(Town, "Name"), "Town");
  // The integer column is also readable as a float.
  EXPECT_EQ(Town.Fields()[1].GetAsFloat(), 500);
  EXPECT_EQ(Value(Town, "Area"), "0");

  const auto& Road = ObjectAs<TPolyline>(Layer, 2);
  EXPECT_EQ(PointsOf(Road, 0), (TPointList{{0, 0}, {5, 5}}));
  // 65280 is one of the colours that stays the same after conversion, as the colour table below
  // shows.
  EXPECT_EQ(Road.Pen().Color(), 65280);
  EXPECT_EQ(Value(Road, "Name"), "Road");
  EXPECT_EQ(Value(Road, "Pop"), "0");
  EXPECT_EQ(Road.Fields()[2].GetAsFloat(), 12.75L);
}

// Loads through the layer list, so map events, progress and the layer announcement are all logged.
TEST_F(MifReaderTest, WorkedExampleThroughTheLayerList) {
  LogEvents();
  LogProgress();
  // The link logs the map's data-link events, such as mdlAddObject, into the same Log as the
  // progress events.
  TRecordingLink Link(Log);
  Link.SetMap(Map);
  TMapLayer& Layer = *Map->Layers()->Add(Fixture("worked_example.mif"), "world");
  ExpectWorkedExample(Layer);
  EXPECT_EQ(Layer.Name(), "world");
  EXPECT_EQ(Layer.FileName(), Fixture("worked_example.mif"));
  EXPECT_FALSE(Map->InUpdate());

  // Progress in 128-byte blocks of the MIF file, once per statement line,
  // inside the update bracket; the layer is announced after the load.
  const auto Size = static_cast<int>(std::filesystem::file_size(Fixture("worked_example.mif")));
  // The progress maximum is the file size in 128-byte blocks: a 1000-byte file would give "start 0
  // 7".
  std::vector<std::string> Expected = {"start 0 " + std::to_string(Size / 128) +
                                       " Reading (in update)"};
  const std::vector<std::string> Lines = Log.Take();
  // At the least: start, shows, stop, OnAddLayer and mdlAfterAddLayer.
  ASSERT_GE(Lines.size(), 6u);
  EXPECT_EQ(Lines.front(), Expected.front());
  int Shows = 0, AddObjects = 0;
  std::size_t Stop = 0;
  for (std::size_t Index = 1; Index < Lines.size(); ++Index) {
    if (Lines[Index].starts_with("show ")) ++Shows;
    if (Lines[Index] == "mdlAddObject") ++AddObjects;
    if (Lines[Index].starts_with("stop")) Stop = Index;
  }
  // Statement lines: Version, Delimiter, Columns, Data, Region, Point, Pline,
  // Line and the final Pen (the clause lines of read objects are not scanned).
  EXPECT_EQ(Shows, 9);
  EXPECT_EQ(AddObjects, 3);
  // Stop is third from last, so only the layer announcement follows the end of progress.
  ASSERT_EQ(Stop, Lines.size() - 3);
  EXPECT_EQ(Lines[Stop], "stop (in update)") << "progress stops before the bracket ends";
  EXPECT_EQ(Lines[Lines.size() - 2], "OnAddLayer world");
  EXPECT_EQ(Lines.back(), "mdlAfterAddLayer");
  // The last show before stop reaches the maximum, Size / 128.
  EXPECT_EQ(Lines[Stop - 1], "show " + std::to_string(Size / 128)) << "the final line is examined";
}

TEST_F(MifReaderTest, LoadingPaintsOnceAtTheEnd) {
  // The window is shown and pending events handled before the counter is attached, so paints from
  // showing it are not counted.
  Window->resize(360, 180);
  Window->show();
  QApplication::processEvents();
  int Paints = 0;
  Map->SetOnUpdate([&](TObject*) { ++Paints; });
  Map->Layers()->Add(Fixture("worked_example.mif"), "world");
  QApplication::processEvents();
  // A load of three objects triggers one OnUpdate, not one per object.
  EXPECT_EQ(Paints, 1);
}

TEST_F(MifReaderTest, InsertNamesTheLayerAfterItsFile) {
  // Insert gets no layer name, so the layer takes the file's base name without its extension.
  TMapLayer& Layer = *Map->Layers()->Insert(Fixture("worked_example.mif"), 0);
  EXPECT_EQ(Layer.Name(), "worked_example");
  ExpectWorkedExample(Layer);
}

// The same example written with LF, CRLF and CR line ends must load identically.
TEST(MifReader, WorkedExampleWithEveryLineEnd) {
  for (const char* Name :
       {"worked_example.mif", "worked_example_crlf.mif", "worked_example_cr.mif"}) {
    SCOPED_TRACE(Name);
    TMapLayer Layer;
    Layer.LoadFromFile(Fixture(Name), "");
    ExpectWorkedExample(Layer);
  }
}

// A second load into the same layer appends objects (3 + 1 = 4) and replaces the field definitions
// with the second file's single column.
TEST(MifReader, ReadingAgainAddsObjectsAndColumnsReplaceFields) {
  TMapLayer Layer;
  Layer.LoadFromFile(Fixture("worked_example.mif"), "");
  Layer.LoadFromFile(Fixture("final_point.mif"), "");
  ASSERT_EQ(Layer.GetObjectCount(), 4);
  ASSERT_EQ(Layer.Fields().Count(), 1);
  EXPECT_EQ(Value(*Layer.GetObjects(0), "Pop"), "1200") << "objects already read keep their fields";
  EXPECT_EQ(Value(*Layer.GetObjects(3), "Name"), "last");
}

// ---------------------------------------------------------------------------
// Mend 1: statements by their first word

TEST(MifReader, KeywordsInsideWordsOrTextsMakeNothing) {
  TMapLayer Layer;
  // The fixture holds texts whose contents include keywords; only a line whose first word is a
  // statement makes an object.
  Layer.LoadFromFile(Fixture("text_pointe_noire.mif"), "");
  ASSERT_EQ(Layer.GetObjectCount(), 1) << "a TEXT reading Pointe-Noire is no symbol";
  const auto& Town = ObjectAs<TSymbol>(Layer, 0);
  EXPECT_EQ(Town.X(), 11.86L);
  EXPECT_EQ(Town.Y(), -4.78L);
  EXPECT_EQ(Value(Town, "Name"), "Pointe-Noire") << "the two texts took their own records";
}

// The first word is matched whole and case-insensitively after leading blanks or tabs, and may run
// straight into a parenthesis, as in "pen(1,2,3)"; a longer word ("OPEN", "Penny"), a quoted word,
// a number first or a non-clause statement ("Pline") gives oaNone.
TEST(MifReader, IsObjAttrStringClassifiesByTheFirstWord) {
  const struct {
    const char* Line;
    TObjectAttribute Attribute;
  } Cases[] = {
      {"Pen (1,2,0)", oaPen},
      {"    BRUSH (2,0,0)", oaBrush},
      {"\tCenter 1 2", oaCenter},
      {"Font (\"Arial\",0,0,0)", oaFont},
      {"symbol (35,0,12)", oaSymbol},
      {"pen(1,2,3)", oaPen},
      {"Pen (1,2,0) Symbol", oaPen},
      {"Symbol Pen", oaSymbol},
      {"OPEN", oaNone},
      {"Penny (1,2,3)", oaNone},
      {"\"Pen\"", oaNone},
      {"Pline 2", oaNone},
      {"", oaNone},
      {"  ", oaNone},
      {"12 Pen", oaNone},
  };
  // Only the first word counts, so "Pen (1,2,0) Symbol" is a pen and "Symbol Pen" a symbol.
  for (const auto& Case : Cases)
    EXPECT_EQ(TMapLayer::IsObjAttrString(Case.Line), Case.Attribute) << Case.Line;
}

// ---------------------------------------------------------------------------
// Mend 2: one record per object statement

TEST(MifReader, EveryObjectStatementTakesOneRecord) {
  TMapLayer Layer;
  // The fixture mixes a collection with objects of kinds that make no layer object; each still
  // consumes one MID record.
  Layer.LoadFromFile(Fixture("collection_records.mif"), "");
  ASSERT_EQ(Layer.GetObjectCount(), 2);
  const auto& Point = ObjectAs<TSymbol>(Layer, 0);
  EXPECT_EQ(Point.X(), 5);
  EXPECT_EQ(Value(Point, "Name"), "point") << "the collection took one record, its sections none";
  const auto& Region = ObjectAs<TRegion>(Layer, 1);
  EXPECT_EQ(PointsOf(Region, 0), (TPointList{{10, 10}, {11, 10}, {10, 11}}));
  EXPECT_EQ(Value(Region, "Name"), "region") << "nine objects of other kinds took one record each";
  EXPECT_EQ(Region.Pen(), Layer.DefaultPen()) << "clauses of other kinds apply to nothing";
}

TEST(MifReader, ACollectionEndsAtASecondSectionOfOneKind) {
  TMapLayer Layer;
  // The collection announces sections but the second Region ends it; the collection takes the
  // record "coll" and makes no object, and the standalone region after it takes "region".
  ReadText(Layer,
           "Columns 1\n N Char(9)\nData\nCollection 3\nRegion 1\n 3\n0 0\n1 0\n0 1\nRegion 1\n "
           "3\n5 5\n6 5\n5 6\n",
           "\"coll\"\n\"region\"\n");
  ASSERT_EQ(Layer.GetObjectCount(), 1);
  EXPECT_EQ(PointsOf(*Layer.GetObjects(0), 0), (TPointList{{5, 5}, {6, 5}, {5, 6}}));
  EXPECT_EQ(Value(*Layer.GetObjects(0), "N"), "region");
}

TEST(MifReader, AMidShorterThanTheObjectsLeavesTheRestAlone) {
  TMapLayer Layer;
  // No Delimiter statement, so the tab splits "a" from 1; three points share one record, so the
  // second and third objects get no values at all.
  ReadText(Layer, "Columns 2\n A Char(5)\n B Float\nData\nPoint 1 1\nPoint 2 2\nPoint 3 3\n",
           "\"a\"\t1\n");
  ASSERT_EQ(Layer.GetObjectCount(), 3);
  EXPECT_EQ(Value(*Layer.GetObjects(0), "A"), "a");
  // Absent values stay empty, not empty strings or zeros.
  EXPECT_TRUE(Layer.GetObjects(1)->Fields()[0].Value().IsEmpty());
  EXPECT_TRUE(Layer.GetObjects(2)->Fields()[1].Value().IsEmpty());
}

// Loaded objects share what they hold alike underneath (field definitions,
// a font name); each still owns it: a change to one reaches no other, nor
// the layer, nor a later load.
TEST(MifReader, LoadedObjectsOwnTheirRecordsAndFonts) {
  // Three points with the same columns and the same symbol clause, so their records and fonts are
  // alike and may share what they hold.
  const std::string_view Mif = "Columns 3\n Name Char(9)\n Since Date\n Pop Integer\nData\n"
                               "Point 1 1\n Symbol (35,255,12,\"Serif\",0,0)\n"
                               "Point 2 2\n Symbol (35,255,12,\"Serif\",0,0)\n"
                               "Point 3 3\n Symbol (35,255,12,\"Serif\",0,0)\n";
  // The second record leaves the date empty; the third has a date of four digits.
  const std::string_view Mid = "\"a\",19991231,7\n\"b\",,8\n\"c\",2001,9\n";
  // Renders an object's font name and size and each field's name, type and value into one text, so
  // any change to one of them shows as a difference.
  const auto Shown = [](const TCustomMapObject& Object) {
    std::string Text = Object.Font().Name() + ' ' + std::to_string(Object.Font().Size());
    for (const TDataField& Field : Object.Fields())
      Text += "; " + Field.Name() + ' ' + Field.GetDataTypeName() + '=' + Field.GetAsString();
    return Text;
  };
  // Each change edits one part of one object: its font name, a value, a field definition or a date
  // value.
  const struct {
    const char* Change;
    std::function<void(TCustomMapObject&)> Apply;
  } Cases[] = {
      {"font name", [](TCustomMapObject& O) { O.Font().SetName("Mono"); }},
      {"value", [](TCustomMapObject& O) { O.Fields()[0].SetAsString("z"); }},
      {"definition", [](TCustomMapObject& O) { O.Fields()[2].SetName("People"); }},
      {"date value", [](TCustomMapObject& O) { O.Fields().FieldByName("since")->SetAsDate(1); }},
  };
  for (const auto& Case : Cases)
    for (int Changed = 0; Changed < 3; ++Changed) {
      SCOPED_TRACE(Case.Change);
      // Twin is loaded the same way and never changed, as the reference for what every object
      // should still show.
      TMapLayer Twin, Layer;
      ReadText(Twin, Mif, Mid);
      ReadText(Layer, Mif, Mid);
      // The change reaches only the object at Changed.
      Case.Apply(*Layer.GetObjects(Changed));
      for (int Index = 0; Index < 3; ++Index)
        if (Index == Changed)
          EXPECT_NE(Shown(*Layer.GetObjects(Index)), Shown(*Twin.GetObjects(Index)));
        else
          EXPECT_EQ(Shown(*Layer.GetObjects(Index)), Shown(*Twin.GetObjects(Index)))
              << "object " << Index;
      // Renaming an object's third field must not rename the layer's own definition.
      EXPECT_EQ(Layer.Fields()[2].Name(), "Pop") << "the layer's definitions";
      // A third load appends objects 3 to 5; they must equal the untouched originals, so nothing
      // the change touched is reused by later loads.
      ReadText(Layer, Mif, Mid);
      EXPECT_EQ(Shown(*Layer.GetObjects(3 + Changed)), Shown(*Twin.GetObjects(Changed)))
          << "a later load";
    }
}

// ---------------------------------------------------------------------------
// Mend 3: the last line is examined

TEST(MifReader, AFinalPointBecomesASymbol) {
  TMapLayer Layer;
  // The point is the last statement of the file.
  Layer.LoadFromFile(Fixture("final_point.mif"), "");
  ASSERT_EQ(Layer.GetObjectCount(), 1);
  const auto& Point = ObjectAs<TSymbol>(Layer, 0);
  EXPECT_EQ(Point.X(), 1.5L);
  EXPECT_EQ(Point.Y(), 2.5L);
  EXPECT_EQ(Value(Point, "Name"), "last");
}

TEST(MifReader, AFinalClauseApplies) {
  TMapLayer Layer;
  // The clause is the last line and has no line end, yet it still applies: 255 in the file becomes
  // 16711680.
  ReadText(Layer, "Pline 1\n0 0\n  Pen (1,2,255)");
  EXPECT_EQ(Layer.GetObjects(0)->Pen().Color(), 16711680);
}

// ---------------------------------------------------------------------------
// Mend 4: quote-aware records, the separator as written, the tab by default

TEST(MifReader, QuotedValuesKeepTheirSeparators) {
  TMapLayer Layer;
  EXPECT_EQ(
      MessageOf<EConvertError>([&] { Layer.LoadFromFile(Fixture("quoted_separator.mif"), ""); }),
      Fixture("quoted_separator.mid") +
          ":3: a quoted value of the record that begins here is never closed")
      << "a quote left open takes the rest of the file, and says where it opened";
  // All three objects stay even though the load threw.
  ASSERT_EQ(Layer.GetObjectCount(), 3);
  const TCustomMapObject& First = *Layer.GetObjects(0);
  EXPECT_EQ(Value(First, "Name"), "Smith, J");
  EXPECT_EQ(Value(First, "Pop"), "12");
  EXPECT_EQ(Value(First, "Note"), "say \"hi\"") << "two quotes in a quoted value stand for one";
  EXPECT_EQ(Value(First, "Code"), "X") << "a bare value keeps its characters";
  const TCustomMapObject& Second = *Layer.GetObjects(1);
  EXPECT_EQ(Value(Second, "Name"), "Bare");
  EXPECT_EQ(Value(Second, "Note"), "");
  EXPECT_EQ(Value(Second, "Code"), "a");
  EXPECT_TRUE(Layer.GetObjects(2)->Fields()[0].Value().IsEmpty());
}

// Each fixture has one point and two text values, and checks one rule for how the Delimiter
// statement is read.
TEST(MifReader, SeparatorRules) {
  const struct {
    const char* File;
    const char* A;
    const char* B;
  } Cases[] = {
      {"tab_default.mif", "Oslo; Norway", "709000"},    // no DELIMITER: the tab
      {"lower_case_delimiter.mif", "oneXtwo", "three"}, // taken before upper-casing
      {"unquoted_delimiter.mif", "a;b", "5"},           // without quotes: as written
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.File);
    TMapLayer Layer;
    Layer.LoadFromFile(Fixture(Case.File), "");
    ASSERT_EQ(Layer.GetObjectCount(), 1);
    const TCustomMapObject& Object = *Layer.GetObjects(0);
    EXPECT_EQ(Object.Fields()[0].GetAsString(), Case.A);
    EXPECT_EQ(Object.Fields()[1].GetAsString(), Case.B);
  }
}

TEST(MifReader, ALiteralBackslashTIsTheTab) {
  TMapLayer Layer;
  // The delimiter written as backslash and t stands for the tab, so the comma stays inside the
  // first value.
  ReadText(Layer, "Delimiter \"\\t\"\nColumns 2\n A Char(5)\n B Char(5)\nData\nPoint 1 1\n",
           "x,y\tz\n");
  EXPECT_EQ(Value(*Layer.GetObjects(0), "A"), "x,y");
  EXPECT_EQ(Value(*Layer.GetObjects(0), "B"), "z");
}

TEST(MifReader, TheRecordParserKeepsItsOwnDefaults) {
  // A parser built directly keeps ";" and no quote handling, whatever the MIF reader sets on its
  // own parser.
  TStringParser Parser;
  EXPECT_FALSE(Parser.Quoted());
  EXPECT_EQ(Parser.Delimiter(), ";");
  // Without quote handling the semicolon inside the quotes splits too: three pieces.
  Parser.FromString("\"a;b\";c");
  EXPECT_EQ(Parser.Count(), 3) << "quote-unaware for other callers";
}

// ---------------------------------------------------------------------------
// Mend 5: values of every column type

TEST(MifReader, EveryColumnTypeKeepsItsValue) {
  // The date settings are fixed for this test, so the expected date text "31/01/2024" does not
  // depend on the machine's settings.
  TScopedDateSettings Dates(TDateSettings{});
  TMapLayer Layer;
  Layer.LoadFromFile(Fixture("column_types.mif"), "");
  ASSERT_EQ(Layer.Fields().Count(), 11);
  // The types of the fixture's eleven columns in order; Logical comes out as dtString and LargeInt
  // as dtDecimal.
  const TDataType Types[] = {dtString, dtFloat, dtDecimal,  dtInteger, dtSmallInt, dtDate,
                             dtString, dtTime,  dtDateTime, dtDecimal, dtDate};
  for (int Index = 0; Index < 11; ++Index)
    EXPECT_EQ(Layer.Fields()[Index].DataType(), Types[Index]) << Layer.Fields()[Index].Name();
  ASSERT_EQ(Layer.GetObjectCount(), 3);

  const TDataFields& A = Layer.GetObjects(0)->Fields();
  EXPECT_EQ(A[0].GetAsString(), "s");
  EXPECT_EQ(A[1].GetAsFloat(), 1.5L);
  // A Decimal keeps its text exactly, here "2.25".
  EXPECT_EQ(A[2].GetAsString(), "2.25");
  EXPECT_EQ(A[3].GetAsInteger(), 42);
  EXPECT_EQ(A[3].GetAsFloat(), 42);
  EXPECT_EQ(A[3].GetAsString(), "42");
  EXPECT_EQ(A[4].GetAsInteger(), 7);
  EXPECT_EQ(A[5].GetAsDate(), EncodeDate(2024, 1, 31));
  EXPECT_EQ(A[5].GetAsString(), "31/01/2024");
  EXPECT_EQ(A[6].GetAsString(), "T");
  EXPECT_NEAR(A[7].GetAsTime(), EncodeTime(12, 34, 56, 0), 1e-9);
  EXPECT_NEAR(A[8].GetAsDateTime(), EncodeDate(2024, 1, 31) + EncodeTime(12, 30, 0, 0), 1e-9);
  // The LargeInt column keeps every digit of a value beyond 32 bits.
  EXPECT_EQ(A[9].GetAsString(), "9000000000");
  EXPECT_TRUE(A[10].Value().IsEmpty()) << "an empty date leaves the field empty";

  const TDataFields& B = Layer.GetObjects(1)->Fields();
  EXPECT_EQ(B[3].GetAsInteger(), -3);
  EXPECT_EQ(B[5].GetAsDate(), EncodeDate(2000, 1, 1)) << "a quoted date is read too";
  EXPECT_EQ(B[8].GetAsDate(), EncodeDate(1999, 12, 31));
  // A date the reader cannot parse keeps its text rather than becoming empty.
  EXPECT_EQ(B[10].GetAsString(), "2024-01-31") << "an unreadable date keeps its text";

  const TDataFields& C = Layer.GetObjects(2)->Fields();
  EXPECT_EQ(C[1].GetAsString(), "abc");
  // A float column given "abc" keeps the text, and asking for it as a float throws.
  EXPECT_THROW((void)C[1].GetAsFloat(), EConvertError);
  EXPECT_EQ(C[3].GetAsString(), "");
  EXPECT_TRUE(C[5].Value().IsEmpty());
  EXPECT_EQ(C[10].GetAsString(), "20241340");
}

TEST(MifReader, ADateTimeFieldKeepsTheTime) {
  TMapLayer Layer;
  // The field is added by hand, with no Columns statement; the single MID value reads as year,
  // month, day, hour, minute, second and milliseconds: 20240131 123000 500 is 2024-01-31
  // 12:30:00.500.
  Layer.Fields().Add("When", dtDateTime, 0);
  ReadText(Layer, "Point 1 1\n", "20240131123000500\n");
  EXPECT_NEAR(static_cast<double>(Layer.GetObjects(0)->Fields()[0].GetAsDateTime()),
              EncodeDate(2024, 1, 31) + EncodeTime(12, 30, 0, 500), 1e-9);
}

// Types not matched, such as "Timer" and an empty type, come out as dtFloat; "DateTimes" comes out
// as a Date, not a DateTime.
TEST(MifReader, ColumnTypesByTheWordsTheyContain) {
  const struct {
    const char* Type;
    TDataType DataType;
  } Cases[] = {{"Char(20)", dtString},  {"char(254)", dtString},
               {"Float", dtFloat},      {"Decimal(10,2)", dtDecimal},
               {"Integer", dtInteger},  {"SmallInt", dtSmallInt},
               {"Date", dtDate},        {"DateTime", dtDateTime},
               {"Logical", dtString},   {"Time", dtTime},
               {"LargeInt", dtDecimal}, {"datetime", dtDateTime},
               {"TIME", dtTime},        {"Timer", dtFloat},
               {"DateTimes", dtDate},   {"", dtFloat}};
  // Every case becomes a column line "  Column <type>"; the empty case leaves "  Column " with
  // nothing after the name.
  std::string Mif = "Columns " + std::to_string(std::size(Cases)) + "\n";
  for (const auto& Case : Cases) Mif += std::string("  Column ") + Case.Type + "\n";
  TMapLayer Layer;
  TMifReader Reader(Layer);
  // No MID text and no Data statement: only the columns are read.
  Reader.ReadText(Mif, std::nullopt, "memory.mif");
  ASSERT_EQ(Layer.Fields().Count(), static_cast<int>(std::size(Cases)));
  // The report keeps one type text per column, as the file wrote it.
  ASSERT_EQ(Reader.Report().ColumnTypes.size(), std::size(Cases));
  for (int Index = 0; Index < Layer.Fields().Count(); ++Index) {
    EXPECT_EQ(Layer.Fields()[Index].DataType(), Cases[Index].DataType) << Cases[Index].Type;
    // For the empty case the line holds one word, so "Column" is taken as the type and the field
    // has no name.
    EXPECT_EQ(Layer.Fields()[Index].Name(), *Cases[Index].Type ? "Column" : "")
        << "a line of one word is all type";
    EXPECT_EQ(Reader.Report().ColumnTypes[static_cast<std::size_t>(Index)],
              *Cases[Index].Type ? Cases[Index].Type : "Column")
        << "the type as the file wrote it";
  }
  EXPECT_EQ(Layer.Fields()[0].Size(), 255)
      << "fields are made with size 0, a text field then gets 255";
}

TEST(MifReader, ADataStatementEndsAShortColumnList) {
  TMapLayer Layer;
  // The Columns count is larger than the column lines; Data ends the list early, and blank lines
  // between do not count as columns.
  Layer.LoadFromFile(Fixture("short_columns.mif"), "");
  ASSERT_EQ(Layer.Fields().Count(), 2) << "blank lines are no columns";
  EXPECT_EQ(Layer.Fields()[1].Name(), "Pop");
  ASSERT_EQ(Layer.GetObjectCount(), 1);
  EXPECT_EQ(Value(*Layer.GetObjects(0), "Pop"), "3");
}

// A column line is a name, a blank and a type; a line without a blank is all
// type and gives a field without a name.
TEST(MifReader, AColumnLineWithoutABlankIsAllType) {
  TMapLayer Layer;
  // The four column lines are: a type alone, a type without indent, a name and type, and a name
  // and type split by a tab.
  ReadText(Layer,
           "Columns 4\n  Integer\nchar(10)\n  Name Char(20)\n  Code\tSmallInt\nData\nPoint 1 2\n",
           std::string_view("7\t\"x\"\t\"Lake\"\t3\n"));
  const struct {
    const char* Name;
    TDataType Type;
  } Expected[] = {{"", dtInteger}, {"", dtString}, {"Name", dtString}, {"Code", dtSmallInt}};
  ASSERT_EQ(Layer.Fields().Count(), static_cast<int>(std::size(Expected)));
  for (int Index = 0; Index < Layer.Fields().Count(); ++Index) {
    SCOPED_TRACE(Index);
    EXPECT_EQ(Layer.Fields()[Index].Name(), Expected[Index].Name);
    EXPECT_EQ(Layer.Fields()[Index].DataType(), Expected[Index].Type);
  }
  ASSERT_EQ(Layer.GetObjectCount(), 1);
  const TDataFields& Values = Layer.GetObjects(0)->Fields();
  // The nameless integer field still takes the first value.
  EXPECT_EQ(Values[0].GetAsString(), "7");
  EXPECT_EQ(Values[1].GetAsString(), "x");
  EXPECT_EQ(Values[2].GetAsString(), "Lake");
}

// ---------------------------------------------------------------------------
// Mend 6: tabs are blanks

TEST(MifReader, TabsAreBlanksInClauseAndPointLines) {
  TMapLayer Layer;
  // The fixture separates words with tabs in the Columns, point, symbol, pen and brush lines.
  Layer.LoadFromFile(Fixture("tabs.mif"), "");
  ASSERT_EQ(Layer.Fields().Count(), 1);
  EXPECT_EQ(Layer.Fields()[0].Name(), "Name");
  ASSERT_EQ(Layer.GetObjectCount(), 2);
  const auto& Point = ObjectAs<TSymbol>(Layer, 0);
  EXPECT_EQ(Point.X(), 1.5L);
  EXPECT_EQ(Point.Y(), 2.5L);
  // Shape, font colour and size of the point come from its tab-separated Symbol clause.
  EXPECT_EQ(Point.Shape(), 40);
  EXPECT_EQ(Point.Font().Color(), 16711680);
  EXPECT_EQ(Point.Font().Size(), 9);
  const auto& Region = ObjectAs<TRegion>(Layer, 1);
  EXPECT_EQ(PointsOf(Region, 0), (TPointList{{0, 0}, {1, 0}, {0, 1}}));
  EXPECT_EQ(Region.Pen().Color(), 16711680);
  EXPECT_EQ(Region.Brush().Color(), 65280);
}

// ---------------------------------------------------------------------------
// Mend 7: SYMBOL in three values, PLINE MULTIPLE, a count on the next line

TEST(MifReader, SymbolInThreeValues) {
  TMapLayer Layer;
  // The Symbol clause gives only shape, colour and size.
  Layer.LoadFromFile(Fixture("symbol_three_values.mif"), "");
  const auto& Point = ObjectAs<TSymbol>(Layer, 0);
  EXPECT_EQ(Point.Shape(), 35);
  EXPECT_EQ(Point.Font().Color(), 255);
  EXPECT_EQ(Point.Font().Size(), 14);
  EXPECT_EQ(Point.Font().Name(), Layer.DefaultFont().Name()) << "no font name in this form";
}

TEST(MifReader, PlineMultipleReadsOnePartPerSection) {
  TMapLayer Layer;
  // PLINE MULTIPLE with three sections gives one polyline of three parts; the last section has a
  // single point.
  Layer.LoadFromFile(Fixture("pline_multiple.mif"), "");
  ASSERT_EQ(Layer.GetObjectCount(), 2);
  const auto& Line = ObjectAs<TPolyline>(Layer, 0);
  ASSERT_EQ(Line.Parts().Count(), 3);
  EXPECT_EQ(PointsOf(Line, 0), (TPointList{{0, 0}, {1, 1}}));
  EXPECT_EQ(PointsOf(Line, 1), (TPointList{{10, 10}, {11, 11}, {12, 12}}));
  EXPECT_EQ(PointsOf(Line, 2), (TPointList{{20, 20}}));
  EXPECT_EQ(Line.Pen().Color(), 16711680);
  // The bounds span all parts, from (0, 0) to (20, 20).
  EXPECT_EQ(Line.GetBounds(), Bounds(0, 0, 20, 20));
  // The point after the polyline still becomes its own object.
  EXPECT_EQ(ObjectAs<TSymbol>(Layer, 1).X(), 5);
}

TEST(MifReader, APlineCountOnTheNextLine) {
  TMapLayer Layer;
  // The point count stands on the line after the Pline keyword; the second polyline has two parts,
  // the second with one point.
  Layer.LoadFromFile(Fixture("pline_count_next_line.mif"), "");
  ASSERT_EQ(Layer.GetObjectCount(), 2);
  EXPECT_EQ(PointsOf(*Layer.GetObjects(0), 0), (TPointList{{0, 0}, {1, 1}, {2, 2}}));
  EXPECT_EQ(Layer.GetObjects(0)->Pen().Color(), 16711680);
  ASSERT_EQ(Layer.GetObjects(1)->Parts().Count(), 2);
  EXPECT_EQ(PointsOf(*Layer.GetObjects(1), 1), (TPointList{{6, 6}}));
}

// ---------------------------------------------------------------------------
// Mend 8: counts never drive the work

TEST(MifReader, HugeCountsEndAtTheEndOfTheFile) {
  TMapLayer Layer;
  // The count far exceeds the points present; reading stops at the end of the file with the points
  // that exist.
  Layer.LoadFromFile(Fixture("huge_count.mif"), "");
  ASSERT_EQ(Layer.GetObjectCount(), 1);
  ASSERT_EQ(Layer.GetObjects(0)->Parts().Count(), 1);
  EXPECT_EQ(PointsOf(*Layer.GetObjects(0), 0), (TPointList{{0, 0}, {1, 1}}));
  // A second fixture with an oversized Pline count loads into the same layer, adding its object
  // after the first.
  Layer.LoadFromFile(Fixture("huge_pline_count.mif"), "");
  ASSERT_EQ(Layer.GetObjectCount(), 2);
  EXPECT_EQ(Layer.GetObjects(1)->Parts()[0].Points().Count(), 3);
}

TEST(MifReader, TruncatedInTheMiddleOfARing) {
  TMapLayer Layer;
  // The second ring announces 5 points but the text ends after 2; both rings are kept, the second
  // with what was read.
  ReadText(Layer, "Region 2\n  4\n0 0\n10 0\n10 10\n0 0\n  5\n1 1\n2 2\n");
  ASSERT_EQ(Layer.GetObjectCount(), 1);
  ASSERT_EQ(Layer.GetObjects(0)->Parts().Count(), 2);
  EXPECT_EQ(PointsOf(*Layer.GetObjects(0), 1), (TPointList{{1, 1}, {2, 2}}));
}

// Bounds compared to the bit, so that 0 and -0 are told apart.
bool SameBounds(const TMapBounds& A, const TMapBounds& B) {
  // Compares the first ten bytes of each value instead of using ==, under which 0 and -0 would be
  // equal.
  const auto Same = [](Extended X, Extended Y) { return std::memcmp(&X, &Y, 10) == 0; };
  return Same(A.MinX, B.MinX) && Same(A.MinY, B.MinY) && Same(A.MaxX, B.MaxX) &&
         Same(A.MaxY, B.MaxY);
}

// Rings longer than the reader's runs, with signed zeros (whose order decides
// the bits of the bounds), blank lines and a Y on its own line, the second
// ring cut short by the end of the file: every point read is kept, and the
// bounds of each ring and of the part list are those of adding the points one
// by one.
TEST(MifReader, LongRingsKeepEveryPointAndTheBoundsOfAddingThemOneByOne) {
  // A fixed seed, so the generated file is the same on every run.
  std::mt19937 Random(7);
  const char* const Zeros[] = {"0", "-0", "-0.000000", "0.0"};
  const auto Coordinate = [&](int Index) {
    // Every fifth coordinate is a zero, in one of four spellings of 0 and -0.
    if (Index % 5 == 0) return std::string(Zeros[Random() % 4]);
    return std::to_string(static_cast<int>(Random() % 2001) - 1000) + "." +
           std::to_string(Random() % 1000000);
  };
  std::string Mif = "Region 2\n 700\n";
  for (int Index = 0; Index < 700; ++Index) {
    // After point 300 the Y follows two line ends, so it stands alone after a blank line.
    Mif += Coordinate(Index) + (Index == 300 ? "\n\n" : " ") + Coordinate(Index + 1) + "\n";
    // After point 400 a line of blanks only.
    if (Index == 400) Mif += "   \n";
  }
  // The second ring announces 900 points and gets 600, so it is cut short by the end of the file.
  Mif += " 900\n";
  for (int Index = 0; Index < 600; ++Index)
    Mif += Coordinate(Index) + " " + Coordinate(Index) + "\n";
  TMapLayer Layer;
  ReadText(Layer, Mif);
  ASSERT_EQ(Layer.GetObjectCount(), 1);
  const TParts& Parts = Layer.GetObjects(0)->Parts();
  ASSERT_EQ(Parts.Count(), 2);
  EXPECT_EQ(Parts[0].Points().Count(), 700);
  EXPECT_EQ(Parts[1].Points().Count(), 600) << "the points before the end of the file are kept";

  // Rebuilds the same parts by adding each point in order, the reference for the bounds to the
  // bit.
  TParts OneByOne;
  for (const TPart& Part : Parts) {
    TMapPoints& Points = OneByOne.Add().Points();
    for (const TMapPoint& Point : Part.Points()) Points.Add(Point.X(), Point.Y(), Point.Z());
    EXPECT_TRUE(SameBounds(Part.Points().Bounds(), Points.Bounds()));
    // The stored bounds must also cover every point the part holds.
    EXPECT_TRUE(Part.Points().BoundsCoverPoints());
  }
  EXPECT_TRUE(SameBounds(Parts.Bounds(), OneByOne.Bounds()));
}

// ---------------------------------------------------------------------------
// Mend 9: the charset decides how texts are shown

TEST(MifReader, TheCharsetDecidesHowTextsAreShown) {
  TMapLayer Layer;
  // The fixture declares a Charset and stores its text in that code page.
  Layer.LoadFromFile(Fixture("cp1251.mif"), "");
  EXPECT_EQ(Layer.Charset(), "WindowsCyrillic");
  ASSERT_EQ(Layer.GetObjectCount(), 1);
  const std::string Name = Value(*Layer.GetObjects(0), "Name");
  EXPECT_EQ(Name, "\xCC\xEE\xF1\xEA\xE2\xE0") << "stored values stay the file's bytes";
  EXPECT_EQ(Layer.DisplayText(Name), QString::fromUtf8("Москва"));
  EXPECT_EQ(DisplayText(Name), QString::fromUtf8("Ìîñêâà")) << "without the charset: Windows-1252";

  TMapLayer Other;
  // A load without a Charset statement leaves the charset empty.
  ReadText(Other, "Version 300\nPoint 1 1\n");
  EXPECT_EQ(Other.Charset(), "") << "a load without a Charset statement";
}

// Charset names match case-insensitively; "Neutral", an empty name and an unknown one all fall
// back to the general rule: valid UTF-8, otherwise Windows-1252.
TEST(MifReader, DisplayTextByCharset) {
  const struct {
    const char* Text;
    const char* Charset;
    const char* Shown; // UTF-8
  } Cases[] = {
      {"Z\xc3\xbcrich", "", "Zürich"},        // general rule: valid UTF-8
      {"Z\xfcrich \x80", "", "Zürich €"},     // general rule: otherwise Windows-1252
      {"Z\xc3\xbcrich", "Neutral", "Zürich"}, // no conversion: the general rule
      {"Z\xfcrich", "neutral", "Zürich"},
      {"Z\xfcrich \x80", "WindowsLatin1", "Zürich €"},
      {"\xc3\xbc", "WindowsLatin1", "Ã¼"}, // the charset wins over valid UTF-8
      {"\xcc\xee\xf1\xea\xe2\xe0", "WindowsCyrillic", "Москва"},
      {"\xcc\xee\xf1\xea\xe2\xe0", "windowscyrillic", "Москва"},
      {"Z\xc3\xbcrich", "UTF-8", "Zürich"},
      {"\xe9t\xe9", "ISO8859_1", "été"},
      {"\x8e", "CodePage437", "Ä"},
      {"\xb3\xf3\x64\x9f", "WindowsLatin2", "łódź"},
      {"\xc1\xe8\xde\xed\xe1", "WindowsGreek", "Αθήνα"},
      {"\x93\x8c\x8b\x9e", "WindowsJapanese", "東京"},
      {"\xcc\xee", "CP1251", "Мо"},             // a code page's own name
      {"Z\xfcrich", "NoSuchCharset", "Zürich"}, // unknown: the general rule
      {"plain", "WindowsCyrillic", "plain"},
  };
  // DisplayText with a charset converts the stored bytes to the shown text.
  for (const auto& Case : Cases)
    EXPECT_EQ(DisplayText(Case.Text, Case.Charset), QString::fromUtf8(Case.Shown)) << Case.Charset;
}

// ---------------------------------------------------------------------------
// Clauses

TEST(MifReader, SymbolAfterAnObjectWithoutShape) {
  TMapLayer Layer;
  // A Symbol clause after a region sets only the region's font; the second object's symbol is a
  // custom one.
  Layer.LoadFromFile(Fixture("symbol_after_region.mif"), "");
  ASSERT_EQ(Layer.GetObjectCount(), 2);
  const auto& Region = ObjectAs<TRegion>(Layer, 0);
  EXPECT_EQ(Region.Font().Color(), 16711680);
  EXPECT_EQ(Region.Font().Size(), 12);
  EXPECT_EQ(Region.Font().Name(), "Arial");
  const auto& Pin = ObjectAs<TSymbol>(Layer, 1);
  EXPECT_EQ(Pin.Shape(), 31) << "a custom (bitmap) symbol has no shape";
  EXPECT_EQ(Pin.Font().Color(), 65280);
  EXPECT_EQ(Pin.Font().Size(), 18);
  EXPECT_EQ(Pin.Font().Name(), Layer.DefaultFont().Name());
}

TEST(MifReader, ClauseForms) {
  struct TCase {
    const char* Name;
    const char* Clause;
    std::function<void(const TSymbol&)> Check;
  };
  // Each clause follows a point at 0 0; colours pass through MIFColorToColor, so 255 and 16711680
  // trade places.
  const TCase Cases[] = {
      {"pen_colour", "Pen (1,2,255)",
       [](const TSymbol& S) { EXPECT_EQ(S.Pen().Color(), 16711680); }},
      {"pen_without_parentheses", "PEN 1 2 65280",
       [](const TSymbol& S) { EXPECT_EQ(S.Pen().Color(), 65280); }},
      {"pen_spaced", "  pen ( 1 , 2 , 16711680 )",
       [](const TSymbol& S) { EXPECT_EQ(S.Pen().Color(), 255); }},
      {"brush_two_values", "Brush (2,255)",
       [](const TSymbol& S) { EXPECT_EQ(S.Brush().Color(), 16711680); }},
      {"brush_three_values", "Brush (2,65280,16777215)",
       [](const TSymbol& S) { EXPECT_EQ(S.Brush().Color(), 65280); }},
      {"symbol_long_form", "Symbol (64,0,24,\"Wingdings\",1,45)",
       [](const TSymbol& S) {
         EXPECT_EQ(S.Shape(), 64);
         EXPECT_EQ(S.Font().Size(), 24);
         EXPECT_EQ(S.Font().Name(), "Wingdings");
       }},
      {"symbol_shape_below_31", "Symbol (20,0,10)",
       [](const TSymbol& S) { EXPECT_EQ(S.Shape(), 31); }},
      {"symbol_bare_font_name", "Symbol (50,0,10,Arial)",
       [](const TSymbol& S) { EXPECT_EQ(S.Font().Name(), "Arial"); }},
      {"signed_colour", "Pen (1,2,-1)",
       [](const TSymbol& S) { EXPECT_EQ(S.Pen().Color(), MIFColorToColor(-1)); }},
      {"plus_sign", "Pen (1,2,+255)",
       [](const TSymbol& S) { EXPECT_EQ(S.Pen().Color(), 16711680); }},
      {"center_has_no_effect", "Center 1 2", [](const TSymbol& S) { EXPECT_EQ(S.X(), 0); }},
      {"font_has_no_effect", "Font (\"Arial\",0,9,0)",
       [](const TSymbol& S) { EXPECT_EQ(S.Font().Size(), 8); }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TMapLayer Layer;
    // Each case gets a fresh layer with one point followed by its clause.
    ReadText(Layer, std::string("Point 0 0\n") + Case.Clause + "\n");
    ASSERT_EQ(Layer.GetObjectCount(), 1);
    Case.Check(ObjectAs<TSymbol>(Layer, 0));
  }
}

TEST(MifReader, ClauseErrorsNameTheFileAndLine) {
  const struct {
    const char* Clause;
    bool List; // EListError, otherwise EConvertError
    const char* Text;
  } Cases[] = {
      {"Pen (1,2)", true, "PEN needs 3 values, found 2"},
      {"Pen", true, "PEN needs 3 values, found 0"},
      {"Brush (2)", true, "BRUSH needs 2 values, found 1"},
      {"Symbol (35,0)", true, "SYMBOL needs 3 values, found 2"},
      {"Pen (1,2,red)", false, "\"red\" is not a valid integer in PEN"},
      {"Pen (1,2,1.5)", false, "\"1.5\" is not a valid integer in PEN"},
      {"Symbol (a,0,12)", false, "\"a\" is not a valid integer in SYMBOL"},
      {"Brush (2,99999999999)", false, "\"99999999999\" is not a valid integer in BRUSH"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Clause);
    TMapLayer Layer;
    const std::string Mif = std::string("Version 300\nPoint 0 0\n") + Case.Clause + "\n";
    // The name given here prefixes every message, as "clauses.mif:3: ".
    const auto Load = [&] { ReadText(Layer, Mif, std::nullopt, "clauses.mif"); };
    // Too few values raise EListError; a value that is not an integer raises EConvertError, as
    // does one beyond the integer range.
    const std::string Message =
        Case.List ? MessageOf<EListError>(Load) : MessageOf<EConvertError>(Load);
    EXPECT_EQ(Message, std::string("clauses.mif:3: ") + Case.Text);
    EXPECT_EQ(Layer.GetObjectCount(), 1) << "the object read so far stays";
  }
}

TEST(MifReader, PointLineErrors) {
  TMapLayer Layer;
  EXPECT_EQ(MessageOf<EListError>([&] { ReadText(Layer, "Point 1\n", std::nullopt, "p.mif"); }),
            "p.mif:1: POINT needs X and Y, found 1 values");
  EXPECT_EQ(MessageOf<EConvertError>(
                [&] { ReadText(Layer, "\nPoint 1 north\n", std::nullopt, "p.mif"); }),
            "p.mif:2: \"north\" is not a valid coordinate in POINT");
  EXPECT_EQ(
      MessageOf<EConvertError>([&] { ReadText(Layer, "Point 1 inf\n", std::nullopt, "p.mif"); }),
      "p.mif:1: \"inf\" is not a valid coordinate in POINT");
}

// A point read from a plain line, the same line read through the general
// tokenizer (a comment after it) and a symbol moved by hand with SetX and
// SetY end alike: the same position and the same bounds of the point list
// and of the part list, to the bit (signed zeros told apart).
TEST(MifReader, PointsEndAsSymbolsMovedByHand) {
  // The first ten bytes of the value, so signed zeros are told apart.
  const auto Bits = [](Extended Value) {
    std::string Bytes(10, '\0');
    std::memcpy(Bytes.data(), &Value, Bytes.size());
    return Bytes;
  };
  // Position and both bounds as bits, plus whether the bounds cover the points.
  const auto State = [&](const TSymbol& Symbol) {
    const TMapBounds Points = Symbol.Parts()[0].Points().Bounds();
    const TMapBounds Parts = Symbol.Parts().Bounds();
    std::vector<std::string> Result{Bits(Symbol.X()), Bits(Symbol.Y())};
    for (const TMapBounds& Box : {Points, Parts})
      for (const Extended Edge : {Box.MinX, Box.MinY, Box.MaxX, Box.MaxY})
        Result.push_back(Bits(Edge));
    Result.push_back(Symbol.Parts()[0].Points().BoundsCoverPoints() ? "covered" : "uncovered");
    return Result;
  };
  // Signed zeros, extreme exponents, tab separators, a parenthesised pair and a third number must
  // all end alike on every path.
  for (const char* Line : {"Point 0 -0", "Point -0 0", "Point 1e-300 -1.5e308", "Point\t-180\t90",
                           "Point (3,4)", "Point 2 3 4"}) {
    SCOPED_TRACE(Line);
    TMapLayer Plain, General;
    ReadText(Plain, std::string(Line) + "\n");
    // The apostrophe comment makes the line go through the general tokenizer instead of the plain
    // point scan.
    ReadText(General, std::string(Line) + " ' a comment\n");
    const auto& Read = ObjectAs<TSymbol>(Plain, 0);
    TSymbol ByHand;
    // The hand-made symbol gets the position the plain load read and must match it to the bit.
    ByHand.SetX(Read.X());
    ByHand.SetY(Read.Y());
    EXPECT_EQ(State(Read), State(ObjectAs<TSymbol>(General, 0)));
    EXPECT_EQ(State(Read), State(ByHand));
  }
  // A fresh symbol is one moved to (0, 0) from no parts at all.
  const TSymbol Fresh;
  TSymbol Moved;
  // Clears the parts first so SetX and SetY build them from nothing.
  Moved.Parts().Clear();
  Moved.SetX(0);
  Moved.SetY(0);
  EXPECT_EQ(State(Fresh), State(Moved));
}

// ---------------------------------------------------------------------------
// Numbers

TEST(MifReader, CoordinatesAreTheNearestExtended) {
  // A fixed seed keeps the 400 points the same on every run.
  std::mt19937_64 Random(7);
  std::string Mif = "Pline 400\n";
  std::vector<std::string> Texts;
  // X alternates six decimals (even Index) and twelve (odd Index).
  for (int Index = 0; Index < 400; ++Index) {
    // Six decimals (as common writers write them, the fast path) and twelve.
    std::string X = std::to_string(static_cast<long long>(Random() % 360) - 180) + "." +
                    std::to_string(Random() % (Index % 2 == 0 ? 1000000ULL : 1000000000000ULL));
    // Y shapes by Index: multiples of 8 a long mantissa with an exponent, 4 mod 8 seven digits
    // each side, 1 mod 4 a plus sign with e2, 2 mod 4 a leading "-.", the rest a trailing dot;
    // Index 5 gives "+NNe2", Index 6 "-.NNNNN".
    std::string Y = Index % 8 == 0   ? "1.2345678901234567890123e-5"
                    : Index % 8 == 4 ? std::to_string(Random() % 10000000) + "." +
                                           std::to_string(Random() % 10000000)
                    : Index % 4 == 1 ? "+" + std::to_string(Random() % 90) + "e2"
                    : Index % 4 == 2 ? "-." + std::to_string(Random() % 100000)
                                     : std::to_string(Random() % 100) + ".";
    Texts.push_back(X);
    Texts.push_back(Y);
    Mif += X + " " + Y + "\n";
  }
  TMapLayer Layer;
  ReadText(Layer, Mif);
  const TMapPoints& Points = Layer.GetObjects(0)->Parts()[0].Points();
  ASSERT_EQ(Points.Count(), 400);
  // The reference value: the sign is stripped because from_chars takes no leading plus, and a
  // minus is applied by negation, so -0 stays -0.
  const auto Reference = [](std::string Text) {
    bool Negative = false;
    if (Text.front() == '+' || Text.front() == '-') {
      Negative = Text.front() == '-';
      Text.erase(0, 1);
    }
    long double Value = 0;
    // from_chars rounds to the nearest long double, the exact value the reader must match.
    std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    return Negative ? -Value : Value;
  };
  for (int Index = 0; Index < 400; ++Index) {
    // The points must match exactly, not within a tolerance.
    EXPECT_EQ(Points[Index].X(), Reference(Texts[2 * Index])) << Texts[2 * Index];
    EXPECT_EQ(Points[Index].Y(), Reference(Texts[2 * Index + 1])) << Texts[2 * Index + 1];
  }
}

TEST(MifReader, MalformedCoordinates) {
  for (const char* Line :
       {"1,5 1", "inf 1", "nan 1", "0x10 1", "1 +-2", "1e 2", "1.2.3 4", "- 1", ". 1", "1"}) {
    SCOPED_TRACE(Line);
    TMapLayer Layer;
    EXPECT_EQ(MessageOf<EInOutError>(
                  [&] { ReadText(Layer, std::string("Pline 1\n") + Line + "\n", {}, "c.mif"); }),
              std::string("c.mif:2: expected X and Y, found \"") + Line + "\"");
  }
  TMapLayer Layer;
  // Accepted: an exponent, tabs and words after Y, a blank line between points, -0 and a leading
  // dot.
  ReadText(Layer, "Pline 3\n  1E3\t-2.5e-1   trailing words\n\n0 0\n-0 .5\n");
  EXPECT_EQ(PointsOf(*Layer.GetObjects(0), 0), (TPointList{{1000, -0.25L}, {0, 0}, {0, 0.5L}}))
      << "blank lines between points are passed over; the rest of a point line is not read";
}

// The points of regions and polylines are read as numbers, X then Y, across
// line ends: a Y may stand on a line of its own, after blank lines, and the
// rest of the line that holds Y is not read.
TEST(MifReader, XAndYOfAPointMayStandOnSeparateLines) {
  // Each case holds one part; the fourth mixes CRLF line ends and the PLINE MULTIPLE form.
  const struct {
    const char* Mif;
    TPointList Points;
  } Cases[] = {
      {"Pline 2\n1\n2\n3 4\n", {{1, 2}, {3, 4}}},
      {"Pline 2\n  1.5\n\n  \t\n  -2 rest of the line\n3\t4\n", {{1.5L, -2}, {3, 4}}},
      {"Region 1\n 3\n0\n0\n1 0\n0\n1\n", {{0, 0}, {1, 0}, {0, 1}}},
      {"Pline Multiple 1\n 2\n7\r\n8 rest\r\n9\r\n\r\n10\r\n", {{7, 8}, {9, 10}}},
      {"Pline 1\n-1e2\n+.5\nPen (1,2,255)\n", {{-100, 0.5L}}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Mif);
    TMapLayer Layer;
    EXPECT_NO_THROW(ReadText(Layer, Case.Mif));
    ASSERT_EQ(Layer.GetObjectCount(), 1);
    ASSERT_EQ(Layer.GetObjects(0)->Parts().Count(), 1);
    EXPECT_EQ(PointsOf(*Layer.GetObjects(0), 0), Case.Points);
  }
  TMapLayer Styled;
  // The Pen clause follows the line holding Y and still applies: 255 becomes 16711680.
  ReadText(Styled, "Pline 1\n-1e2\n+.5\nPen (1,2,255)\n");
  EXPECT_EQ(Styled.GetObjects(0)->Pen().Color(), 16711680) << "the clause after the Y line applies";
}

TEST(MifReader, AnXWithoutItsY) {
  TMapLayer Layer;
  EXPECT_EQ(MessageOf<EInOutError>(
                [&] { ReadText(Layer, "Pline 2\n1\n\nPen (1,2,3)\n", std::nullopt, "y.mif"); }),
            "y.mif:4: expected Y, found \"Pen (1,2,3)\"");
  EXPECT_EQ(MessageOf<EInOutError>(
                [&] { ReadText(Layer, "Region 1\n 1\n1\n2,5\n", std::nullopt, "y.mif"); }),
            "y.mif:4: expected Y, found \"2,5\"");
  EXPECT_EQ(
      MessageOf<EInOutError>([&] { ReadText(Layer, "Pline 1\n1\n\n\n", std::nullopt, "y.mif"); }),
      "y.mif:2: expected X and Y, found \"1\"")
      << "the input ends after X: the error names the line of X";
}

// ---------------------------------------------------------------------------
// Colours

TEST(MifReader, MIFColorToColorTable) {
  // MIF colours swap the low and high bytes of the 24-bit value: 0x123456 becomes 0x563412.
  const struct {
    int Mif;
    TColor Color;
  } Cases[] = {
      {0, 0},
      {16777215, 16777215},
      {16711680, 255}, // red
      {65280, 65280},  // green
      {255, 16711680}, // blue
      {0x123456, 0x563412},
      {16777216, 255}, // red saturates at 255
      {2147483647, 16777215},
      {-1, 16711680}, // the remainder keeps the sign, then its lowest 8 bits count
      {-65536, 255},
      {INT_MIN, 0},
  };
  for (const auto& Case : Cases) EXPECT_EQ(MIFColorToColor(Case.Mif), Case.Color) << Case.Mif;
}

// ---------------------------------------------------------------------------
// The MID file

TEST_F(MifReaderTest, AMissingMidFileLeavesTheFieldsEmpty) {
  // No MID exists: the column still makes a field, and every object's value stays empty.
  TMapLayer& Layer = *Map->Layers()->Add(Fixture("no_mid.mif"), "no mid");
  ASSERT_EQ(Layer.GetObjectCount(), 2);
  EXPECT_EQ(Layer.Fields().Count(), 1);
  EXPECT_TRUE(Layer.GetObjects(1)->Fields()[0].Value().IsEmpty());
}

TEST(MifReader, TheMidFileInAnotherLetterCase) {
  // FindMidFile returns the MID's path with the letter case it has on disk, and an empty string
  // when none is found.
  EXPECT_EQ(TMifReader::FindMidFile(Fixture("worked_example.mif")), Fixture("worked_example.mid"));
  EXPECT_EQ(TMifReader::FindMidFile(Fixture("upper_case_mid.mif")), Fixture("upper_case_mid.MID"));
  EXPECT_EQ(TMifReader::FindMidFile(Fixture("mixed_case_mid.mif")), Fixture("mixed_case_mid.Mid"));
  EXPECT_EQ(TMifReader::FindMidFile(Fixture("no_mid.mif")), "");
  for (const char* Name : {"upper_case_mid.mif", "mixed_case_mid.mif"}) {
    TMapLayer Layer;
    Layer.LoadFromFile(Fixture(Name), "");
    ASSERT_EQ(Layer.GetObjectCount(), 1) << Name;
    EXPECT_NE(Value(*Layer.GetObjects(0), "Name"), "") << Name;
  }

  TTempDir Dir;
  Dir.Write("Roads.MIF", "Columns 1\n N Char(5)\nPoint 1 1\n");
  Dir.Write("ROADS.MID", "\"any\"\n");
  // The MIF's path, whose MID differs in the letter case of the whole base name.
  const std::string Mif = Dir.Write("Roads.MIF", "Columns 1\n N Char(5)\nPoint 1 1\n");
  EXPECT_THAT(TMifReader::FindMidFile(Mif), HasSubstr("ROADS.MID"))
      << "any letter case of the whole name";
  // Once a MID with the base name as written exists, it is found before the one in another case.
  Dir.Write("Roads.mId", "\"ext\"\n");
  EXPECT_THAT(TMifReader::FindMidFile(Mif), HasSubstr("Roads.mId"))
      << "the base name as written comes first";
  // A MIF without an extension still finds its .mid beside it.
  const std::string Bare = Dir.Write("bare", "Columns 1\n N Char(5)\nPoint 1 1\n");
  Dir.Write("bare.mid", "\"b\"\n");
  EXPECT_THAT(TMifReader::FindMidFile(Bare), HasSubstr("bare.mid"));
}

// ---------------------------------------------------------------------------
// Lines

std::vector<std::string> LinesOf(std::string_view Text) {
  // The lines of an in-memory text, line ends removed.
  TMifLineReader Reader(Text, "text");
  std::vector<std::string> Lines;
  std::string_view Line;
  while (Reader.ReadLine(Line)) Lines.emplace_back(Line);
  return Lines;
}

TEST(MifLineReader, EveryLineEnd) {
  // A lone CR ends a line just as LF and CRLF do.
  EXPECT_THAT(LinesOf("a\r\nb\nc\rd"), ElementsAre("a", "b", "c", "d"));
  // "\r\r\n" is a CR line end followed by a CRLF one, so an empty line lies between b and c.
  EXPECT_THAT(LinesOf("a\n\nb\r\r\nc\r\n"), ElementsAre("a", "", "b", "", "c"));
  EXPECT_THAT(LinesOf("a\r"), ElementsAre("a"));
  EXPECT_THAT(LinesOf("\n"), ElementsAre(""));
  EXPECT_THAT(LinesOf(""), ElementsAre());
  EXPECT_THAT(LinesOf("\xEF\xBB\xBFVersion 300\n\xEF\xBB\xBFx"),
              ElementsAre("Version 300", "\xEF\xBB\xBFx"))
      << "a byte order mark is dropped before the first line only";
  // The explicit length 5 keeps the NUL inside the text; it stays inside the line.
  EXPECT_THAT(LinesOf(std::string_view("a\0b\nc", 5)), ElementsAre(std::string("a\0b", 3), "c"));
}

TEST(MifLineReader, CountsLinesAndBytes) {
  // "ab\r\n" is four bytes, so Position is 4 after the first line; Line counts the lines read so
  // far.
  TMifLineReader Reader("ab\r\ncd\ref\n", "where.mif");
  std::string_view Line;
  EXPECT_EQ(Reader.Line(), 0);
  ASSERT_TRUE(Reader.ReadLine(Line));
  EXPECT_EQ(Reader.Position(), 4u);
  ASSERT_TRUE(Reader.ReadLine(Line));
  ASSERT_TRUE(Reader.ReadLine(Line));
  // Where gives the name and current line, as in error messages.
  EXPECT_EQ(Reader.Where(), "where.mif:3");
  EXPECT_EQ(Reader.Position(), Reader.Size());
  EXPECT_EQ(Reader.Remaining(), 0u);
  EXPECT_FALSE(Reader.ReadLine(Line));
  // A failed read leaves the line count at 3.
  EXPECT_EQ(Reader.Line(), 3);
}

TEST(MifLineReader, FilesAcrossBufferBoundaries) {
  // Lines of every length up to past the buffer, with all three line ends,
  // some of them falling on the buffer's edge.
  std::string Text;
  std::vector<std::string> Expected;
  const char* const Ends[] = {"\n", "\r\n", "\r"};
  std::mt19937 Random(3);
  // Every 97th line is 300000 bytes, longer than the 256 KiB buffer; the rest are under 200; lines
  // are added until the text passes 1.2 MB.
  for (int Index = 0; Text.size() < 1'200'000; ++Index) {
    const std::size_t Length = Index % 97 == 0 ? 300'000 : Random() % 200;
    // Each line repeats one letter that changes from line to line, so a line split or merged at a
    // buffer edge shows.
    std::string Line(Length, static_cast<char>('a' + Index % 26));
    Text += Line + Ends[Random() % 3];
    Expected.push_back(std::move(Line));
  }
  // A CR LF split exactly at the end of the first buffer.
  const std::size_t Edge = 256 * 1024;
  // The CR falls on the last byte of the first buffer and its LF on the first byte of the next;
  // the pair must give one line end, not an empty line.
  std::string Split(Edge - 1, 'x');
  Split += "\r\nafter\n";
  TTempDir Dir;
  for (const auto& [Input, Lines] :
       {std::pair{Text, Expected},
        std::pair{Split, std::vector<std::string>{std::string(Edge - 1, 'x'), "after"}}}) {
    // Written to a file and read by path, so the buffered reading is what is tested.
    TMifLineReader Reader(Dir.Write("lines.mif", Input));
    std::vector<std::string> Got;
    std::string_view Line;
    while (Reader.ReadLine(Line)) Got.emplace_back(Line);
    ASSERT_EQ(Got.size(), Lines.size());
    // EXPECT_TRUE rather than EXPECT_EQ, so a failure does not print the megabytes of both
    // vectors.
    EXPECT_TRUE(Got == Lines);
    // Position counts every byte, line ends included, up to the file's size.
    EXPECT_EQ(Reader.Position(), Input.size());
  }
}

// ---------------------------------------------------------------------------
// Errors and hostile files

TEST_F(MifReaderTest, ErrorsKeepTheirClassesAndNameTheFileAndLine) {
  // Each fixture fails at a known line with a known class; the layer stays in the list with the
  // objects read before the failure.
  const struct {
    const char* File;
    const char* Class;
    int Line;
    const char* Text;
    int Objects;
  } Cases[] = {
      {"bad_coordinate.mif", "EInOutError", 5, "expected X and Y, found \"1,5 1\"", 1},
      {"bad_ring_count.mif", "EInOutError", 4, "expected the point count of a ring, found \"four\"",
       1},
      {"bad_pline_count.mif", "EConvertError", 4,
       "expected a section count after PLINE MULTIPLE, found \"many\"", 2},
      {"bad_columns_count.mif", "EConvertError", 2,
       "expected a column count after COLUMNS, found \"three\"", 0},
      {"short_pen.mif", "EListError", 5, "PEN needs 3 values, found 2", 1},
      {"bad_brush_value.mif", "EConvertError", 4, "\"red\" is not a valid integer in BRUSH", 1},
      {"nul_byte.mif", "EInOutError", 8, "expected X and Y, found \"1\\x00 1\"", 2},
      {"truncated_line.mif", "EInOutError", 12, "expected X and Y, found \"3\"", 1},
  };
  LogProgress();
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.File);
    // The layer is added even when its load throws, so the count must grow by one.
    const int Before = Map->Layers()->Count();
    std::string Class = "no error", Message;
    try {
      Map->Layers()->Add(Fixture(Case.File), Case.File);
    } catch (const EInOutError& Error) {
      Class = "EInOutError", Message = Error.Message();
    } catch (const EConvertError& Error) {
      Class = "EConvertError", Message = Error.Message();
    } catch (const EListError& Error) {
      Class = "EListError", Message = Error.Message();
    }
    EXPECT_EQ(Class, Case.Class);
    EXPECT_EQ(Message, Fixture(Case.File) + ":" + std::to_string(Case.Line) + ": " + Case.Text);
    ASSERT_EQ(Map->Layers()->Count(), Before + 1);
    EXPECT_EQ(Map->Layers()->Last()->GetObjectCount(), Case.Objects)
        << "the objects read so far stay";
    EXPECT_FALSE(Map->InUpdate()) << "the update bracket ended";
    const std::vector<std::string> Lines = Log.Take();
    ASSERT_FALSE(Lines.empty());
    // Only progress is logged here (LogEvents is not called), so stop must be the last entry.
    EXPECT_EQ(Lines.back(), "stop (in update)") << "progress stopped";
  }
}

// The messages hold the fixtures' folder (".../mif/"), so each check looks at
// the class and at a part of the message that is not the path.
TEST(MifReader, UnreadableFiles) {
  TMapLayer Layer;
  // A missing file fails at opening with the system's error text.
  const std::string Missing =
      MessageOf<EInOutError>([&] { Layer.LoadFromFile(Fixture("no_such_file.mif"), ""); });
  EXPECT_EQ(Missing,
            "Cannot open file \"" + Fixture("no_such_file.mif") + "\": No such file or directory");
  const std::string Directory =
      MessageOf<EInOutError>([&] { Layer.LoadFromFile(Fixture(""), ""); });
  EXPECT_EQ(Directory, Fixture("") + ":1: cannot read the file: Is a directory")
      << "a directory cannot be read as a file";
  EXPECT_EQ(Layer.GetObjectCount(), 0);
}

TEST(MifReader, HostileFilesLoadWhatTheyCanOrSayWhere) {
  TMapLayer Empty;
  // An empty file loads without error and without objects.
  Empty.LoadFromFile(Fixture("empty.mif"), "");
  EXPECT_EQ(Empty.GetObjectCount(), 0);

  TMapLayer Truncated;
  // The second ring of the truncated fixture keeps the two points it has.
  Truncated.LoadFromFile(Fixture("truncated_ring.mif"), "");
  ASSERT_EQ(Truncated.GetObjectCount(), 1);
  EXPECT_EQ(PointsOf(*Truncated.GetObjects(0), 1), (TPointList{{1, 1}, {2, 2}}));

  // Bytes of every value without a statement among them: nothing to read and
  // nothing wrong.
  TMapLayer Junk;
  EXPECT_NO_THROW(Junk.LoadFromFile(Fixture("junk_bytes.mif"), ""));
  EXPECT_EQ(Junk.GetObjectCount(), 0);
  EXPECT_EQ(Junk.Fields().Count(), 0);
  EXPECT_EQ(Junk.Name(), "junk_bytes");

  TMapLayer Nul;
  // The NUL sits in a column name, which is kept with the NUL as the field name before the
  // coordinate error is raised.
  EXPECT_THROW(Nul.LoadFromFile(Fixture("nul_byte.mif"), ""), EInOutError);
  ASSERT_EQ(Nul.Fields().Count(), 1);
  EXPECT_EQ(Nul.Fields()[0].Name(), std::string("Na\0me", 5)) << "a NUL byte is an ordinary byte";
}

TEST(MifReader, VeryLongLines) {
  TTempDir Dir;
  // Six-megabyte lines: an unknown statement, words after a point's coordinates, a clause padded
  // with three million blanks and a polyline point with words after it.
  const std::string Long(6'000'000, 'x');
  const std::string Mif =
      Dir.Write("long.mif", "Version 300\n" + Long + "\nPoint 1 2 " + Long + "\n  Pen (1,2,255)" +
                                std::string(3'000'000, ' ') + "\nPline 1\n3 4 " + Long + "\n");
  TMapLayer Layer;
  Layer.LoadFromFile(Mif, "");
  ASSERT_EQ(Layer.GetObjectCount(), 2);
  // The rest of the Point line is not read, so Y is 2.
  EXPECT_EQ(ObjectAs<TSymbol>(Layer, 0).Y(), 2);
  EXPECT_EQ(Layer.GetObjects(0)->Pen().Color(), 16711680);
  EXPECT_EQ(PointsOf(*Layer.GetObjects(1), 0), (TPointList{{3, 4}}));
}

// Each corpus file splits at its first NUL byte: the MIF before it, the MID after it, if any.
TEST(MifReader, FuzzCorpusLoadsOrSaysWhere) {
  // The seed corpus of the reader's fuzz target, and any finding added to it:
  // the MIF bytes, then after the first NUL byte the MID bytes. Each loads
  // or raises one of the library's errors naming the input and a line.
  const std::string Directory = std::string(LUMARA_TEST_DATA) + "/fuzz/FuzzMifReader";
  int Inputs = 0;
  for (const auto& Entry : std::filesystem::directory_iterator(Directory)) {
    SCOPED_TRACE(Entry.path().filename().string());
    const std::string Bytes = ReadBytes(Entry.path().string());
    const std::string_view View(Bytes);
    // With no NUL, Split is npos and substr(0, npos) takes every byte as the MIF.
    const std::size_t Split = View.find('\0');
    std::optional<std::string_view> Mid;
    if (Split != std::string_view::npos) Mid = View.substr(Split + 1);
    TMapLayer Layer;
    try {
      ReadText(Layer, View.substr(0, Split), Mid, "fuzz.mif");
    } catch (const Exception& Error) {
      EXPECT_TRUE(Error.Message().starts_with("fuzz.mif:") ||
                  Error.Message().starts_with("fuzz.mid:"))
          << Error.Message();
    }
    ++Inputs;
  }
  // At least 20 inputs, so an emptied or missing corpus does not pass unnoticed.
  EXPECT_GE(Inputs, 20);
}

// ---------------------------------------------------------------------------
// Records as desktop programs write them

TEST(MifReader, RecordsOverLineEndsKeepEveryObjectOnItsOwnRecord) {
  // The same four objects (a point, a polyline, two points) with comma, CRLF and default tab
  // records; values run over line ends, hold doubled quotes and have blanks around them.
  const struct {
    const char* Name;
    std::string Mif;
    std::string Mid;
  } Cases[] = {
      {"lf",
       "Delimiter \",\"\nColumns 3\n Name Char(9)\n Note Char(40)\n Code Integer\nData\n"
       "Point 1 1\nPline 2\n0 0\n1 1\nPoint 3 3\nPoint 4 4\n",
       "\"one\",\"a\nb\",1\n\"two\", \"\n\nc, \"\"d\"\"\",2\n\"three\",\"\",3\n \"four\" , e , "
       "\"4\"\n"},
      {"crlf",
       "Delimiter \",\"\r\nColumns 3\r\n Name Char(9)\r\n Note Char(40)\r\n Code Integer\r\n"
       "Data\r\nPoint 1 1\r\nPline 2\r\n0 0\r\n1 1\r\nPoint 3 3\r\nPoint 4 4\r\n",
       "\"one\",\"a\r\nb\",1\r\n\"two\", \"\r\n\r\nc, \"\"d\"\"\",2\r\n\"three\",\"\",3\r\n "
       "\"four\" "
       ", e , \"4\"\r\n"},
      {"tab",
       "Columns 3\n Name Char(9)\n Note Char(40)\n Code Integer\nData\n"
       "Point 1 1\nPline 2\n0 0\n1 1\nPoint 3 3\nPoint 4 4\n",
       "\"one\"\t\"a\nb\"\t1\n\"two\"\t \"\n\nc, \"\"d\"\"\"\t2\n\"three\"\t\"\"\t3\n \"four\" \t "
       "e "
       "\t \"4\"\n"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TMapLayer Layer;
    ReadText(Layer, Case.Mif, Case.Mid);
    // The polyline is one object, so four objects take the four records in order.
    ASSERT_EQ(Layer.GetObjectCount(), 4);
    const char* const Names[] = {"one", "two", "three", "four"};
    // A bare value keeps its blanks (" e "), and a CRLF inside a quoted value becomes "\n".
    const char* const Notes[] = {"a\nb", "\n\nc, \"d\"", "", " e "};
    for (int Index = 0; Index < 4; ++Index) {
      const TCustomMapObject& Object = *Layer.GetObjects(Index);
      EXPECT_EQ(Value(Object, "Name"), Names[Index]);
      EXPECT_EQ(Value(Object, "Note"), Notes[Index]);
      EXPECT_EQ(Object.Fields()[2].GetAsInteger(), Index + 1)
          << "a quoted number after a blank is the number";
    }
  }
}

TEST(MifReader, AQuoteLeftOpenIsPlacedOnTheLineItsRecordBegan) {
  // Four points and a MID whose record opens a quote that never closes.
  const std::string Mif = "Delimiter \",\"\nColumns 2\n Name Char(9)\n N Integer\nData\n"
                          "Point 1 1\nPoint 2 2\nPoint 3 3\nPoint 4 4\n";
  const struct {
    const char* Name;
    std::string Mid;
    std::int64_t Line;
    std::vector<std::string> Kept; // the names of the objects kept
  } Cases[] = {
      {"at_the_last_record",
       "\"one\",1\n\"two\",2\n\"three\",3\n\"four,4\n",
       4,
       {"one", "two", "three"}},
      {"in_the_middle", "\"one\",1\n\"two\",2\n\"three,3\nfour,4\n", 3, {"one", "two", ""}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string Expected = "memory.mid:" + std::to_string(Case.Line) +
                                 ": a quoted value of the record that begins here is never closed";
    TMapLayer Strict;
    // A strict load throws EConvertError naming the MID and the line its open record began on; the
    // objects read before stay.
    EXPECT_EQ(MessageOf<EConvertError>([&] { ReadText(Strict, Mif, Case.Mid); }), Expected);
    ASSERT_GE(Strict.GetObjectCount(), 2);
    EXPECT_EQ(Value(*Strict.GetObjects(0), "Name"), "one");
    EXPECT_EQ(Value(*Strict.GetObjects(1), "Name"), "two");

    TMapLayer Layer;
    // lmKeepGoing notes each problem in the report and carries on instead of throwing.
    TMifReader Reader(Layer, lmKeepGoing);
    Reader.ReadText(Mif, Case.Mid, "memory.mif");
    ASSERT_EQ(Reader.Report().Problems.size(), 1u);
    const TLoadProblem& Problem = Reader.Report().Problems[0];
    // The report's file, line and message compose the same text as the strict error.
    EXPECT_EQ(Problem.FileName + ":" + std::to_string(Problem.Line) + ": " + Problem.Message,
              Expected);
    EXPECT_EQ(Reader.Report().ObjectsLeftOut, 1) << "the object of the open record";
    std::vector<std::string> Kept;
    for (const auto& Object : Layer) Kept.push_back(Value(*Object, "Name"));
    EXPECT_EQ(Kept, Case.Kept) << "objects after it have no record left";
  }
}

// ---------------------------------------------------------------------------
// Column types

TEST(MifReader, TimeAndDateTimeColumnsReadTheirValues) {
  // A readable value becomes a number (varDouble) or a date (varDate); an empty or blank one stays
  // empty; an unreadable one, such as hour 24 or month 13, keeps its text as a string.
  const struct {
    const char* Type;
    const char* Text;
    TVarType VarType;
    double Serial; // for values read
  } Cases[] = {
      {"Time", "235900000", varDouble, 0.0},
      {"Time", "235959", varDouble, 0.0},
      {"Time", "000000500", varDouble, 0.0},
      {"Time", "\"120000\"", varDouble, 0.0},
      {"Time", "", varEmpty, 0},
      {"Time", " ", varEmpty, 0},
      {"Time", "2400", varString, 0},
      {"Time", "240000", varString, 0},
      {"Time", "12:00:00", varString, 0},
      {"DateTime", "20220323145600000", varDate, 0.0},
      {"DateTime", "20220323145600", varDate, 0.0},
      {"DateTime", "20220323", varDate, 0.0},
      {"DateTime", "", varEmpty, 0},
      {"DateTime", "20221323145600", varString, 0},
      {"Date", "20221231", varDouble, 0.0},
      {"Date", "", varEmpty, 0},
  };
  // One expected serial per case, in the same order; zeros stand where no value is read.
  const double Expected[] = {
      static_cast<double>(EncodeTime(23, 59, 0, 0)),
      static_cast<double>(EncodeTime(23, 59, 59, 0)),
      static_cast<double>(EncodeTime(0, 0, 0, 500)),
      static_cast<double>(EncodeTime(12, 0, 0, 0)),
      0,
      0,
      0,
      0,
      0,
      static_cast<double>(EncodeDate(2022, 3, 23) + EncodeTime(14, 56, 0, 0)),
      static_cast<double>(EncodeDate(2022, 3, 23) + EncodeTime(14, 56, 0, 0)),
      static_cast<double>(EncodeDate(2022, 3, 23)),
      0,
      0,
      static_cast<double>(EncodeDate(2022, 12, 31)),
      0,
  };
  for (std::size_t Index = 0; Index < std::size(Cases); ++Index) {
    const auto& Case = Cases[Index];
    SCOPED_TRACE(std::string(Case.Type) + " " + Case.Text);
    TMapLayer Layer;
    // One column V of the case's type, one point, and the case's text as its only record.
    ReadText(Layer, std::string("Columns 1\n V ") + Case.Type + "\nData\nPoint 1 1\n",
             std::string(Case.Text) + "\n");
    const TVariant& Value = Layer.GetObjects(0)->Fields()[0].Value();
    ASSERT_EQ(Value.VarType(), Case.VarType);
    // Only read values have a serial to compare.
    if (Case.VarType == varDouble || Case.VarType == varDate) {
      EXPECT_NEAR(Value.ToDouble(), Expected[Index], 1e-9);
    }
    if (Case.VarType == varString) {
      EXPECT_EQ(Value.ToString(), Case.Text) << "kept as written";
    }
  }
}

TEST(MifReader, LogicalAndLargeIntKeepTheirText) {
  TMapLayer Layer;
  TMifReader Reader(Layer);
  // A comma-separated MID with two values per record and an empty third record.
  Reader.ReadText("Delimiter \",\"\nColumns 2\n L Logical\n Big LargeInt\nData\nPoint 1 "
                  "1\nPoint 2 2\nPoint 3 3\n",
                  "T,123456789012345\nF,-9223372036854775808\n,\n", "memory.mif");
  ASSERT_EQ(Layer.GetObjectCount(), 3);
  EXPECT_EQ(Layer.Fields()[0].DataType(), dtString);

  EXPECT_EQ(Layer.Fields()[1].DataType(), dtDecimal);
  // The report keeps the types as the file wrote them.
  EXPECT_EQ(Reader.Report().ColumnTypes, (std::vector<std::string>{"Logical", "LargeInt"}));
  EXPECT_EQ(Value(*Layer.GetObjects(0), "L"), "T");
  EXPECT_EQ(Value(*Layer.GetObjects(1), "L"), "F");
  EXPECT_EQ(Value(*Layer.GetObjects(0), "Big"), "123456789012345");
  EXPECT_EQ(Value(*Layer.GetObjects(1), "Big"), "-9223372036854775808") << "every digit";
  EXPECT_EQ(Value(*Layer.GetObjects(2), "L"), "");
  EXPECT_EQ(Value(*Layer.GetObjects(2), "Big"), "");
}

// ---------------------------------------------------------------------------
// Loading that keeps going

struct TKeepGoingCase {
  const char* Name;
  std::string Body; // MIF text after the header; object B has the problem
  std::int64_t Line;
  const char* Message;
  std::vector<std::string> Loaded; // record names of the objects kept, in order
  int LeftOut;
};

TEST(MifReader, KeepingGoingLeavesOutTheBadObjectAndKeepsRecordsAligned) {
  const std::string Header = "Delimiter \",\"\nColumns 1\n Name Char(9)\nData\n"; // 4 lines
  // One record per object statement, A to E in order.
  const std::string Mid = "A\nB\nC\nD\nE\n";
  // Each body puts its problem in object B; since B still takes its record, the objects after it
  // keep their own, and the left-out count is 0 when B makes no object, as a collection does.
  const TKeepGoingCase Cases[] = {
      {"bad_number",
       "Point 1 1\nPline 3\n0 0\n1 x\n2 2\nPoint 3 3\nRegion 1\n 3\n0 0\n1 0\n0 1\nPoint 5 5\n",
       8,
       "expected X and Y, found \"1 x\"",
       {"A", "C", "D", "E"},
       1},
      {"count_into_the_next_object",
       "Point 1 1\nRegion 1\n 5\n0 0\n1 0\n0 1\nPoint 3 3\nPline 2\n0 0\n1 1\nPoint 5 5\n",
       11,
       "expected X and Y, found \"Point 3 3\": the count of a ring asks for 5 points, the next "
       "object begins after 3",
       {"A", "C", "D", "E"},
       1},
      {"ring_count_into_the_next_object",
       "Point 1 1\nRegion 2\n 3\n0 0\n1 0\n0 1\nPoint 3 3\nPoint 4 4\nPoint 5 5\n",
       11,
       "expected the point count of a ring, found \"Point 3 3\"",
       {"A", "C", "D", "E"},
       1},
      {"bad_clause",
       "Point 1 1\nPoint 2 2\n  Symbol (35,x,12)\nPoint 3 3\nPoint 4 4\nPoint 5 5\n",
       7,
       "\"x\" is not a valid integer in SYMBOL",
       {"A", "C", "D", "E"},
       1},
      {"clause_with_too_few_values",
       "Point 1 1\nPline 2\n0 0\n1 1\n  Pen (1)\nPoint 3 3\nPoint 4 4\nPoint 5 5\n",
       9,
       "PEN needs 3 values, found 1",
       {"A", "C", "D", "E"},
       1},
      {"bad_point",
       "Point 1 1\nPoint 2 y\nPoint 3 3\nPoint 4 4\nPoint 5 5\n",
       6,
       "\"y\" is not a valid coordinate in POINT",
       {"A", "C", "D", "E"},
       1},
      {"bad_count_of_an_object_that_makes_none",
       "Point 1 1\nCollection x\nRegion 1\n 3\n0 0\n1 0\n0 1\nPoint 3 3\nPoint 4 4\n",
       6,
       "expected a part count after COLLECTION, found \"x\"",
       {"A", "C", "D", "E"},
       0},
      {"truncated_file",
       "Point 1 1\nPoint 2 2\nPline 4\n0 0\n1 1\n",
       9,
       "the file ends after 2 of the 4 points of a polyline",
       {"A", "B"},
       1},
      {"truncated_before_a_count",
       "Point 1 1\nRegion 2\n 3\n0 0\n1 0\n0 1\n",
       10,
       "the file ends before the point count of a ring",
       {"A"},
       1},
  };
  // Each case loads once keeping going and once strictly.
  for (const TKeepGoingCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string Mif = Header + Case.Body;
    TMapLayer Layer;
    TMifReader Reader(Layer, lmKeepGoing);
    Reader.ReadText(Mif, Mid, "memory.mif");
    std::vector<std::string> Loaded;
    for (const auto& Object : Layer) Loaded.push_back(Value(*Object, "Name"));
    EXPECT_EQ(Loaded, Case.Loaded);
    // Exactly one problem is noted, with its line and message.
    EXPECT_EQ(Reader.Report().Problems,
              (std::vector<TLoadProblem>{{"memory.mif", Case.Line, Case.Message}}));
    EXPECT_EQ(Reader.Report().ObjectsLeftOut, Case.LeftOut);

    TMapLayer Strict;
    // MessageOf yields "no error" when nothing is thrown, as the truncated cases expect.
    const std::string Message = MessageOf<Exception>([&] { ReadText(Strict, Mif, Mid); });
    if (std::string_view(Case.Name).starts_with("truncated"))
      EXPECT_EQ(Message, "no error") << "a strict load keeps what the file holds";
    else
      EXPECT_EQ(Message, "memory.mif:" + std::to_string(Case.Line) + ": " + Case.Message);
  }
}

TEST(MifReader, KeepingGoingNotesEveryProblemInFileOrder) {
  TMapLayer Layer;
  TMifReader Reader(Layer, lmKeepGoing);
  Reader.ReadText("Columns x\nPoint 1 1\nPoint 2 z\nPoint 3 3\n  Pen (1,2,q)\nPoint 4 4\n",
                  "\"a\"\n\"b\"\n\"c\"\n\"d\n", "memory.mif");
  EXPECT_EQ(Reader.Report().Problems,
            (std::vector<TLoadProblem>{
                {"memory.mif", 1, "expected a column count after COLUMNS, found \"x\""},
                {"memory.mif", 3, "\"z\" is not a valid coordinate in POINT"},
                {"memory.mif", 5, "\"q\" is not a valid integer in PEN"},
                {"memory.mid", 4, "a quoted value of the record that begins here is never closed"},
            }));
  // Three objects are left out: the point with "z", the point whose pen failed and the last point,
  // whose record is the open one.
  EXPECT_EQ(Reader.Report().ObjectsLeftOut, 3);
  ASSERT_EQ(Layer.GetObjectCount(), 1);
  EXPECT_EQ(ObjectAs<TSymbol>(Layer, 0).X(), 1);
}

TEST_F(MifReaderTest, TheLayerListPassesTheLoadMode) {
  TTempDir Directory;
  const std::string File =
      Directory.Write("bad.mif", "Columns 1\n N Char(5)\nData\nPoint 1 x\nPoint 2 2\n");
  Directory.Write("bad.mid", "\"a\"\n\"b\"\n");
  // The layer list passes lmKeepGoing on to the reader; the first point fails and is left out, so
  // the one kept takes record "b".
  TMapLayer& Added = *Map->Layers()->Add(File, "added", lmKeepGoing);
  ASSERT_EQ(Added.GetObjectCount(), 1);
  EXPECT_EQ(Value(*Added.GetObjects(0), "N"), "b");
  EXPECT_EQ(Added.LoadReport().Problems,
            (std::vector<TLoadProblem>{{File, 4, "\"x\" is not a valid coordinate in POINT"}}));
  EXPECT_EQ(Added.LoadReport().ObjectsLeftOut, 1);
  EXPECT_EQ(Added.LoadReport().ColumnTypes, (std::vector<std::string>{"Char(5)"}));

  // Insert takes the load mode the same way.
  TMapLayer& Inserted = *Map->Layers()->Insert(File, 0, lmKeepGoing);
  EXPECT_EQ(Inserted.GetObjectCount(), 1);
  EXPECT_EQ(Inserted.LoadReport().ObjectsLeftOut, 1);

  // Without a mode the layer list loads strictly and throws.
  EXPECT_THROW(Map->Layers()->Add(File, "strict"), EConvertError) << "strict by default";
  // A new load into the same layer starts a new report, problems and column types alike.
  Added.LoadFromFile(Directory.Write("good.mif", "Point 1 1\n"), "");
  EXPECT_TRUE(Added.LoadReport().Problems.empty()) << "each load has its own report";
  EXPECT_TRUE(Added.LoadReport().ColumnTypes.empty());
}

// A load that fails leaves its layer in the list with what it read, so the
// layer must reach everyone who lists the layers, just as a sound one.
TEST_F(MifReaderTest, ALayerWhoseLoadFailsIsStillAnnounced) {
  // Records the sender of every mdlAfterAddLayer event.
  struct TAddedLayers : TMapDataLink {
    std::vector<TObject*> Added;
    void MapEvent(TMapDataLinkEvent Event, TObject* Sender, int Info) override {
      TMapDataLink::MapEvent(Event, Sender, Info);
      if (Event == mdlAfterAddLayer) Added.push_back(Sender);
    }
  } Observer;
  Observer.SetMap(Map);
  std::vector<TMapLayer*> Handled;
  Map->SetOnAddLayer([&](TLumara*, TMapLayer* Layer) { Handled.push_back(Layer); });
  TTempDir Directory;
  const std::string File = Directory.Write("bad.mif", "Point 1 1\nPoint 2 x\n");

  // Both calls throw, yet both layers stay in the list.
  EXPECT_THROW(Map->Layers()->Add(File, "bad"), EConvertError);
  EXPECT_THROW(Map->Layers()->Insert(File, 0), EConvertError);
  ASSERT_EQ(Map->Layers()->Count(), 2);
  // Insert at 0 moves the added layer to index 1, so this lists them in the order they were
  // loaded.
  const std::vector<TMapLayer*> Layers{Map->Layers()->GetLayer(1), Map->Layers()->GetLayer(0)};
  EXPECT_EQ(Handled, Layers);
  // The link and the OnAddLayer handler each see both layers, in load order.
  EXPECT_EQ(Observer.Added, (std::vector<TObject*>{Layers[0], Layers[1]}));
  ASSERT_GE(Layers[0]->GetObjectCount(), 1) << "what was read before the problem stays";
  EXPECT_EQ(ObjectAs<TSymbol>(*Layers[0], 0).X(), 1);
}

TEST_F(MifReaderTest, KeepingGoingLetsAHostsErrorThrough) {
  // A layer of the map with no file, so the reader's progress reaches the map's handler.
  TMapLayer& Layer = *Map->Layers()->Add("", "host");
  // The handler throws an error of its own, not one of the loader's.
  Map->SetOnShowProgress([](TObject*, int) { throw EInvalidOperation("the host's own error"); });
  TMifReader Reader(Layer, lmKeepGoing);
  EXPECT_EQ(
      MessageOf<EInvalidOperation>([&] { Reader.ReadText("Point 1 1\n", std::nullopt, "h.mif"); }),
      "the host's own error");
  // The update bracket still ends when the host's error passes through.
  EXPECT_FALSE(Map->InUpdate());
}

} // namespace
