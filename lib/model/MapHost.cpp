#include "MapHost.h"

#include "Application.h"

TUpdateBracket::~TUpdateBracket() {
  if (!FMap) return;
  try {
    FMap->EndUpdate(true);
  } catch (...) {
    Application->HandleException(nullptr);
  }
}

TMapProgress::TMapProgress(TMapHost* Map, int Min, int Max, const std::string& Title) : FMap(Map) {
  if (FMap) FMap->StartProgress(Min, Max, Title);
}

TMapProgress::~TMapProgress() {
  if (FFinished || !FMap) return;
  try {
    FMap->StopProgress();
  } catch (...) {
    Application->HandleException(nullptr);
  }
}

void TMapProgress::Show(int Progress) const {
  if (FMap) FMap->ShowProgress(Progress);
}

void TMapProgress::Finish() {
  if (FFinished) return;
  FFinished = true;
  if (FMap) FMap->StopProgress();
}
