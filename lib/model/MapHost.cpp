/*
 * Closes the update bracket and stops progress from destructors through Guarded, while Finish
 * stops progress directly, so only an error from Finish reaches the caller.
 */
#include "MapHost.h"

#include "Application.h"

TUpdateBracket::~TUpdateBracket() {
  if (FMap) Guarded(nullptr, [&] { FMap->EndUpdate(true); });
}

TMapProgress::TMapProgress(TMapHost* Map, int Min, int Max, const std::string& Title) : FMap(Map) {
  if (FMap) FMap->StartProgress(Min, Max, Title);
}

TMapProgress::~TMapProgress() {
  if (FFinished || !FMap) return;
  Guarded(nullptr, [&] { FMap->StopProgress(); });
}

void TMapProgress::Show(int Progress) const {
  if (FMap) FMap->ShowProgress(Progress);
}

void TMapProgress::Finish() {
  if (FFinished) return;
  // Set before the call, so that when StopProgress raises, the destructor does not stop the
  // progress a second time.
  FFinished = true;
  if (FMap) FMap->StopProgress();
}
