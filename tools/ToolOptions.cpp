/*
 * Parses command-line option values into sizes, scales, positions, positive numbers and counts.
 * Any rejected text raises EUsageError through Refuse. Each parser first requires the text to be
 * wholly a number and then checks its range. ParseScale checks the scaled picture against the same
 * limits as ParseSize, so it needs the size already parsed.
 */
#include "ToolOptions.h"

#include "Canvas.h"

#include <QStringList>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// Builds messages such as --size: "0x5" is not followed by the expected form. It never returns.
[[noreturn]] void Refuse(const QString& Option, const QString& Text, const char* Expected) {
  throw EUsageError(("--" + Option + ": \"" + Text + "\" is not " + Expected).toStdString());
}

// Unlike from_chars alone, this rejects empty text and trailing characters. Because no '+' or
// whitespace is allowed, " 12" and "+3" fail.
template <class TNumber>
bool ParseWhole(const std::string& Text, TNumber& Value) {
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  return !Text.empty() && Error == std::errc{} && End == Text.data() + Text.size();
}

bool ParseFinite(const QString& Text, double& Value) {
  // isfinite rules out "inf" and "nan", which from_chars accepts for doubles.
  return ParseWhole(Text.toStdString(), Value) && std::isfinite(Value);
}

} // namespace

QSize ParseSize(const QString& Option, const QString& Text) {
  const char* const Expected = "a size WIDTHxHEIGHT in pixels (e.g. 1024x512)";
  // Splitting on x or X keeps empty parts, so "x5" and "5x" give an empty side that fails, while
  // "2x3x4" gives three sides.
  const QStringList Sides = Text.split(QLatin1Char('x'), Qt::KeepEmptyParts, Qt::CaseInsensitive);
  int Width = 0, Height = 0;
  if (Sides.size() != 2 || !ParseWhole(Sides[0].toStdString(), Width) ||
      !ParseWhole(Sides[1].toStdString(), Height))
    Refuse(Option, Text, Expected);
  // The product is formed in qint64 so it cannot overflow int. The side check rejects 16384x16385,
  // and the pixel check rejects 16384x16384, which is 268435456 pixels against 67108864.
  if (Width < 1 || Height < 1 || Width > MaxPictureSide || Height > MaxPictureSide ||
      qint64{Width} * Height > MaxPicturePixels)
    Refuse(Option, Text,
           ("a size with sides from 1 to " + std::to_string(MaxPictureSide) + " and at most " +
            std::to_string(MaxPicturePixels) + " pixels")
               .c_str());
  return {Width, Height};
}

double ParseScale(const QString& Option, const QString& Text, QSize Size) {
  double Value = 0;
  if (!ParseFinite(Text, Value) || Value < 1.0 / 64 || Value > 16)
    Refuse(Option, Text, "a scale from 1/64 to 16 (e.g. 2 or 1.5)");
  const qint64 Width = DeviceLength(Size.width(), Value);
  const qint64 Height = DeviceLength(Size.height(), Value);
  // The scaled sides from DeviceLength go through the same checks as ParseSize. Width and Height
  // are already qint64 here.
  if (Width < 1 || Height < 1 || Width > MaxPictureSide || Height > MaxPictureSide ||
      Width * Height > MaxPicturePixels)
    Refuse(Option, Text,
           ("a scale that keeps the picture's sides from 1 to " + std::to_string(MaxPictureSide) +
            " and at most " + std::to_string(MaxPicturePixels) + " pixels")
               .c_str());
  return Value;
}

TMapPosition ParsePosition(const QString& Option, const QString& Text) {
  // Empty parts are kept, so "1," has an empty second part that fails. Because the comma
  // separates, a decimal comma can never be accepted.
  const QStringList Parts = Text.split(QLatin1Char(','));
  TMapPosition Position;
  if (Parts.size() != 2 || !ParseFinite(Parts[0], Position.X) || !ParseFinite(Parts[1], Position.Y))
    Refuse(Option, Text, "a map position X,Y (e.g. 37.6,55.75)");
  return Position;
}

double ParsePositiveNumber(const QString& Option, const QString& Text) {
  double Value = 0;
  // Zero and negative zero both fail the <= 0 test.
  if (!ParseFinite(Text, Value) || Value <= 0) Refuse(Option, Text, "a number above 0");
  return Value;
}

int ParseCount(const QString& Option, const QString& Text, int Max) {
  int Value = 0;
  // A value beyond the int range fails inside from_chars instead of wrapping.
  if (!ParseWhole(Text.toStdString(), Value) || Value < 1 || Value > Max)
    Refuse(Option, Text, ("a whole number from 1 to " + std::to_string(Max)).c_str());
  return Value;
}
