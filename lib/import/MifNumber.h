#pragma once
// The numbers of MIF text: coordinates, counts and clause values. Decimal
// only, with the point as decimal separator and no locale read. A leading +
// is accepted, as writers put it; words (inf, nan), hexadecimal and a
// decimal comma are not numbers. Nothing here raises.

#include "Types.h"

#include <cstdint>
#include <string_view>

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
[[nodiscard]] bool ScanMifCoordinate(const char*& Cursor, const char* End, const char* Readable,
                                     Extended& Value);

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
[[nodiscard]] TMifField ScanMifField(const char*& Cursor, const char* End, const char* Readable,
                                     Extended& Value);

// A point line of a region or polyline: X, blanks, Y, then blanks or
// anything after a blank.
enum TMifPointLine : std::uint8_t {
  mpPoint,    // X and Y
  mpOnlyX,    // X and nothing after it: Y stands on a later line
  mpBlank,    // nothing but blanks
  mpMalformed // something else
};
[[nodiscard]] TMifPointLine ScanMifPointLine(std::string_view Line, const char* Readable,
                                             Extended& X, Extended& Y);
