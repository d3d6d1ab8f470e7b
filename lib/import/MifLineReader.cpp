#include "MifLineReader.h"

#include "Errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {
constexpr std::size_t InitialBuffer = 256 * 1024;
}

TMifLineReader::TMifLineReader(std::string_view Text, std::string Name)
    : FName(std::move(Name)), FStart(Text.data()), FPos(Text.data()),
      FEnd(Text.data() + Text.size()), FAtEnd(true), FSize(Text.size()) {}

TMifLineReader::TMifLineReader(const std::string& FileName) : FName(FileName) {
  errno = 0;
  FFile = std::fopen(FileName.c_str(), "rb");
  if (!FFile) throw EInOutError("Cannot open file \"" + FileName + "\": " + std::strerror(errno));
  std::setvbuf(FFile, nullptr, _IONBF, 0); // the reader has its own buffer
  std::error_code Error;
  const std::uintmax_t Size = std::filesystem::file_size(FileName, Error);
  FSize = Error ? 0 : static_cast<std::uint64_t>(Size);
  FCapacity = static_cast<std::size_t>(
      std::min<std::uint64_t>(InitialBuffer, std::max<std::uint64_t>(FSize, 4096)));
  FBuffer = std::make_unique<char[]>(FCapacity);
  FStart = FPos = FEnd = FBuffer.get();
}

TMifLineReader::~TMifLineReader() {
  if (FFile) std::fclose(FFile);
}

std::string TMifLineReader::Where() const { return FName + ":" + std::to_string(FLine); }

std::uint64_t TMifLineReader::Position() const {
  return FWindowOffset + static_cast<std::uint64_t>(FPos - FStart);
}

bool TMifLineReader::Refill() {
  if (FAtEnd || !FFile) return false;
  const std::size_t Kept = static_cast<std::size_t>(FEnd - FPos);
  FWindowOffset += static_cast<std::uint64_t>(FPos - FStart);
  if (Kept == FCapacity) {
    // A line longer than the buffer: the buffer grows to hold it.
    const std::size_t Capacity = FCapacity * 2;
    auto Grown = std::make_unique<char[]>(Capacity);
    std::memcpy(Grown.get(), FPos, Kept);
    FBuffer = std::move(Grown);
    FCapacity = Capacity;
  } else if (Kept > 0 && FPos != FBuffer.get()) {
    std::memmove(FBuffer.get(), FPos, Kept);
  }
  char* const Buffer = FBuffer.get();
  errno = 0;
  const std::size_t Got = std::fread(Buffer + Kept, 1, FCapacity - Kept, FFile);
  if (Got < FCapacity - Kept) {
    if (std::ferror(FFile))
      throw EInOutError(FName + ":" + std::to_string(FLine + 1) +
                        ": cannot read the file: " + std::strerror(errno));
    FAtEnd = true;
  }
  FStart = FPos = Buffer;
  FEnd = Buffer + Kept + Got;
  return Got > 0;
}

// A line ends at the first CR or LF; a CR directly followed by an LF ends it
// together with the LF.
bool TMifLineReader::ReadLineAtEdge(std::string_view& Line) {
  for (;;) {
    const char* const Found = FindMifLineEnd(FPos, FEnd);
    const char* Next = nullptr;
    if (Found < FEnd) {
      if (*Found == '\n' || Found + 1 < FEnd)
        Next = *Found == '\r' && Found[1] == '\n' ? Found + 2 : Found + 1;
      else if (FAtEnd)
        Next = Found + 1; // a CR at the very end of the input
      // Otherwise a CR ends the window, and an LF may follow it.
    } else if (FAtEnd) {
      if (FPos == FEnd) return false;
      Next = FEnd; // the last line has no line end
    }
    if (!Next) {
      Refill();
      continue;
    }
    Line = std::string_view(FPos, static_cast<std::size_t>(Found - FPos));
    FPos = Next;
    if (++FLine == 1 && Line.starts_with("\xEF\xBB\xBF")) Line.remove_prefix(3);
    FLastLine = Line;
    return true;
  }
}
