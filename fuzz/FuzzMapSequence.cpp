// libFuzzer target: the random walk through the map's operations, with the
// input bytes making every choice (which operation, which layer or object,
// where handlers and observers raise or act). Each input makes one map,
// walks until its bytes run out, then tears everything down; a failed check
// aborts with the walk's report.
#include "MapSequence.h"

#include <QApplication>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Drawing symbols loads fonts; the font configuration library keeps what it
// loads until exit, which the leak checker would report at the end of a run.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int Argc = 1;
  static char Name[] = "FuzzMapSequence";
  static char* Argv[] = {Name, nullptr};
  new QApplication(Argc, Argv); // lives for the whole run
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  TByteChoices Choices(Data, Size);
  TMapSequence Sequence(Choices);
  // Every step takes at least one byte.
  Sequence.Run(static_cast<int>(Size));
  if (!Sequence.Failures().empty()) {
    std::fprintf(stderr, "FuzzMapSequence: %s\n", Sequence.Failures().front().c_str());
    std::abort();
  }
  return 0;
}
