#include "MifNumber.h"

#include "Text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <system_error>

namespace {

constexpr long double Powers10[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                    1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                    1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L,
                                    1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
constexpr long ExactPowers = 27; // 10^27 = 2^27 * 5^27 and 5^27 < 2^64: exact in 80 bits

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

// Eight bytes from P, the first in the lowest byte.
std::uint64_t LoadWord(const char* P) {
  std::uint64_t Word = 0;
  std::memcpy(&Word, P, sizeof Word);
  if constexpr (std::endian::native == std::endian::big) Word = __builtin_bswap64(Word);
  return Word;
}

// How many of the eight bytes of Word, from the first on, are digits. A byte
// of 0xFA or more carries into the next byte, which can only spoil the
// answer for bytes after the first that is no digit.
int LeadingDigits(std::uint64_t Word) {
  const std::uint64_t High = 0xF0F0F0F0F0F0F0F0ULL;
  const std::uint64_t Flags = (Word & High) | (((Word + 0x0606060606060606ULL) & High) >> 4);
  const std::uint64_t Others = Flags ^ 0x3333333333333333ULL; // non-zero bytes: no digit
  return Others == 0 ? 8 : __builtin_ctzll(Others) / 8;
}

// The value of the first Count (1 to 8) digits of Word.
std::uint64_t DigitsValue(std::uint64_t Word, int Count) {
  const int Shift = 8 * (8 - Count); // the digits to the high bytes, zeros before them
  std::uint64_t Value = (Word << Shift) - (0x3030303030303030ULL << Shift);
  Value = Value * 10 + (Value >> 8);
  Value = (((Value & 0x000000FF000000FFULL) * 0x000F424000000064ULL) +
           (((Value >> 16) & 0x000000FF000000FFULL) * 0x0000271000000001ULL)) >>
          32;
  return Value;
}

constexpr std::uint64_t IntegerPowers10[] = {1,      10,      100,      1000,     10000,
                                             100000, 1000000, 10000000, 100000000};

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

// No branch per digit. Fourteen digits at most, so the mantissa is exact and
// one division by a power of ten gives the nearest Extended.
bool ScanMifCoordinate(const char*& Cursor, const char* const End, const char* const Readable,
                       Extended& Value) {
  const char* P = Cursor;
  if (P >= End) return false;
  const bool Negative = *P == '-';
  P += *P == '-' || *P == '+';
  if (Readable - P < 16) return false;
  const std::uint64_t Word = LoadWord(P);
  const int Head = LeadingDigits(Word);
  if (Head == 8) return false;
  std::uint64_t Mantissa = Head > 0 ? DigitsValue(Word, Head) : 0;
  P += Head;
  int Tail = 0;
  if (P < End && *P == '.') {
    const std::uint64_t Decimals = LoadWord(P + 1);
    Tail = LeadingDigits(Decimals);
    if (Tail == 8) return false;
    if (Tail > 0) Mantissa = Mantissa * IntegerPowers10[Tail] + DigitsValue(Decimals, Tail);
    P += 1 + Tail;
  }
  if (Head + Tail == 0 || (P < End && (*P == 'e' || *P == 'E'))) return false;
  const Extended Magnitude =
      static_cast<Extended>(static_cast<std::int64_t>(Mantissa)) / Powers10[Tail];
  Value = Negative ? -Magnitude : Magnitude;
  Cursor = P;
  return true;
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

TMifField ScanMifField(const char*& Cursor, const char* const End, const char* const Readable,
                       Extended& Value) {
  const char* P = Cursor;
  while (P < End && IsAsciiBlank(*P)) ++P;
  if (P == End) {
    Cursor = P;
    return mfEnd;
  }
  if (!ScanMifCoordinate(P, End, Readable, Value)) Value = ScanMifNumber(P, End);
  if (!P || (P < End && !IsAsciiBlank(*P))) return mfMalformed;
  Cursor = P;
  return mfNumber;
}

TMifPointLine ScanMifPointLine(std::string_view Line, const char* Readable, Extended& X,
                               Extended& Y) {
  const char* P = Line.data();
  const char* const End = P + Line.size();
  const TMifField First = ScanMifField(P, End, Readable, X);
  if (First != mfNumber) return First == mfEnd ? mpBlank : mpMalformed;
  const TMifField Second = ScanMifField(P, End, Readable, Y);
  if (Second != mfNumber) return Second == mfEnd ? mpOnlyX : mpMalformed;
  return mpPoint;
}
