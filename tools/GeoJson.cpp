/*
 * Turns a loaded layer into a GeoJSON FeatureCollection object. FeatureCollection walks the
 * layer's objects, building each geometry through ObjectGeometry, which picks a builder by the
 * object's dynamic class, and each property object through FeatureProperties, which types every
 * field value by its field's data type and may then append style entries. All byte text, including
 * names, values and the layer name, goes through LayerText, so it is decoded with the layer's
 * charset. The helpers keep no state between calls. Fields are inserted before styles, and
 * UniqueKey renames whichever key arrives second.
 */
#include "GeoJson.h"

#include "MapSession.h"
#include "Polylines.h"
#include "RingNesting.h"
#include "Symbol.h"
#include "Text.h"

#include <QDate>
#include <QJsonArray>
#include <QTime>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

// Each coordinate is converted to double, with X before Y as GeoJSON positions require.
QJsonArray Position(const TMapPoint& Point) {
  return {static_cast<double>(Point.X()), static_cast<double>(Point.Y())};
}

QJsonArray LineCoordinates(const TMapPoints& Points) {
  QJsonArray Result;
  for (const TMapPoint& Point : Points) Result.append(Position(Point));
  return Result;
}

// Closed, and reversed when it runs against the wanted orientation; a
// reversed ring starts at the same vertex.
QJsonArray RingCoordinates(const TMapPoints& Ring, bool CounterClockwise) {
  QJsonArray Result;
  // An empty ring gives an empty coordinate array, because there is no first vertex to repeat.
  if (Ring.Count() == 0) return Result;
  const TMapPoint& First = Ring[0];
  const TMapPoint& Last = Ring[Ring.Count() - 1];
  // A ring already ending on its first vertex counts that repeat only once. A one-point ring is
  // never taken as closed, so Count stays 1.
  const bool Closed = Ring.Count() > 1 && Last.X() == First.X() && Last.Y() == First.Y();
  const int Count = Closed ? Ring.Count() - 1 : Ring.Count(); // distinct vertices
  const Extended Area = DoubleSignedArea(Ring);
  // A zero doubled area, as from a collinear ring, never reverses. A positive area counts as
  // counter-clockwise, so asking for CounterClockwise with an area of -8 sets Reverse.
  const bool Reverse = Area != 0 && (Area > 0) != CounterClockwise;
  Result.append(Position(First));
  // With Reverse, distinct vertices A,B,C,D (Count 4) come out as A,D,C,B,A: Count - Step walks
  // back from the last distinct vertex while First stays in front.
  for (int Step = 1; Step < Count; ++Step)
    Result.append(Position(Ring[Reverse ? Count - Step : Step]));
  // The first vertex is appended again whether or not the input was closed, so a one-point ring
  // yields two equal positions.
  Result.append(Position(First));
  return Result;
}

QJsonObject Geometry(const char* Type, const QJsonArray& Coordinates) {
  return {{"type", Type}, {"coordinates", Coordinates}};
}

// GroupRings gives indices into Rings: an outer ring and its holes for each polygon. If it yields
// no polygon, the result is a MultiPolygon with an empty coordinate array.
QJsonValue RegionGeometry(const TParts& Rings) {
  QJsonArray Polygons;
  for (const TRingPolygon& Polygon : GroupRings(Rings)) {
    QJsonArray Coordinates{RingCoordinates(Rings[Polygon.Outer].Points(), true)};
    for (int Hole : Polygon.Holes) Coordinates.append(RingCoordinates(Rings[Hole].Points(), false));
    Polygons.append(Coordinates);
  }
  // Polygons[0] is itself the array of rings, so a lone polygon's coordinates sit one nesting
  // level shallower than a MultiPolygon's.
  if (Polygons.size() == 1) return Geometry("Polygon", Polygons[0].toArray());
  return Geometry("MultiPolygon", Polygons);
}

QJsonValue PolylineGeometry(const TParts& Lines) {
  // Lines holds at least one part here, because ObjectGeometry returns null for objects without
  // parts.
  if (Lines.Count() == 1) return Geometry("LineString", LineCoordinates(Lines[0].Points()));
  QJsonArray Coordinates;
  for (const TPart& Line : Lines) Coordinates.append(LineCoordinates(Line.Points()));
  return Geometry("MultiLineString", Coordinates);
}

// The part check runs first, so a symbol without parts gets null even though its point comes from
// its own X and Y. The casts are tried in this order, and the first match decides.
QJsonValue ObjectGeometry(const TCustomMapObject& Object) {
  if (Object.Parts().Count() == 0) return QJsonValue::Null;
  if (dynamic_cast<const TRegion*>(&Object)) return RegionGeometry(Object.Parts());
  if (dynamic_cast<const TPolyline*>(&Object)) return PolylineGeometry(Object.Parts());
  if (const auto* Symbol = dynamic_cast<const TSymbol*>(&Object))
    return Geometry("Point", {static_cast<double>(Symbol->X()), static_cast<double>(Symbol->Y())});
  return QJsonValue::Null;
}

// Only spaces and tabs are stripped. The view points into Text, so Text must outlive it. All-blank
// text gives an empty view.
std::string_view TrimmedView(const std::string& Text) {
  const auto First = Text.find_first_not_of(" \t");
  if (First == std::string::npos) return {};
  return std::string_view(Text).substr(First, Text.find_last_not_of(" \t") - First + 1);
}

// from_chars ignores the locale and accepts no leading '+' or whitespace. The whole view must be
// consumed, so "12abc" fails.
template <class TNumber>
bool ParseWhole(std::string_view Text, TNumber& Value) {
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  return Error == std::errc{} && End == Text.data() + Text.size();
}

// JSON has no infinities or NaN: those stay text.
QJsonValue NumberOrText(const TMapLayer& Layer, const std::string& Text) {
  const std::string_view Trimmed = TrimmedView(Text);
  if (Trimmed.empty()) return QJsonValue::Null;
  std::int64_t Integer = 0;
  // Integers are tried first, so "42" stays a JSON integer. An int64 overflow such as
  // "9223372036854775808" falls through to the double parse.
  if (ParseWhole(Trimmed, Integer)) return static_cast<qint64>(Integer);
  double Number = 0;
  if (ParseWhole(Trimmed, Number) && std::isfinite(Number)) return Number;
  // Text that is not a number is returned untrimmed, with any surrounding blanks kept.
  return LayerText(Layer, Text);
}

// Variants that already hold an integer or a finite double keep it. Every other variant type,
// strings included, is reparsed from its text.
QJsonValue NumberValue(const TMapLayer& Layer, const TVariant& Value) {
  switch (Value.VarType()) {
  case varInteger:
    return Value.ToInteger();
  case varDouble:
    if (std::isfinite(Value.ToDouble())) return Value.ToDouble();
    return LayerText(Layer, Value.ToString());
  default:
    return NumberOrText(Layer, Value.ToString());
  }
}

// Date and time apart: a local date-time could fall into a clock change.
struct TMoment {
  QDate Date;
  QTime Time;
};

// DecodeDate and DecodeTime split the one serial value into calendar and clock fields, which build
// the QDate and QTime directly.
TMoment FromSerial(TDateTime Serial) {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
  DecodeDate(Serial, Year, Month, Day);
  DecodeTime(Serial, Hour, Minute, Second, MilliSecond);
  return {QDate(Year, Month, Day), QTime(Hour, Minute, Second, MilliSecond)};
}

// Milliseconds are written only when nonzero, giving 12:30:05.250 but 12:30:05.
QString TimeText(const QTime& Time) {
  return Time.toString(Time.msec() != 0 ? "HH:mm:ss.zzz" : "HH:mm:ss");
}

// The reader turns MID dates (YYYYMMDD) into date values; text it could not
// read as a date is kept as it is.
QJsonValue DateValue(const TMapLayer& Layer, const TVariant& Value, TDataType Type) {
  if (Value.VarType() != varDate && Value.VarType() != varDouble) {
    const std::string Text = Value.ToString();
    if (TrimmedView(Text).empty()) return QJsonValue::Null;
    return LayerText(Layer, Text);
  }
  const TMoment Moment = FromSerial(Value.ToDouble());
  // dtDateTime, and any other type passed in, falls to the default and gets the date and time
  // joined by 'T'.
  switch (Type) {
  case dtDate:
    return Moment.Date.toString(Qt::ISODate);
  case dtTime:
    return TimeText(Moment.Time);
  default:
    return Moment.Date.toString(Qt::ISODate) + 'T' + TimeText(Moment.Time);
  }
}

// The empty check comes before the type switch, so an empty variant is null for every type. A data
// type the switch does not list also yields null.
QJsonValue PropertyValue(const TMapLayer& Layer, const TDataField& Field) {
  const TVariant& Value = Field.Value();
  if (Value.IsEmpty()) return QJsonValue::Null;
  switch (Field.DataType()) {
  case dtString:
    return LayerText(Layer, Value.ToString());
  case dtInteger:
  case dtSmallInt:
  case dtFloat:
  case dtDecimal:
    return NumberValue(Layer, Value);
  case dtDate:
  case dtDateTime:
  case dtTime:
    return DateValue(Layer, Value, Field.DataType());
  }
  return QJsonValue::Null;
}

// Name is tried first, then Name_2, Name_3 and so on until a key is unused. Fields "id", "id_2",
// "id" become id, id_2 and id_3.
QString UniqueKey(const QJsonObject& Properties, const QString& Name) {
  QString Key = Name;
  for (int Suffix = 2; Properties.contains(Key); ++Suffix)
    Key = Name + '_' + QString::number(Suffix);
  return Key;
}

// Keys are decoded names, so two byte names that decode to the same text still get distinct keys.
QJsonObject Properties(const TMapLayer& Layer, const TDataFields& Fields) {
  QJsonObject Result;
  for (int Index = 0; Index < Fields.Count(); ++Index) {
    const TDataField& Field = Fields.GetFields(Index);
    Result.insert(UniqueKey(Result, LayerText(Layer, Field.Name())), PropertyValue(Layer, Field));
  }
  return Result;
}

// Each channel of ColorToRGB's result is printed as two zero-padded lowercase hex digits, so red
// 255, green 8, blue 0 gives #ff0800.
QString ColorText(TColor Color) {
  const TColor Value = ColorToRGB(Color);
  return QString("#%1%2%3")
      .arg(GetRValue(Value), 2, 16, QChar('0'))
      .arg(GetGValue(Value), 2, 16, QChar('0'))
      .arg(GetBValue(Value), 2, 16, QChar('0'));
}

// Style names also go through UniqueKey, so if a field is named pen_color, the field keeps that
// key and the style becomes pen_color_2.
void AddStyle(QJsonObject& Properties, const QString& Name, const QJsonValue& Value) {
  Properties.insert(UniqueKey(Properties, Name), Value);
}

// The styles the file wrote, after the fields: only those a clause gave.
void AddStyles(QJsonObject& Properties, const TMapLayer& Layer, const TCustomMapObject& Object) {
  const TStyles Styles = Object.Styles();
  // A pattern of 0 counts as no clause, so the width and colour are dropped with it.
  if (const TPen& Pen = Styles.Pen; Pen.MifPattern() != 0) {
    AddStyle(Properties, "pen_width", Pen.MifWidth());
    AddStyle(Properties, "pen_pattern", Pen.MifPattern());
    AddStyle(Properties, "pen_color", ColorText(Pen.Color()));
  }
  if (const TBrush& Brush = Styles.Brush; Brush.MifPattern() != 0) {
    AddStyle(Properties, "brush_pattern", Brush.MifPattern());
    AddStyle(Properties, "brush_color", ColorText(Brush.Color()));
    if (Brush.MifBackColor() != clNone)
      AddStyle(Properties, "brush_background", ColorText(Brush.MifBackColor()));
  }
  const TFont& Font = Styles.Font;
  if (Font.MifSymbolForm() == msfNone) return;
  if (const auto* Symbol = dynamic_cast<const TSymbol*>(&Object);
      Symbol && Font.MifSymbolForm() != msfCustom)
    AddStyle(Properties, "symbol_shape", Symbol->Shape());
  AddStyle(Properties, "symbol_color", ColorText(Font.Color()));
  AddStyle(Properties, "symbol_size", Font.Size());
  // Only the font form carries a font name, style and rotation. Other forms stop after the size.
  if (Font.MifSymbolForm() != msfFont) return;
  AddStyle(Properties, "symbol_font", LayerText(Layer, Font.Name()));
  AddStyle(Properties, "symbol_style", Font.MifSymbolStyle());
  AddStyle(Properties, "symbol_rotation", Font.MifRotation());
}

QJsonObject FeatureProperties(const TMapLayer& Layer, const TCustomMapObject& Object,
                              bool WithStyles) {
  QJsonObject Result = Properties(Layer, Object.Fields());
  if (WithStyles) AddStyles(Result, Layer, Object);
  return Result;
}

} // namespace

QJsonObject FeatureCollection(const TMapLayer& Layer, bool WithStyles) {
  QJsonArray Features;
  for (const auto& Object : Layer)
    Features.append(QJsonObject{{"type", "Feature"},
                                {"geometry", ObjectGeometry(*Object)},
                                {"properties", FeatureProperties(Layer, *Object, WithStyles)}});
  return {{"type", "FeatureCollection"},
          {"name", LayerText(Layer, Layer.Name())},
          {"features", Features}};
}
