/*
 * Implements the info, dump and render commands of the command-line tool. Each Run function builds
 * its own QCommandLineParser with SetUp, then calls ParseFiles, which prints help and returns
 * false, or throws EUsageError on bad or missing arguments; a false return becomes exit status 0.
 * Files are read through a TMapSession, strictly or with --keep-going. info gives each file a
 * session of its own and continues past failures. dump writes one layer as compact GeoJSON. render
 * loads every file onto one map, fits or sets the view, paints, and writes a PNG.
 */
#include "Commands.h"

#include "GeoJson.h"
#include "MapSession.h"
#include "ToolOptions.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QJsonDocument>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <typeinfo>
#include <vector>

namespace {

// A parser for one command: its word, the files it takes, --help.
void SetUp(QCommandLineParser& Parser, const QString& Command, const QString& Description,
           const QString& Files) {
  Parser.setApplicationDescription(Description);
  Parser.addHelpOption();
  // The command word is the first positional argument, which is why ParseFiles drops it with
  // mid(1).
  Parser.addPositionalArgument(Command, "The command.", Command);
  Parser.addPositionalArgument("files", "MIF files (with their MID files beside them).", Files);
}

QCommandLineOption KeepGoingOption() {
  return {"keep-going", "Leave out the objects with problems, read the rest, and write each "
                        "problem to standard error as FILE:LINE: message."};
}

TLoadMode LoadMode(const QCommandLineParser& Parser) {
  return Parser.isSet("keep-going") ? lmKeepGoing : lmStrict;
}

// The files named after the command word; false when help was asked for
// (and printed).
bool ParseFiles(QCommandLineParser& Parser, const QStringList& Arguments, QStringList& Files) {
  // Unknown options and missing option values become a usage error that carries the parser's own
  // error text.
  if (!Parser.parse(Arguments)) throw EUsageError(Parser.errorText().toStdString());
  if (Parser.isSet("help") || Parser.isSet("help-all")) {
    QTextStream(stdout) << Parser.helpText();
    return false;
  }
  // Drops the command word, so "info a.mif b.mif" gives the list a.mif, b.mif.
  Files = Parser.positionalArguments().mid(1);
  if (Files.isEmpty()) throw EUsageError("no MIF file given");
  return true;
}

void WriteStandardOutput(const QByteArray& Bytes) {
  QFile Out;
  // A failed open, a short write or a failed flush all throw EInOutError, so partial output never
  // returns normally.
  if (!Out.open(stdout, QIODevice::WriteOnly) || Out.write(Bytes) != Bytes.size() || !Out.flush())
    throw EInOutError("cannot write to standard output");
}

QString ClassCounts(const TMapLayer& Layer) {
  // A vector searched linearly, not a map, so the classes come out in the order they first appear
  // rather than sorted.
  std::vector<std::pair<std::string, int>> Counts; // in order of first appearance
  for (const auto& Object : Layer) {
    const TCustomMapObject& Each = *Object;
    // typeid of the dereferenced object gives its dynamic type, so each subclass gets its own
    // count.
    const std::string Name = ClassNameOf(typeid(Each));
    auto Found = std::find_if(Counts.begin(), Counts.end(),
                              [&](const auto& Count) { return Count.first == Name; });
    if (Found == Counts.end())
      Counts.emplace_back(Name, 1);
    else
      ++Found->second;
  }
  QStringList Parts;
  for (const auto& [Name, Count] : Counts)
    Parts << QString::fromStdString(Name) + ' ' + QString::number(Count);
  // For example, a layer of ten objects of one class and two of another gives "12 (A 10, B 2)". An
  // empty layer gives just "0", with no parentheses.
  return QString::number(Layer.GetObjectCount()) +
         (Parts.isEmpty() ? "" : " (" + Parts.join(", ") + ')');
}

// A field's type as the file wrote it, and the type it was read as.
QString FieldTypes(const TMapLayer& Layer, int Index) {
  const QString Became = QString::fromStdString(Layer.Fields().GetFields(Index).GetDataTypeName());
  const std::vector<std::string>& Written = Layer.LoadReport().ColumnTypes;
  // The written column types can be fewer than the fields. In that case only the type the field
  // was read as is shown; otherwise the result is "written -> read".
  if (Index >= static_cast<int>(Written.size())) return Became;
  return LayerText(Layer, Written[static_cast<std::size_t>(Index)]) + " -> " + Became;
}

void PrintInfo(QTextStream& Out, const QString& FileName, const TMapLayer& Layer,
               double Milliseconds, TLoadMode Mode) {
  int Parts = 0, Vertices = 0;
  // Parts and vertices are summed over all objects of the layer, in int.
  for (const auto& Object : Layer) {
    Parts += Object->Parts().Count();
    Vertices += VertexCount(Object->Parts());
  }
  Out << FileName << '\n';
  Out << "  layer     " << LayerText(Layer, Layer.Name()) << '\n';
  Out << "  objects   " << ClassCounts(Layer) << '\n';
  Out << "  parts     " << Parts << '\n';
  Out << "  vertices  " << Vertices << '\n';
  const TDataFields& Fields = Layer.Fields();
  Out << "  fields    " << Fields.Count() << '\n';
  for (int Index = 0; Index < Fields.Count(); ++Index) {
    const TDataField& Field = Fields.GetFields(Index);
    Out << "    " << LayerText(Layer, Field.Name()) << ' ' << FieldTypes(Layer, Index) << '\n';
  }
  // VertexBounds yields nothing when the layer has no vertices, which prints "none".
  if (const std::optional<TMapBounds> Bounds = VertexBounds(Layer))
    Out << "  bounds    X " << NumberText(Bounds->MinX) << " .. " << NumberText(Bounds->MaxX)
        << ", Y " << NumberText(Bounds->MinY) << " .. " << NumberText(Bounds->MaxY) << '\n';
  else
    Out << "  bounds    none\n";
  // The left-out count and the problem count are printed only in keep-going mode.
  if (Mode == lmKeepGoing) {
    const TLoadReport& Report = Layer.LoadReport();
    Out << "  left out  " << Report.ObjectsLeftOut << " objects, " << Report.Problems.size()
        << " problems\n";
  }
  Out << "  load      " << QString::number(Milliseconds, 'f', 1) << " ms\n";
}

// Centre and zoom that show the whole extent in the client area. At zoom 1
// the map's own extent MaxX - MinX fills the client width, and a map unit
// covers as many pixels up as across, so the height limits the zoom too.
// (A layer's Zoom takes the larger of the width and height ratios of the
// map's extent, which crops along the other axis.)
void FitView(TLumara& Map, const TMapBounds& Extent, bool SetCenter, bool SetZoom) {
  if (SetCenter) {
    Map.SetCenterX((Extent.MinX + Extent.MaxX) / 2);
    Map.SetCenterY((Extent.MinY + Extent.MaxY) / 2);
  }
  if (!SetZoom) return;
  // For example, with a map extent 1000 wide, a client area of 1024x512 and an extent of 100x100,
  // the width ratio is 1000/100 = 10 and the height ratio is 1000*512/(1024*100) = 5. The smaller
  // value, 5, is used so that the whole extent fits.
  const Extended FullWidth = Map.MaxX() - Map.MinX();
  const Extended Width = Extent.MaxX - Extent.MinX, Height = Extent.MaxY - Extent.MinY;
  Extended Zoom = 0;
  // A zero width or height, as for a single point or a straight line along one axis, skips that
  // axis. If both are zero, Zoom stays 0 and the map's zoom is left unchanged.
  if (Width > 0) Zoom = FullWidth / Width;
  if (Height > 0) {
    const Extended ByHeight = FullWidth * Map.ClientHeight() / (Map.ClientWidth() * Height);
    Zoom = Zoom > 0 ? std::min(Zoom, ByHeight) : ByHeight;
  }
  // Guards against a zero client width, which makes ByHeight infinite or NaN.
  if (Zoom > 0 && std::isfinite(static_cast<double>(Zoom))) Map.SetZoom(Zoom);
}

// Takes the vector by value and sorts that copy. Values must not be empty: {3,1,2} gives 2, and
// {4,1,3,2} gives (2+3)/2 = 2.5.
double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  const std::size_t Middle = Values.size() / 2;
  return Values.size() % 2 ? Values[Middle] : (Values[Middle - 1] + Values[Middle]) / 2;
}

void WritePng(const QImage& Image, const QString& FileName) {
  QImageWriter Writer(FileName, "png");
  if (!Writer.write(Image))
    throw EInOutError(FileName.toStdString() +
                      ": cannot write the picture: " + Writer.errorString().toStdString());
}

// The look of a render: "basic" (colours only) or "full" (the styles as the
// files wrote them).
TStyleMode ParseStyleMode(const QString& Text) {
  if (Text == "basic") return smBasic;
  if (Text == "full") return smFull;
  // Any other value, including a change of case such as "Full", is a usage error.
  throw EUsageError(("--style: \"" + Text + "\" is not basic or full").toStdString());
}

} // namespace

int RunInfo(const QStringList& Arguments) {
  QCommandLineParser Parser;
  SetUp(Parser, "info",
        "Describes MIF files: layer, objects by class, parts, vertices, fields, bounds, load time.",
        "FILE.mif...");
  Parser.addOption(KeepGoingOption());
  QStringList Files;
  // A help request has already been printed by ParseFiles, so it ends with success.
  if (!ParseFiles(Parser, Arguments, Files)) return 0;
  QTextStream Out(stdout);
  int Status = 0;
  // Each file on a map of its own, so each is described as it reads alone;
  // one that fails does not keep the others from being described.
  for (const QString& FileName : Files) {
    try {
      // A fresh session for each file, so layers and load times never mix between files.
      TMapSession Session;
      Out.flush(); // the load's problems go to standard error after what came before
      const TMapLayer& Layer = Session.Load(FileName, LoadMode(Parser));
      PrintInfo(Out, FileName, Layer, Session.LoadMilliseconds(), LoadMode(Parser));
    } catch (const Exception& Error) {
      // Flushes standard output first, so that the error message follows the text already printed
      // for earlier files.
      Out.flush();
      QTextStream(stderr) << "lumara info: " << QString::fromStdString(Error.Message()) << '\n';
      // Remembers the failure but goes on with the remaining files, so the exit status is 1 if any
      // file failed.
      Status = 1;
    }
  }
  return Status;
}

int RunDump(const QStringList& Arguments) {
  QCommandLineParser Parser;
  SetUp(Parser, "dump", "Writes a MIF file as a GeoJSON FeatureCollection to standard output.",
        "FILE.mif");
  // Off by default, so that a dump reads as other readers give the file.
  const QCommandLineOption Styles(
      "styles", "Add the pens, brushes and symbols the file wrote to each feature's properties.");
  Parser.addOptions({Styles, KeepGoingOption()});
  QStringList Files;
  if (!ParseFiles(Parser, Arguments, Files)) return 0;
  // More than one file is a usage error rather than silently dumping only the first.
  if (Files.size() > 1)
    throw EUsageError("dump takes one MIF file, not " + std::to_string(Files.size()));
  TMapSession Session;
  const TMapLayer& Layer = Session.Load(Files[0], LoadMode(Parser));
  WriteStandardOutput(
      QJsonDocument(FeatureCollection(Layer, Parser.isSet(Styles))).toJson(QJsonDocument::Compact) +
      '\n');
  return 0;
}

int RunRender(const QStringList& Arguments) {
  QCommandLineParser Parser;
  SetUp(Parser, "render",
        "Paints MIF files as layers of one map, in order, and writes the picture as PNG.",
        "FILE.mif...");
  const QCommandLineOption Output({"o", "output"}, "The PNG file to write.", "OUT.png");
  const QCommandLineOption Size("size", "Picture size in pixels (default 1024x512).", "WxH",
                                "1024x512");
  const QCommandLineOption Center("center",
                                  "Map point at the middle (default: the layers' extent).", "X,Y");
  const QCommandLineOption Zoom(
      "zoom", "Zoom; 1 shows the whole map width (default: fit the extent).", "Z");
  const QCommandLineOption Repeat("repeat", "Paint N times and print the median paint time.", "N");
  const QCommandLineOption Style(
      "style",
      "basic: colours only (default); full: line widths and patterns, fill patterns and point "
      "symbols as the files wrote them.",
      "LOOK", "basic");
  const QCommandLineOption Labels("labels",
                                  "Label the objects of every layer with their first field.");
  const QCommandLineOption Antialias("antialias",
                                     "Smooth lines, area edges, circles and symbol shapes.");
  const QCommandLineOption Scale(
      "scale",
      "Pixels per pixel of --size: the same view F times finer, as a screen of pixel ratio F "
      "shows it (default 1).",
      "F", "1");
  Parser.addOptions(
      {Output, Size, Center, Zoom, Repeat, Style, Labels, Antialias, Scale, KeepGoingOption()});
  QStringList Files;
  if (!ParseFiles(Parser, Arguments, Files)) return 0;
  // Checked after ParseFiles, so "render --help" works without -o.
  if (!Parser.isSet(Output)) throw EUsageError("render needs -o OUT.png");
  const QSize PictureSize = ParseSize("size", Parser.value(Size));
  const double Ratio = ParseScale("scale", Parser.value(Scale), PictureSize);
  const TStyleMode Look = ParseStyleMode(Parser.value(Style));
  // Without --repeat the map is painted once.
  const int Paints = Parser.isSet(Repeat) ? ParseCount("repeat", Parser.value(Repeat), 100000) : 1;
  std::optional<TMapPosition> Middle;
  if (Parser.isSet(Center)) Middle = ParsePosition("center", Parser.value(Center));
  std::optional<double> Magnification;
  if (Parser.isSet(Zoom)) Magnification = ParsePositiveNumber("zoom", Parser.value(Zoom));

  TMapSession Session;
  TLumara& Map = Session.Map();
  // The pixel ratio, size, look and antialiasing are set on the map before any file is loaded.
  Map.SetPixelRatio(Ratio);
  Map.SetBounds(0, 0, PictureSize.width(), PictureSize.height());
  Map.SetStyleMode(Look);
  Map.SetAntialiasing(Parser.isSet(Antialias));
  // Files load in command-line order, all in the same mode, which gives the layer order on the
  // map.
  for (const QString& FileName : Files) Session.Load(FileName, LoadMode(Parser));
  if (Parser.isSet(Labels))
    for (TMapLayer& Layer : *Map.Layers()) Layer.SetAutoLabel(true);
  // FitView fills in only the centre or zoom the user did not give. Without any vertices, the view
  // the map already has is kept.
  if (const std::optional<TMapBounds> Extent = VertexBounds(*Map.Layers()))
    FitView(Map, *Extent, !Middle, !Magnification);
  // Explicit --center and --zoom values are applied after the fit, so they always win over it.
  if (Middle) {
    Map.SetCenterX(Middle->X);
    Map.SetCenterY(Middle->Y);
  }
  if (Magnification) Map.SetZoom(*Magnification);

  std::vector<double> Milliseconds;
  // Every paint is timed on its own in nanoseconds and turned into milliseconds. The PNG holds the
  // picture from the last paint.
  for (int Paint = 0; Paint < Paints; ++Paint) {
    QElapsedTimer Timer;
    Timer.start();
    Map.Paint();
    Milliseconds.push_back(static_cast<double>(Timer.nsecsElapsed()) / 1e6);
  }
  WritePng(Map.MapBitmap()->Image(), Parser.value(Output));
  // The timing is printed only with --repeat, and only after the PNG is written. A write error
  // therefore throws before any timing appears.
  if (Parser.isSet(Repeat))
    QTextStream(stdout) << "median paint time " << QString::number(Median(Milliseconds), 'f', 3)
                        << " ms over " << Paints << " paints\n";
  return 0;
}
