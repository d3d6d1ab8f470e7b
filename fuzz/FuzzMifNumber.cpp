// libFuzzer target: the number scanner of the MIF reader. The input is held in
// a buffer of exactly its size, so a read past the end is caught. Properties:
//   1. At every position, ScanMifNumber reads nothing beyond the end; where
//      the fast coordinate scan takes the text, it gives the same value and
//      stops at the same byte.
//   2. Where the whole input is a plain decimal number (an optional minus,
//      digits, an optional point with digits, an optional exponent),
//      ParseMifNumber agrees with std::from_chars; where it is an optional
//      minus and digits, ParseMifInteger does.
//   3. Read as a point line, the input gives a verdict and nothing escapes
//      but the library's own error class.
#include "Errors.h"
#include "MifNumber.h"
#include "Text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <system_error>

namespace {

constexpr std::size_t Longest = 512; // every position is scanned: keep runs short

[[noreturn]] void Broken(const char* What, std::string_view Text) {
  std::fprintf(stderr, "FuzzMifNumber: %s: \"%.*s\"\n", What, static_cast<int>(Text.size()),
               Text.data());
  std::abort();
}

bool Same(Extended A, Extended B) { return A == B && std::signbit(A) == std::signbit(B); }

// Skips a run of digits; answers how many there were.
std::size_t Digits(std::string_view Text, std::size_t& At) {
  const std::size_t Start = At;
  while (At < Text.size() && IsAsciiDigit(Text[At])) ++At;
  return At - Start;
}

bool IsPlainInteger(std::string_view Text) {
  std::size_t At = Text.starts_with('-') ? 1 : 0;
  return Digits(Text, At) > 0 && At == Text.size();
}

bool IsPlainDecimal(std::string_view Text) {
  std::size_t At = Text.starts_with('-') ? 1 : 0;
  if (Digits(Text, At) == 0) return false;
  if (At < Text.size() && Text[At] == '.') {
    ++At;
    if (Digits(Text, At) == 0) return false;
  }
  if (At < Text.size() && (Text[At] == 'e' || Text[At] == 'E')) {
    ++At;
    if (At < Text.size() && (Text[At] == '+' || Text[At] == '-')) ++At;
    if (Digits(Text, At) == 0) return false;
  }
  return At == Text.size();
}

void ScanEveryPosition(std::string_view Text) {
  const char* const End = Text.data() + Text.size();
  for (const char* Start = Text.data(); Start < End; ++Start) {
    const char* Cursor = Start;
    const Extended Value = ScanMifNumber(Cursor, End);
    if (Cursor && (Cursor <= Start || Cursor > End))
      Broken("the scan ended outside the text", Text);
    const char* Fast = Start;
    Extended FastValue = 0;
    if (!ScanMifCoordinate(Fast, End, End, FastValue)) continue;
    if (Fast != Cursor) Broken("the coordinate scan stopped elsewhere", Text);
    if (!Same(FastValue, Value)) Broken("the coordinate scan gave another value", Text);
  }
}

void CompareWithFromChars(std::string_view Text) {
  const char* const End = Text.data() + Text.size();
  if (IsPlainDecimal(Text)) {
    Extended Expected = 0;
    const auto [Stop, Error] = std::from_chars(Text.data(), End, Expected);
    const bool Accepted = Error == std::errc{} && Stop == End;
    Extended Value = 0;
    if (ParseMifNumber(Text, Value) != Accepted) Broken("from_chars decides otherwise", Text);
    if (Accepted && !Same(Value, Expected)) Broken("from_chars gives another value", Text);
  }
  if (IsPlainInteger(Text)) {
    std::int64_t Expected = 0;
    const auto [Stop, Error] = std::from_chars(Text.data(), End, Expected);
    const bool Accepted = Error == std::errc{} && Stop == End;
    std::int64_t Value = 0;
    if (ParseMifInteger(Text, Value) != Accepted) Broken("from_chars decides otherwise", Text);
    if (Accepted && Value != Expected) Broken("from_chars gives another integer", Text);
  }
}

void ReadAsPointLine(std::string_view Text) {
  Extended X = 0, Y = 0;
  try {
    const TMifPointLine Verdict = ScanMifPointLine(Text, Text.data() + Text.size(), X, Y);
    if (Verdict > mpMalformed) Broken("no such verdict", Text);
  } catch (const Exception&) {
    // The library's own errors are allowed; anything else ends the run.
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size > Longest) return 0;
  const auto Buffer = std::make_unique<char[]>(Size == 0 ? 1 : Size);
  if (Size > 0) std::memcpy(Buffer.get(), Data, Size);
  const std::string_view Text(Buffer.get(), Size);
  ScanEveryPosition(Text);
  CompareWithFromChars(Text);
  ReadAsPointLine(Text);
  return 0;
}
