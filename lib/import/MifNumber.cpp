#include "MifNumber.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace {

using namespace MifNumberDetail;

// The magnitude of a decimal number of Digits significant digits in
// Mantissa times 10^Exponent, as the nearest Extended. With up to 19 digits
// (so Mantissa is exact) and a power of ten up to 10^27 it takes one exact
// multiplication or division, which the hardware rounds correctly; anything
// else goes to std::from_chars over Text, which rounds correctly too, only
// slower.
[[gnu::always_inline]] inline bool ToExtended(std::uint64_t Mantissa, int Digits, long Exponent,
                                              const char* First, const char* Last,
                                              Extended& Magnitude) {
  if (Mantissa == 0 && Digits <= 19) {
    Magnitude = 0;
    return true;
  }
  if (Digits <= 19) {
    const Extended Exact = Mantissa < (std::uint64_t{1} << 63)
                               ? static_cast<Extended>(static_cast<std::int64_t>(Mantissa))
                               : static_cast<Extended>(Mantissa);
    if (Exponent >= 0 && Exponent <= ExactPowers) {
      Magnitude = Exact * Powers10[Exponent];
      return true;
    }
    if (Exponent < 0 && Exponent >= -ExactPowers) {
      Magnitude = Exact / Powers10[-Exponent];
      return true;
    }
  }
  const auto [Stop, Error] = std::from_chars(First, Last, Magnitude, std::chars_format::general);
  return Error == std::errc{} && Stop == Last;
}

} // namespace

// (The value is answered, not stored through a reference: an 80-bit store
// loaded again at once stalls.)
Extended ScanMifNumber(const char*& Cursor, const char* const End) {
  const char* P = Cursor;
  const bool Negative = P < End && *P == '-';
  P += P < End && (*P == '-' || *P == '+');
  const char* const Unsigned = P;
  std::uint64_t Mantissa = 0; // wraps beyond 19 digits; then ToExtended does not use it
  while (P < End && IsAsciiDigit(*P)) Mantissa = Mantissa * 10 + static_cast<unsigned>(*P++ - '0');
  const char* const Integer = P;
  long Fraction = 0;
  if (P < End && *P == '.') {
    const char* const First = ++P;
    while (P < End && IsAsciiDigit(*P))
      Mantissa = Mantissa * 10 + static_cast<unsigned>(*P++ - '0');
    Fraction = P - First;
  }
  const long Digits = (Integer - Unsigned) + Fraction;
  long Exponent = -Fraction;
  bool Valid = Digits > 0;
  if (Valid && P < End && (*P == 'e' || *P == 'E')) {
    ++P;
    bool NegativeExponent = false;
    if (P < End && (*P == '+' || *P == '-')) {
      NegativeExponent = *P == '-';
      ++P;
    }
    Valid = P < End && IsAsciiDigit(*P);
    long Written = 0;
    for (; P < End && IsAsciiDigit(*P); ++P)
      Written = std::min<long>(Written * 10 + (*P - '0'), 1'000'000);
    Exponent += NegativeExponent ? -Written : Written;
  }
  int Significant = static_cast<int>(std::min<long>(Digits, 20));
  if (Significant > 19) {
    // Leading zeros are no significant digits: count again without them.
    const char* Q = Unsigned;
    while (Q < P && (*Q == '0' || *Q == '.')) ++Q;
    long Remaining = 0;
    for (const char* R = Q; R < P && *R != 'e' && *R != 'E'; ++R) Remaining += IsAsciiDigit(*R);
    if (Remaining <= 19) Significant = static_cast<int>(Remaining);
  }
  Extended Magnitude = 0;
  if (!Valid || !ToExtended(Mantissa, Significant, Exponent, Unsigned, P, Magnitude)) {
    Cursor = nullptr;
    return 0;
  }
  Cursor = P;
  return Negative ? -Magnitude : Magnitude;
}

bool ParseMifNumber(std::string_view Text, Extended& Value) {
  const char* const End = Text.data() + Text.size();
  const char* P = Text.data();
  const Extended Number = ScanMifNumber(P, End);
  if (P != End) return false;
  Value = Number;
  return true;
}

bool ParseMifInteger(std::string_view Text, std::int64_t& Value) {
  const bool Plus = Text.starts_with('+');
  if (Plus) Text.remove_prefix(1);
  const std::size_t FirstDigit = !Plus && Text.starts_with('-') ? 1 : 0;
  if (Text.size() <= FirstDigit || !IsAsciiDigit(Text[FirstDigit])) return false;
  const char* const End = Text.data() + Text.size();
  std::int64_t Number = 0;
  const auto [Stop, Error] = std::from_chars(Text.data(), End, Number);
  if (Error != std::errc{} || Stop != End) return false;
  Value = Number;
  return true;
}
