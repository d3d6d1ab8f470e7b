// The `lumara` program run as a user runs it: exit status, standard output
// and error, and the files it writes.

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

// What one run of the program left behind; ExitCode stays -1 when the run did not finish, so a
// timed-out run also fails any later exit-code expectation.
struct TToolRun {
  int ExitCode = -1;
  QByteArray Output;
  QByteArray Errors;
};

// Starts the program named by the LUMARA_TOOL macro with the given arguments and waits for it. On
// a timeout it records a failure and returns the empty run; otherwise it expects a normal exit
// rather than a crash, then collects the exit code and both output streams.
TToolRun RunTool(const QStringList& Arguments) {
  QProcess Process;
  QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
  // Added to a copy of the inherited environment, so everything else the child needs still reaches
  // it, while Qt paints offscreen and no display is needed.
  Environment.insert("QT_QPA_PLATFORM", "offscreen");
  Process.setProcessEnvironment(Environment);
  Process.start(LUMARA_TOOL, Arguments);
  TToolRun Run;
  // 120000 ms is two minutes; waitForFinished also returns false when the process could not be
  // started at all, which is reported the same way.
  if (!Process.waitForFinished(120000)) {
    ADD_FAILURE() << "lumara did not finish: " << Arguments.join(' ').toStdString();
    return Run;
  }
  // A crash is never an acceptable answer, whatever the input.
  EXPECT_EQ(Process.exitStatus(), QProcess::NormalExit) << Arguments.join(' ').toStdString();
  Run.ExitCode = Process.exitCode();
  // Both streams are read only once the process has ended; QProcess keeps what the child wrote
  // until then.
  Run.Output = Process.readAllStandardOutput();
  Run.Errors = Process.readAllStandardError();
  return Run;
}

// Joins the LUMARA_TEST_DATA string literal and the tools folder at compile time; Fixture("")
// names the folder itself, which the directory error case relies on.
QString Fixture(const char* Name) { return QString(LUMARA_TEST_DATA "/tools/") + Name; }

// Runs dump with the options placed before the file and parses standard output as GeoJSON. A
// nonzero exit, bad JSON or a wrong type only records failures: the features array is still
// returned, empty when parsing failed, so the callers' size assertions are what stop a test.
QJsonArray DumpFeatures(const char* FixtureName, const QStringList& Options = {}) {
  const TToolRun Run = RunTool(QStringList{"dump"} + Options + QStringList{Fixture(FixtureName)});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Errors.toStdString();
  QJsonParseError Error;
  const QJsonDocument Document = QJsonDocument::fromJson(Run.Output, &Error);
  EXPECT_EQ(Error.error, QJsonParseError::NoError) << Error.errorString().toStdString();
  EXPECT_EQ(Document.object()["type"].toString(), "FeatureCollection");
  return Document.object()["features"].toArray();
}

// Wraps the text in brackets because QJsonDocument reads only an object or an array at top level;
// this lets scalars such as 1200, null or a quoted string serve as expected values. Text that
// fails to parse yields an undefined value.
QJsonValue ParseJson(const char* Text) {
  return QJsonDocument::fromJson(QByteArray("[") + Text + "]").array().at(0);
}

// Writes the value inside a one-element array, since QJsonDocument writes no bare scalar, so
// values compare as compact text: 1000 and a float read from exponent form print alike, and object
// keys come out sorted, so key order in expected text is free.
std::string Compact(const QJsonValue& Value) {
  return QJsonDocument(QJsonArray{Value}).toJson(QJsonDocument::Compact).toStdString();
}

// A tolerant test for red, so slightly shifted colours still count: (255, 0, 0) and (210, 50, 50)
// pass, while (180, 0, 0) or grey (128, 128, 128) do not.
bool IsRed(QRgb Pixel) { return qRed(Pixel) > 200 && qGreen(Pixel) < 60 && qBlue(Pixel) < 60; }

// Feature indexes the dump's features array of File; Geometry is the expected GeoJSON geometry,
// compared as compact text.
struct TGeometryCase {
  const char* Name;
  const char* File;
  int Feature;
  const char* Geometry; // JSON
};

// Outer rings counter-clockwise and holes clockwise, each starting at its
// first vertex in the file; polygons in the order of their outer rings.
const TGeometryCase GeometryCases[] = {
    {"island_in_lake_is_own_polygon_and_hole_joins_smallest_ring", "nested_rings.mif", 0,
     R"({"type":"MultiPolygon","coordinates":[
          [[[4,4],[6,4],[6,6],[4,6],[4,4]]],
          [[[0,0],[10,0],[10,10],[0,10],[0,0]],[[2,2],[2,8],[8,8],[8,2],[2,2]]],
          [[[20,0],[30,0],[30,10],[20,10],[20,0]]]]})"},
    {"hole_whose_first_vertex_is_on_the_outer_ring", "nested_rings.mif", 1,
     R"({"type":"Polygon","coordinates":[
          [[0,0],[10,0],[10,10],[0,10],[0,0]],[[0,10],[5,8],[5,2],[0,0],[0,10]]]})"},
    {"point", "typed_fields.mif", 0, R"({"type":"Point","coordinates":[3.5,-2.25]})"},
    {"one_part_polyline", "typed_fields.mif", 1,
     R"({"type":"LineString","coordinates":[[0,0],[5,5]]})"},
    {"multiple_section_polyline", "typed_fields.mif", 2,
     R"({"type":"MultiLineString","coordinates":[[[0,0],[1,1]],[[2,2],[3,3],[4,2]]]})"},
};

// Each case runs the tool again on its file; ASSERT_GT ends the whole test before Features would
// be indexed past what the dump returned.
TEST(LumaraDump, GeometriesFollowTheObjects) {
  for (const TGeometryCase& Case : GeometryCases) {
    SCOPED_TRACE(Case.Name);
    const QJsonArray Features = DumpFeatures(Case.File);
    ASSERT_GT(Features.size(), Case.Feature);
    EXPECT_EQ(Compact(Features[Case.Feature].toObject()["geometry"]),
              Compact(ParseJson(Case.Geometry)));
  }
}

// One expected property of one feature of typed_fields.mif; Value is JSON, so 1200 and "1200" are
// different expectations.
struct TPropertyCase {
  const char* Name;
  int Feature;
  const char* Property;
  const char* Value; // JSON
};

// Empty fields split by type: an empty text field stays the empty string while empty integer,
// float and date fields become null, and an integer column holding text keeps the text.
const TPropertyCase PropertyCases[] = {
    {"text_in_the_file_charset", 0, "Name", R"("Москва")"},
    {"integer", 0, "Pop", "1200"},
    {"float", 0, "Area", "3.5"},
    {"date_as_iso", 0, "Founded", R"("2024-01-31")"},
    {"decimal", 0, "Share", "12.75"},
    {"empty_text_stays_text", 1, "Name", R"("")"},
    {"empty_integer_is_null", 1, "Pop", "null"},
    {"empty_float_is_null", 1, "Area", "null"},
    {"empty_date_is_null", 1, "Founded", "null"},
    {"integer_column_with_text_keeps_the_text", 1, "Code", R"("abc")"},
    {"negative_integer", 2, "Pop", "-7"},
    {"exponent_float", 2, "Area", "1000"},
    {"negative_decimal", 2, "Share", "-0.5"},
    {"zero", 2, "Code", "0"},
    {"object_without_record_is_all_null", 3, "Name", "null"},
};

// The feature count is fixed by the file, so the ASSERT_EQ guards every Feature index in the
// table, which goes up to 3.
TEST(LumaraDump, PropertiesAreTypedByField) {
  const QJsonArray Features = DumpFeatures("typed_fields.mif");
  ASSERT_EQ(Features.size(), 4);
  for (const TPropertyCase& Case : PropertyCases) {
    SCOPED_TRACE(Case.Name);
    const QJsonObject Properties = Features[Case.Feature].toObject()["properties"].toObject();
    // Checked first, so a missing key fails plainly instead of comparing an undefined value.
    ASSERT_TRUE(Properties.contains(Case.Property));
    EXPECT_EQ(Compact(Properties[Case.Property]), Compact(ParseJson(Case.Value)));
  }
}

// Exact equality, no tolerance: 0.1 and -33.123456789012345 must come out of the dump as the very
// same doubles, so any rounding on the way through reading and JSON output fails.
TEST(LumaraDump, CoordinatesReadBackAsTheSameDouble) {
  const QJsonArray Features = DumpFeatures("typed_fields.mif");
  ASSERT_EQ(Features.size(), 4);
  const QJsonArray Position =
      Features[3].toObject()["geometry"].toObject()["coordinates"].toArray();
  EXPECT_EQ(Position[0].toDouble(), 0.1);
  EXPECT_EQ(Position[1].toDouble(), -33.123456789012345);
}

// Each expected line is searched for anywhere in the output, leaving line order and unlisted lines
// free; the load line is checked only for its label, not for what follows it.
TEST(LumaraInfo, DescribesEachFile) {
  const TToolRun Run = RunTool({"info", Fixture("typed_fields.mif"), Fixture("nested_rings.mif")});
  ASSERT_EQ(Run.ExitCode, 0) << Run.Errors.toStdString();
  const std::string Output = Run.Output.toStdString();
  for (const char* Line :
       {"typed_fields.mif\n", "  objects   4 (TSymbol 2, TPolyline 2)\n", "  parts     5\n",
        "  vertices  9\n", "  fields    6\n", "    Founded Date -> Date\n",
        "  bounds    X 0 .. 5, Y -33.123456789012344 .. 5\n", "nested_rings.mif\n",
        "  objects   2 (TRegion 2)\n", "  parts     6\n", "  vertices  25\n"}) {
    SCOPED_TRACE(Line);
    EXPECT_NE(Output.find(Line), std::string::npos) << Output;
  }
  EXPECT_NE(Output.find("  load      "), std::string::npos);
}

// One object list and the bounds line info must print for it; Objects follows a fixed header
// written by the test.
struct TBoundsCase {
  const char* Name;
  const char* Objects; // MIF text after the header
  const char* Bounds;  // the line info prints
};

// The bounds info prints are those of every vertex, also where the lists'
// own bounds differ in ways a walk would not: equal extremes of either
// sign, coordinates beyond the lists' inverted start, several parts.
const TBoundsCase BoundsCases[] = {
    {"zeros_of_both_signs", "Pline 2\n0 1\n-0 2\nPline 2\n-0 -0\n0 0\n", "X 0 .. 0, Y 0 .. 2"},
    {"minus_zero_first", "Pline 2\n-0 1\n0 2\n", "X 0 .. 0, Y 1 .. 2"},
    {"beyond_the_inverted_start", "Point 3e9 -3e9\n",
     "X 2147483647 .. 3e+09, Y -3e+09 .. -2147483647"},
    {"parts_and_objects", "Pline Multiple 2\n2\n5 -0\n-0 7\n1\n0 0\nPoint -0 0\n",
     "X 0 .. 5, Y 0 .. 7"},
    {"ring_and_point", "Region 1\n3\n1 1\n2 -0\n0 1\nPoint -4 9\n", "X -4 .. 2, Y 0 .. 9"},
};

// Writes each case into its own MIF file in a temporary directory, behind a one-column header and
// an empty line after Data, then runs info on it. The directory and its files are removed when
// Directory goes out of scope.
TEST(LumaraInfo, BoundsAreThoseOfEveryVertex) {
  QTemporaryDir Directory;
  for (const TBoundsCase& Case : BoundsCases) {
    SCOPED_TRACE(Case.Name);
    const QString Mif = Directory.filePath(QString(Case.Name) + ".mif");
    QFile MifFile(Mif);
    ASSERT_TRUE(MifFile.open(QIODevice::WriteOnly));
    MifFile.write(QByteArray("Version 300\nCharset \"WindowsLatin1\"\nColumns 1\n  ID Integer\n"
                             "Data\n\n") +
                  Case.Objects);
    MifFile.close();
    const TToolRun Run = RunTool({"info", Mif});
    ASSERT_EQ(Run.ExitCode, 0) << Run.Errors.toStdString();
    // The label in front and the newline after make the search match a whole line, not a prefix of
    // a longer one.
    const std::string Line = std::string("  bounds    ") + Case.Bounds + "\n";
    EXPECT_NE(Run.Output.toStdString().find(Line), std::string::npos) << Run.Output.toStdString();
  }
}

// X and Y are a pixel of the 100 x 50 picture; Red says whether it must be red.
struct TRenderCase {
  const char* Name;
  QStringList Options;
  int X, Y;
  bool Red;
};

// The red square spans 0..10 on both axes. Fitted into 100 x 50 pixels it is
// 50 pixels high and wide, from x 25 to 75.
const TRenderCase RenderCases[] = {
    {"fitted_middle", {}, 50, 25, true},
    {"fitted_near_corner", {}, 28, 3, true},
    {"fitted_beside", {}, 20, 25, false},
    {"centre_elsewhere", {"--center", "-100,-100"}, 50, 25, false},
    {"zoom_given_keeps_fitted_centre", {"--zoom", "1"}, 50, 25, true},
    {"zoom_given_is_not_fitted", {"--zoom", "1"}, 60, 25, false},
};

TEST(LumaraRender, PaintsTheViewAsked) {
  QTemporaryDir Directory;
  // Traced through the table: fitted, the square covers x 25 to 75 and the full height, so (28, 3)
  // lies just inside and (20, 25) just outside; with --zoom 1 the centre (50, 25) stays red but x
  // 60, inside the fitted square, is not.
  for (const TRenderCase& Case : RenderCases) {
    SCOPED_TRACE(Case.Name);
    const QString Picture = Directory.filePath(QString(Case.Name) + ".png");
    const TToolRun Run = RunTool(
        QStringList{"render", Fixture("red_square.mif"), "-o", Picture, "--size", "100x50"} +
        Case.Options);
    ASSERT_EQ(Run.ExitCode, 0) << Run.Errors.toStdString();
    const QImage Image(Picture, "png");
    // A missing or unreadable picture loads as a null image of size 0 x 0, so this also catches a
    // render that wrote nothing; each case writes its own file so it never reads the previous
    // case's picture.
    ASSERT_EQ(Image.size(), QSize(100, 50));
    EXPECT_EQ(IsRed(Image.pixel(Case.X, Case.Y)), Case.Red);
  }
}

// --labels writes each object's first field by it: the picture changes
// only where the text's ink is.
TEST(LumaraRender, LabelsAddTheNamesInk) {
  // Renders the same view twice, plain and with --labels, converting both to 32-bit RGB so pixels
  // compare as plain values whatever format the PNG decoded to.
  QTemporaryDir Directory;
  QImage Images[2];
  for (const bool Labels : {false, true}) {
    const QString Picture = Directory.filePath(Labels ? "labelled.png" : "plain.png");
    QStringList Arguments{"render", Fixture("red_square.mif"), "-o", Picture, "--size", "200x100"};
    if (Labels) Arguments << "--labels";
    const TToolRun Run = RunTool(Arguments);
    ASSERT_EQ(Run.ExitCode, 0) << Run.Errors.toStdString();
    // A bool indexes the array as 0 or 1, so Images[0] is the plain picture and Images[1] the
    // labelled one.
    Images[Labels] = QImage(Picture, "png").convertToFormat(QImage::Format_RGB32);
  }
  int Changed = 0;
  for (int Y = 0; Y < 100; ++Y)
    for (int X = 0; X < 200; ++X) {
      // Every pixel that differs must be dark in the labelled picture, grey below 100 of 255, and
      // more than 10 must differ: the labels drew something and drew only ink.
      if (Images[0].pixel(X, Y) == Images[1].pixel(X, Y)) continue;
      ++Changed;
      EXPECT_LT(qGray(Images[1].pixel(X, Y)), 100) << X << ", " << Y;
    }
  EXPECT_GT(Changed, 10);
}

// --scale F paints the same view on F times the pixels: away from the
// square's edges every pixel of the finer picture has the colour of the
// pixel of the plain one that it lies in.
TEST(LumaraRender, ScaleMakesTheSameViewFiner) {
  QTemporaryDir Directory;
  // Failures inside the lambda are EXPECTs because an ASSERT cannot return from a lambda that
  // returns a QImage.
  const auto Render = [&](const char* Scale) {
    const QString Picture = Directory.filePath(QString("scale-") + Scale + ".png");
    const TToolRun Run = RunTool(
        {"render", Fixture("red_square.mif"), "-o", Picture, "--size", "100x50", "--scale", Scale});
    EXPECT_EQ(Run.ExitCode, 0) << Run.Errors.toStdString();
    return QImage(Picture, "png");
  };
  const QImage Plain = Render("1");
  ASSERT_EQ(Plain.size(), QSize(100, 50));
  // True when a plain pixel and its eight neighbours, clamped at the borders, are all red or all
  // not red, so pixels along the square's edge, where the two scales may round differently, are
  // skipped.
  const auto Inside = [&](int X, int Y) {
    for (int DY = -1; DY <= 1; ++DY)
      for (int DX = -1; DX <= 1; ++DX)
        if (IsRed(Plain.pixel(std::clamp(X + DX, 0, 99), std::clamp(Y + DY, 0, 49))) !=
            IsRed(Plain.pixel(X, Y)))
          return false;
    return true;
  };
  const struct {
    const char* Scale;
    double Ratio;
    QSize Size;
  } Cases[] = {{"2", 2, {200, 100}}, {"1.5", 1.5, {150, 75}}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Scale);
    const QImage Fine = Render(Case.Scale);
    ASSERT_EQ(Fine.size(), Case.Size);
    int Compared = 0;
    for (int Y = 0; Y < Fine.height(); ++Y)
      for (int X = 0; X < Fine.width(); ++X) {
        // Maps the fine pixel's centre back into the plain picture: at ratio 1.5 fine pixel 10 has
        // centre 10.5 and 10.5 / 1.5 = 7, so plain pixel 7; at ratio 2 fine pixels 14 and 15 give
        // 7.25 and 7.75, both plain pixel 7.
        const int PX = static_cast<int>((X + 0.5) / Case.Ratio);
        const int PY = static_cast<int>((Y + 0.5) / Case.Ratio);
        if (!Inside(PX, PY)) continue;
        ++Compared;
        EXPECT_EQ(IsRed(Fine.pixel(X, Y)), IsRed(Plain.pixel(PX, PY))) << X << ", " << Y;
      }
    // At least half of the fine pixels must have been compared, so the test cannot pass by
    // skipping almost everything as edge.
    EXPECT_GT(Compared, Fine.width() * Fine.height() / 2);
  }
}

// Without --size the picture must be 1024 x 512; only the wording of the timing line is checked,
// never the time itself.
TEST(LumaraRender, RepeatPrintsTheMedianPaintTime) {
  QTemporaryDir Directory;
  const QString Picture = Directory.filePath("repeat.png");
  const TToolRun Run =
      RunTool({"render", Fixture("red_square.mif"), "-o", Picture, "--repeat", "3"});
  ASSERT_EQ(Run.ExitCode, 0) << Run.Errors.toStdString();
  EXPECT_TRUE(Run.Output.startsWith("median paint time ")) << Run.Output.toStdString();
  EXPECT_TRUE(Run.Output.contains(" ms over 3 paints")) << Run.Output.toStdString();
  EXPECT_EQ(QImage(Picture, "png").size(), QSize(1024, 512));
}

// ExitCode is 2 for misuse of the command line and 1 for trouble with the files in the table
// below; Message need only appear somewhere in standard error.
struct TErrorCase {
  const char* Name;
  QStringList Arguments;
  int ExitCode;
  const char* Message; // part of standard error
};

TEST(LumaraErrors, SayWhatIsWrongAndFail) {
  QTemporaryDir Directory;
  const QString Square = Fixture("red_square.mif");
  const QString Picture = Directory.filePath("out.png");
  // The unwritable case points into folders that do not exist inside the temporary directory, so
  // writing the picture must fail there.
  const std::vector<TErrorCase> Cases = {
      {"no_command", {}, 2, "no command given"},
      {"unknown_command", {"paint", Square}, 2, "unknown command \"paint\""},
      {"unknown_option", {"dump", "--pretty", Square}, 2, "Unknown option 'pretty'"},
      {"no_file", {"info"}, 2, "no MIF file given"},
      {"dump_of_two_files", {"dump", Square, Square}, 2, "dump takes one MIF file"},
      {"render_without_output", {"render", Square}, 2, "render needs -o"},
      {"size_not_a_size",
       {"render", Square, "-o", Picture, "--size", "big"},
       2,
       "--size: \"big\" is not"},
      {"size_zero", {"render", Square, "-o", Picture, "--size", "0x10"}, 2, "--size: \"0x10\""},
      {"size_too_large", {"render", Square, "-o", Picture, "--size", "100000x100000"}, 2, "--size"},
      {"size_with_decimal_comma",
       {"render", Square, "-o", Picture, "--size", "10,5x10"},
       2,
       "--size"},
      {"zoom_zero",
       {"render", Square, "-o", Picture, "--zoom", "0"},
       2,
       "--zoom: \"0\" is not a number above 0"},
      {"zoom_not_a_number", {"render", Square, "-o", Picture, "--zoom", "nan"}, 2, "--zoom"},
      {"centre_one_number",
       {"render", Square, "-o", Picture, "--center", "5"},
       2,
       "--center: \"5\""},
      {"centre_three_numbers",
       {"render", Square, "-o", Picture, "--center", "5,5,5"},
       2,
       "--center"},
      {"repeat_zero", {"render", Square, "-o", Picture, "--repeat", "0"}, 2, "--repeat: \"0\""},
      {"scale_zero", {"render", Square, "-o", Picture, "--scale", "0"}, 2, "--scale: \"0\""},
      {"scale_too_large_for_the_size",
       {"render", Square, "-o", Picture, "--size", "10000x100", "--scale", "2"},
       2,
       "--scale: \"2\" is not a scale that keeps"},
      {"style_unknown",
       {"render", Square, "-o", Picture, "--style", "fancy"},
       2,
       "--style: \"fancy\" is not basic or full"},
      {"missing_file", {"dump", Fixture("no_such.mif")}, 1, "no_such.mif: no such file"},
      {"directory", {"info", Fixture("")}, 1, "is a directory"},
      {"reader_error_with_line",
       {"dump", Fixture("bad_ring_count.mif")},
       1,
       "bad_ring_count.mif:7:"},
      {"render_reader_error",
       {"render", Square, Fixture("bad_ring_count.mif"), "-o", Picture},
       1,
       "bad_ring_count.mif:7:"},
      {"unwritable_picture",
       {"render", Square, "-o", Directory.filePath("no/such/dir/out.png")},
       1,
       "cannot write the picture"},
  };
  // EXPECT rather than ASSERT inside the loop, so every case runs and reports even after an
  // earlier one fails; each must also leave standard output empty.
  for (const TErrorCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TToolRun Run = RunTool(Case.Arguments);
    EXPECT_EQ(Run.ExitCode, Case.ExitCode);
    EXPECT_TRUE(Run.Errors.contains(Case.Message)) << Run.Errors.toStdString();
    EXPECT_TRUE(Run.Output.isEmpty()) << Run.Output.toStdString();
  }
}

// A bad file does not stop info: the file after it is still described on standard output, yet the
// exit status is 1.
TEST(LumaraErrors, InfoDescribesTheGoodFilesAndFailsForTheBad) {
  const TToolRun Run = RunTool({"info", Fixture("bad_ring_count.mif"), Fixture("red_square.mif")});
  EXPECT_EQ(Run.ExitCode, 1);
  EXPECT_TRUE(Run.Errors.contains("bad_ring_count.mif:7:")) << Run.Errors.toStdString();
  EXPECT_TRUE(Run.Output.contains("red_square.mif\n  layer     red_square\n"))
      << Run.Output.toStdString();
}

// Values of every column type as a desktop program writes them, over line
// ends and with blanks before the quotes (all_types.mif, CRLF records).
struct TTypedValueCase {
  int Feature;
  const char* Property;
  const char* Value; // JSON
};

// Logical values stay the text T or F rather than JSON booleans, and 123456789012345 lies below
// 2^53, so it survives exactly as a JSON number; in feature 2 the empty LargeInt, Time, DateTime
// and Date values read as null.
const TTypedValueCase TypedValueCases[] = {
    {0, "Name", R"("a")"},
    {0, "Big", "123456789012345"},
    {0, "Flag", R"("T")"},
    {0, "Day", R"("2022-12-31")"},
    {0, "At", R"("23:59:00")"},
    {0, "Stamp", R"("2022-03-23T14:56:00")"},
    {0, "Note", R"("two\nlines")"},
    {1, "Name", R"("b")"},
    {1, "Big", "-42"},
    {1, "Flag", R"("F")"},
    {1, "At", R"("12:00:00.500")"},
    {1, "Stamp", R"("2022-03-23T14:56:00.250")"},
    {1, "Note", R"("x, \"y\"")"},
    {2, "Big", "null"},
    {2, "At", "null"},
    {2, "Stamp", "null"},
    {2, "Day", "null"},
};

// The trace names the feature and the column, for example "1 Stamp", since one name alone repeats
// across features.
TEST(LumaraDump, EveryColumnTypeAsWritten) {
  const QJsonArray Features = DumpFeatures("all_types.mif");
  ASSERT_EQ(Features.size(), 3);
  for (const TTypedValueCase& Case : TypedValueCases) {
    SCOPED_TRACE(std::to_string(Case.Feature) + " " + Case.Property);
    const QJsonObject Properties = Features[Case.Feature].toObject()["properties"].toObject();
    ASSERT_TRUE(Properties.contains(Case.Property));
    EXPECT_EQ(Compact(Properties[Case.Property]), Compact(ParseJson(Case.Value)));
  }
}

// With --styles the styles follow the fields, each only when the file wrote
// its clause; without it the properties are the fields alone.
TEST(LumaraDump, WritesTheStylesTheFileWroteWhenAsked) {
  // The plain dump is checked on feature 1 only: its properties must be exactly the name, with no
  // style keys.
  const QJsonArray Plain = DumpFeatures("styled.mif");
  ASSERT_EQ(Plain.size(), 5);
  EXPECT_EQ(Compact(Plain[1].toObject()["properties"]), Compact(ParseJson(R"({"Name":"road"})")));
  const QJsonArray Features = DumpFeatures("styled.mif", {"--styles"});
  ASSERT_EQ(Features.size(), 5);
  // Each expected object is compared whole, so a style key the file did not write fails as surely
  // as a missing one; colours are written as #rrggbb.
  const char* const Expected[] = {
      R"({"Name":"lake","pen_width":3,"pen_pattern":2,"pen_color":"#0000ff","brush_pattern":3,)"
      R"("brush_color":"#ff0000"})",
      R"({"Name":"road","pen_width":40,"pen_pattern":5,"pen_color":"#000000"})",
      R"({"Name":"well","symbol_shape":34,"symbol_color":"#00ff00","symbol_size":12})",
      R"({"Name":"tower","symbol_shape":65,"symbol_color":"#0000ff","symbol_size":10,)"
      R"("symbol_font":"DejaVu Sans","symbol_style":257,"symbol_rotation":30})",
      R"({"Name":"plain"})",
  };
  // Features.size() was fixed to 5 above, the length of Expected, so the index stays within both.
  for (int Index = 0; Index < Features.size(); ++Index) {
    SCOPED_TRACE(Index);
    EXPECT_EQ(Compact(Features[Index].toObject()["properties"]),
              Compact(ParseJson(Expected[Index])));
  }
}

// The full look draws the region's hatch: between its lines the map's
// background shows, where the basic look fills the square.
TEST(LumaraRender, StyleFullDrawsTheStylesAsWritten) {
  QTemporaryDir Directory;
  const auto Render = [&](const char* Look) {
    const QString Picture = Directory.filePath(QString(Look) + ".png");
    const TToolRun Run = RunTool(
        {"render", Fixture("styled.mif"), "-o", Picture, "--size", "200x200", "--style", Look});
    EXPECT_EQ(Run.ExitCode, 0) << Run.Errors.toStdString();
    return QImage(Picture, "png");
  };
  // Counts red pixels down the middle column: a filled square gives many rows, a hatch only the
  // rows its lines cross.
  const auto RedRows = [](const QImage& Image) {
    int Rows = 0;
    for (int Y = 0; Y < Image.height(); ++Y) Rows += IsRed(Image.pixel(Image.width() / 2, Y));
    return Rows;
  };
  const QImage Basic = Render("basic");
  const QImage Full = Render("full");
  ASSERT_FALSE(Basic.isNull());
  ASSERT_FALSE(Full.isNull());
  EXPECT_GT(RedRows(Basic), 100) << "a filled square";
  EXPECT_GT(RedRows(Full), 5) << "hatched";
  // The full look must show some red but under a quarter of the basic look's: with 120 red rows in
  // basic, full may have at most 29.
  EXPECT_LT(RedRows(Full), RedRows(Basic) / 4) << "hatched";
}

// Smooth edges blend into the background: colours appear that the exact
// picture does not have.
TEST(LumaraRender, AntialiasDrawsSmoothEdges) {
  QTemporaryDir Directory;
  // Counts the distinct colours of a 200 x 200 render; the file is named by the option count, 3 or
  // 2, so the two renders do not overwrite each other.
  const auto Colours = [&](const QStringList& Options) {
    const QString Picture = Directory.filePath(QString::number(Options.size()) + ".png");
    const TToolRun Run = RunTool(
        QStringList{"render", Fixture("styled.mif"), "-o", Picture, "--size", "200x200"} + Options);
    EXPECT_EQ(Run.ExitCode, 0) << Run.Errors.toStdString();
    const QImage Image(Picture, "png");
    std::set<QRgb> Result;
    for (int Y = 0; Y < Image.height(); ++Y)
      for (int X = 0; X < Image.width(); ++X) Result.insert(Image.pixel(X, Y));
    return Result.size();
  };
  // Antialiasing must add more than 10 colours beyond those of the exact picture.
  EXPECT_GT(Colours({"--style", "full", "--antialias"}), Colours({"--style", "full"}) + 10);
}

TEST(LumaraInfo, ShowsEachColumnsTypeAsWrittenAndAsRead) {
  const TToolRun Run = RunTool({"info", Fixture("all_types.mif")});
  ASSERT_EQ(Run.ExitCode, 0) << Run.Errors.toStdString();
  const std::string Output = Run.Output.toStdString();
  // Each line shows a column's type as the file declares it, then as it is read: LargeInt becomes
  // Decimal and Logical becomes Char(255).
  for (const char* Line : {"    Name Char(10) -> Char(255)\n", "    Big LargeInt -> Decimal\n",
                           "    Flag Logical -> Char(255)\n", "    Day Date -> Date\n",
                           "    At Time -> Time\n", "    Stamp DateTime -> DateTime\n"}) {
    SCOPED_TRACE(Line);
    EXPECT_NE(Output.find(Line), std::string::npos) << Output;
  }
  // all_types.mif loads without any problem, so the left-out line must not appear.
  EXPECT_EQ(Output.find("left out"), std::string::npos) << "only a load that keeps going says it";
}

// keep_going.mif: a polyline with a bad number and a region whose count runs
// into the next object, among sound points.
TEST(LumaraKeepGoing, PrintsEachProblemAndReadsTheRest) {
  QTemporaryDir Directory;
  const QString File = Fixture("keep_going.mif");
  // Each problem names the file and line, and the second explains that a ring's point count ran
  // past where the next object begins.
  const QString Problems[] = {
      File + ":10: expected X and Y, found \"1 x\"\n",
      File + ":18: expected X and Y, found \"Point 5 5\": the count of a ring asks for 5 points, "
             "the next object begins after 3\n"};
  const struct {
    const char* Name;
    QStringList Arguments;
  } Cases[] = {
      {"info", {"info", "--keep-going", File}},
      {"dump", {"dump", "--keep-going", File}},
      {"render", {"render", "--keep-going", File, "-o", Directory.filePath("out.png")}},
  };
  // Each command given --keep-going must exit 0 yet print both problems on standard error.
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TToolRun Run = RunTool(Case.Arguments);
    EXPECT_EQ(Run.ExitCode, 0) << Run.Errors.toStdString();
    for (const QString& Problem : Problems)
      EXPECT_TRUE(Run.Errors.contains(Problem.toUtf8())) << Run.Errors.toStdString();
  }

  // Four of the points are kept and two objects are left out, matching the two problems.
  const TToolRun Info = RunTool({"info", "--keep-going", File});
  EXPECT_TRUE(Info.Output.contains("  objects   4 (TSymbol 4)\n")) << Info.Output.toStdString();
  EXPECT_TRUE(Info.Output.contains("  left out  2 objects, 2 problems\n"))
      << Info.Output.toStdString();

  // The kept features carry one, three, five and six: the record of each dropped object is skipped
  // with it, so no object takes the next one's record.
  const TToolRun Dump = RunTool({"dump", "--keep-going", File});
  const QJsonArray Features = QJsonDocument::fromJson(Dump.Output).object()["features"].toArray();
  QStringList Names;
  for (const QJsonValue& Feature : Features)
    Names << Feature.toObject()["properties"].toObject()["Name"].toString();
  EXPECT_EQ(Names, (QStringList{"one", "three", "five", "six"})) << "records stay aligned";

  // Without --keep-going the first problem fails the dump with status 1 and no output; the message
  // is trimmed of its newline, so only its text must match.
  const TToolRun Strict = RunTool({"dump", File});
  EXPECT_EQ(Strict.ExitCode, 1);
  EXPECT_TRUE(Strict.Errors.contains(Problems[0].toUtf8().trimmed()));
  EXPECT_TRUE(Strict.Output.isEmpty());
}

} // namespace
