#pragma once
// The line input of the MIF/MID reader.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The first CR or LF in P .. End, or End; sixteen bytes at a time where it can.
inline const char* FindMifLineEnd(const char* P, const char* const End) {
#if defined(__SSE2__)
  const __m128i LF = _mm_set1_epi8('\n');
  const __m128i CR = _mm_set1_epi8('\r');
  while (End - P >= 16) {
    const __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
    const int Mask =
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(Bytes, LF), _mm_cmpeq_epi8(Bytes, CR)));
    if (Mask != 0) return P + __builtin_ctz(static_cast<unsigned>(Mask));
    P += 16;
  }
#endif
  while (P < End && *P != '\n' && *P != '\r') ++P;
  return P;
}

// Lines of one input, a file or text in memory. It owns the input, its name
// for messages and the number of the last line read, and nothing else counts
// lines. A line ends at CR LF, LF or CR; the final line needs no end. A UTF-8
// byte order mark before the first line is dropped. Files are streamed
// through a buffer that grows only to hold a line longer than it.
class TMifLineReader {
public:
  // Reads Text, which must outlive the reader; Name stands for it in messages.
  TMifLineReader(std::string_view Text, std::string Name);
  // Opens FileName for reading; raises EInOutError naming it when it cannot.
  explicit TMifLineReader(const std::string& FileName);
  ~TMifLineReader();
  TMifLineReader(const TMifLineReader&) = delete;
  TMifLineReader& operator=(const TMifLineReader&) = delete;

  // The next line without its end, valid until the next call; false at the
  // end of the input. Raises EInOutError when the file cannot be read.
  // Inline for the common line, which ends inside the window with the byte
  // after its end in hand too (a CR may be followed by an LF); the rest, the
  // first line and the window's edge go to the full rule.
  bool ReadLine(std::string_view& Line) {
    const char* const Found = FindMifLineEnd(FPos, FEnd);
    if (FEnd - Found < 2 || FLine == 0) return ReadLineAtEdge(Line);
    Line = std::string_view(FPos, static_cast<std::size_t>(Found - FPos));
    FPos = Found + (Found[0] == '\r' && Found[1] == '\n' ? 2 : 1);
    ++FLine;
    FLastLine = Line;
    return true;
  }

  // The last line read (as ReadLine gave it), valid until the next call.
  [[nodiscard]] std::string_view LastLine() const { return FLastLine; }

  // The bytes after the last line read, from its line end on, up to this
  // end stay readable until the next ReadLine (at the end of the input, the
  // line's own end).
  [[nodiscard]] const char* Readable() const { return FEnd; }

  [[nodiscard]] const std::string& Name() const { return FName; }
  // 1-based number of the last line read; 0 before the first.
  [[nodiscard]] std::int64_t Line() const { return FLine; }
  // "Name:Line", the place of the last line read, for messages.
  [[nodiscard]] std::string Where() const;
  // Bytes of the input, and bytes read so far (line ends included).
  [[nodiscard]] std::uint64_t Size() const { return FSize; }
  [[nodiscard]] std::uint64_t Position() const;
  [[nodiscard]] std::uint64_t Remaining() const {
    return FSize > Position() ? FSize - Position() : 0;
  }

private:
  bool ReadLineAtEdge(std::string_view& Line);
  // Moves the unread bytes to the front of the buffer (growing it when they
  // fill it) and reads more behind them; false when nothing more came.
  bool Refill();

  std::string FName;
  std::FILE* FFile = nullptr; // owned; null for text in memory
  std::unique_ptr<char[]> FBuffer;
  std::size_t FCapacity = 0;
  const char* FStart = nullptr; // the window of input in hand: FStart .. FEnd
  const char* FPos = nullptr;   // the next unread byte
  const char* FEnd = nullptr;
  std::string_view FLastLine;
  bool FAtEnd = false;             // nothing lies beyond FEnd
  std::uint64_t FWindowOffset = 0; // input offset of FStart
  std::uint64_t FSize = 0;
  std::int64_t FLine = 0;
};
