/*
 * Converts between numbers and text. Both parsers take the same path: TrimBlanks drops the
 * surrounding white space, TakeSign removes one sign, the first remaining character is checked,
 * and std::from_chars must consume every remaining character or the text is refused. StrToInt and
 * StrToFloat wrap the Try forms and raise EConvertError with the quoted input instead of answering
 * false. FloatToStr writes up to 15 significant digits in plain or E notation, and FloatToStrFixed
 * a set number of decimals.
 */
#include "NumberText.h"

#include "Errors.h"
#include "Text.h"

#include <array>
#include <charconv>
#include <cmath>

namespace {

// Number text may stand between white space (a value typed with a line end
// or a tab); other control characters make it no number.
std::string_view TrimBlanks(std::string_view Text) {
  while (!Text.empty() && IsAsciiBlank(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && IsAsciiBlank(Text.back())) Text.remove_suffix(1);
  return Text;
}

// Splits off an optional sign; answers whether it was a minus.
bool TakeSign(std::string_view& Text) {
  if (Text.empty() || (Text.front() != '+' && Text.front() != '-')) return false;
  const bool Negative = Text.front() == '-';
  Text.remove_prefix(1);
  return Negative;
}

std::string Quoted(std::string_view Text) { return "\"" + std::string(Text) + "\""; }

} // namespace

std::string IntToStr(std::int64_t Value) {
  // The longest int64 text, "-9223372036854775808", has 20 characters, so to_chars always fits in
  // 24 and its result needs no error check.
  std::array<char, 24> Buffer{};
  const auto Result = std::to_chars(Buffer.data(), Buffer.data() + Buffer.size(), Value);
  return std::string(Buffer.data(), Result.ptr);
}

bool TryStrToInt(std::string_view Text, std::int32_t& Value) {
  Text = TrimBlanks(Text);
  const bool Negative = TakeSign(Text);
  // Requiring a digit here rejects a second sign: from_chars would read "--5" as a negative number
  // after TakeSign took the first minus.
  if (Text.empty() || !IsAsciiDigit(Text.front())) return false;
  // Read into 64 bits so the range test below decides: "-2147483648" has a magnitude past the
  // 32-bit maximum yet is INT32_MIN, while "2147483648" is refused.
  std::int64_t Magnitude = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Magnitude);
  if (Error != std::errc{} || End != Text.data() + Text.size()) return false;
  const std::int64_t Signed = Negative ? -Magnitude : Magnitude;
  if (Signed < INT32_MIN || Signed > INT32_MAX) return false;
  Value = static_cast<std::int32_t>(Signed);
  return true;
}

std::int32_t StrToInt(std::string_view Text) {
  std::int32_t Value = 0;
  if (!TryStrToInt(Text, Value))
    throw EConvertError(Quoted(Text) + " is not a valid integer value");
  return Value;
}

bool TryStrToFloat(std::string_view Text, Extended& Value) {
  Text = TrimBlanks(Text);
  const bool Negative = TakeSign(Text);
  // A leading '.' is allowed, so ".5" parses; a second sign and words that from_chars accepts,
  // such as "inf" or "nan", fail this test.
  if (Text.empty() || !(IsAsciiDigit(Text.front()) || Text.front() == '.')) return false;
  Extended Magnitude = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Magnitude,
                                            std::chars_format::general);
  if (Error != std::errc{} || End != Text.data() + Text.size()) return false;
  Value = Negative ? -Magnitude : Magnitude;
  return true;
}

Extended StrToFloat(std::string_view Text) {
  Extended Value = 0;
  if (!TryStrToFloat(Text, Value))
    throw EConvertError(Quoted(Text) + " is not a valid floating point value");
  return Value;
}

std::string FloatToStr(Extended Value) {
  // NaN and the infinities get fixed words; the zero test also catches -0, which prints as "0".
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value < 0 ? "-INF" : "INF";
  if (Value == 0) return "0";

  constexpr int Precision = 15;
  std::array<char, 64> Buffer{};
  // Precision - 1 digits after the point, plus the one before it, give 15 significant digits,
  // rounded by to_chars.
  const auto Written = std::to_chars(Buffer.data(), Buffer.data() + Buffer.size(), Value,
                                     std::chars_format::scientific, Precision - 1);
  const std::string_view Scientific(Buffer.data(), Written.ptr - Buffer.data());

  // Scientific text is [-]d.dddddddddddddde[+-]xx: gather the significant
  // digits and the decimal exponent, then lay them out.
  const bool Negative = Scientific.front() == '-';
  const std::size_t ExponentAt = Scientific.find('e');
  std::string Digits;
  for (const char C : Scientific.substr(0, ExponentAt))
    if (IsAsciiDigit(C)) Digits += C;
  while (Digits.size() > 1 && Digits.back() == '0') Digits.pop_back();
  int Exponent = 0;
  std::string_view ExponentText = Scientific.substr(ExponentAt + 1);
  // from_chars for an integer accepts a leading '-' but not '+', so the plus is stripped first.
  if (ExponentText.front() == '+') ExponentText.remove_prefix(1);
  std::from_chars(ExponentText.data(), ExponentText.data() + ExponentText.size(), Exponent);

  std::string Result = Negative ? "-" : "";
  // E notation is used below 1e-5 or from 1e15 up: 1e15 prints as "1E15", while 123456789012345
  // (exponent 14) is written out in full.
  if (Exponent < -5 || Exponent >= Precision) {
    Result += Digits.front();
    if (Digits.size() > 1) Result += "." + Digits.substr(1);
    Result += "E" + std::to_string(Exponent);
  } else if (Exponent < 0) {
    // 0.00012 has exponent -4: three zeros follow "0." and then the digits, giving "0.00012".
    Result += "0." + std::string(static_cast<std::size_t>(-Exponent - 1), '0') + Digits;
  } else {
    const auto IntegerDigits = static_cast<std::size_t>(Exponent + 1);
    if (Digits.size() <= IntegerDigits) {
      // When there are too few digits for the integer part, zeros pad it: the digits "12" with
      // exponent 3 print as "1200".
      Result += Digits + std::string(IntegerDigits - Digits.size(), '0');
    } else {
      Result += Digits.substr(0, IntegerDigits) + "." + Digits.substr(IntegerDigits);
    }
  }
  return Result;
}

std::string FloatToStrFixed(Extended Value, int Digits) {
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value < 0 ? "-INF" : "INF";
  std::array<char, 128> Buffer{};
  const auto Written = std::to_chars(Buffer.data(), Buffer.data() + Buffer.size(), Value,
                                     std::chars_format::fixed, Digits);
  // to_chars fails only when the text does not fit in 128 characters; FloatToStr's form is used
  // then.
  if (Written.ec != std::errc{}) return FloatToStr(Value);
  return std::string(Buffer.data(), Written.ptr);
}
