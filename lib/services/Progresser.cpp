#include "Progresser.h"

#include "Application.h"

TStartProgressProc StartProgress = [](int, int, const std::string&) {};
TShowProgressProc ShowProgress = [](int) {};
TStopProgressProc StopProgress = [] {};

TProgressScope::TProgressScope(int Min, int Max, const std::string& Title) {
  if (StartProgress) StartProgress(Min, Max, Title);
}

TProgressScope::~TProgressScope() {
  if (FFinished) return;
  // Only reached with an error in flight: a stop routine that throws too
  // must not turn it into termination; its error goes to the application.
  Guarded(nullptr, [] {
    if (StopProgress) StopProgress();
  });
}

void TProgressScope::Show(int Progress) const {
  if (ShowProgress) ShowProgress(Progress);
}

void TProgressScope::Finish() {
  if (FFinished) return;
  FFinished = true;
  if (StopProgress) StopProgress();
}
