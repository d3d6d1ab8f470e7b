#pragma once
// The numbers of MIF text: coordinates, counts and clause values. Decimal
// only, with the point as decimal separator and no locale read. A leading +
// is accepted, as writers put it; words (inf, nan), hexadecimal and a
// decimal comma are not numbers. Nothing here raises.
//
// The scans of point lines run once per line of a file, so they are inline
// here: the library is shared, a call into it is not inlined, and values
// handed back through memory stall the floating-point unit. The general
// scan and the whole-text parsers live in the source.

#include "Text.h"
#include "Types.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

// The pieces of the inline scans.
namespace MifNumberDetail {

inline constexpr long double Powers10[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                           1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                           1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L,
                                           1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
inline constexpr long ExactPowers = 27; // 10^27 = 2^27 * 5^27 and 5^27 < 2^64: exact in 80 bits

// Eight bytes from P, the first in the lowest byte.
inline std::uint64_t LoadWord(const char* P) {
  std::uint64_t Word = 0;
  std::memcpy(&Word, P, sizeof Word);
  if constexpr (std::endian::native == std::endian::big) Word = __builtin_bswap64(Word);
  return Word;
}

// How many of the eight bytes of Word, from the first on, are digits. A byte
// of 0xFA or more carries into the next byte, which can only spoil the
// answer for bytes after the first that is no digit.
inline int LeadingDigits(std::uint64_t Word) {
  const std::uint64_t High = 0xF0F0F0F0F0F0F0F0ULL;
  const std::uint64_t Flags = (Word & High) | (((Word + 0x0606060606060606ULL) & High) >> 4);
  const std::uint64_t Others = Flags ^ 0x3333333333333333ULL; // non-zero bytes: no digit
  return Others == 0 ? 8 : __builtin_ctzll(Others) / 8;
}

// The value of the first Count (1 to 8) digits of Word.
inline std::uint64_t DigitsValue(std::uint64_t Word, int Count) {
  const int Shift = 8 * (8 - Count); // the digits to the high bytes, zeros before them
  std::uint64_t Value = (Word << Shift) - (0x3030303030303030ULL << Shift);
  Value = Value * 10 + (Value >> 8);
  Value = (((Value & 0x000000FF000000FFULL) * 0x000F424000000064ULL) +
           (((Value >> 16) & 0x000000FF000000FFULL) * 0x0000271000000001ULL)) >>
          32;
  return Value;
}

inline constexpr std::uint64_t IntegerPowers10[] = {1,      10,      100,      1000,     10000,
                                                    100000, 1000000, 10000000, 100000000};

} // namespace MifNumberDetail

// Scans a decimal number from Cursor: an optional sign, digits with an
// optional point (at least one digit), an optional exponent. Answers the
// nearest Extended and moves Cursor past the number, or sets Cursor to null
// when none stands there. No byte from End on is read; what may follow the
// number is the caller's to decide.
[[nodiscard]] Extended ScanMifNumber(const char*& Cursor, const char* End);

// The common shape of a coordinate, read eight bytes at a time: a sign, up
// to seven integer digits, a point and up to seven decimals, no exponent.
// Bytes from End up to Readable may be looked at, so the byte at End, when
// it is below Readable, must be no digit (a line end is none); at least
// sixteen bytes from the digits on must be readable. Answers false,
// consuming nothing, for anything else, which ScanMifNumber then reads.
// There is no branch per digit; with fourteen digits at most the mantissa is
// exact, and one division by a power of ten gives the nearest Extended.
[[nodiscard]] inline bool ScanMifCoordinate(const char*& Cursor, const char* const End,
                                            const char* const Readable, Extended& Value) {
  using namespace MifNumberDetail;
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

// The whole of Text as a decimal number, or as a decimal integer.
[[nodiscard]] bool ParseMifNumber(std::string_view Text, Extended& Value);
[[nodiscard]] bool ParseMifInteger(std::string_view Text, std::int64_t& Value);

// One number of a line whose numbers are separated by blanks.
enum TMifField : std::uint8_t {
  mfNumber,   // a number that ends at End or at a blank; Cursor stands after it
  mfEnd,      // nothing but blanks up to End
  mfMalformed // something else
};
// Skips blanks from Cursor and scans the number there. Readable as for
// ScanMifCoordinate.
[[nodiscard]] inline TMifField ScanMifField(const char*& Cursor, const char* const End,
                                            const char* const Readable, Extended& Value) {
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

// A point line of a region or polyline: X, blanks, Y, then blanks or
// anything after a blank.
enum TMifPointLine : std::uint8_t {
  mpPoint,    // X and Y
  mpOnlyX,    // X and nothing after it: Y stands on a later line
  mpBlank,    // nothing but blanks
  mpMalformed // something else
};
[[nodiscard]] inline TMifPointLine ScanMifPointLine(std::string_view Line, const char* Readable,
                                                    Extended& X, Extended& Y) {
  const char* P = Line.data();
  const char* const End = P + Line.size();
  const TMifField First = ScanMifField(P, End, Readable, X);
  if (First != mfNumber) return First == mfEnd ? mpBlank : mpMalformed;
  const TMifField Second = ScanMifField(P, End, Readable, Y);
  if (Second != mfNumber) return Second == mfEnd ? mpOnlyX : mpMalformed;
  return mpPoint;
}
