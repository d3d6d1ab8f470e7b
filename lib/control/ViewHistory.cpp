/*
 * Keeps visited views in a deque with a current index. Record cuts the forward entries, appends,
 * and caps the size; back and forward read or move the current index, and Clear resets both.
 */
#include "ViewHistory.h"

void TViewHistory::Record(const TMapView& View) {
  // FViews is tested first because FCurrent means nothing while the deque is empty.
  if (!FViews.empty() && FViews[FCurrent] == View) return;
  // Recording after stepping back drops the forward entries, as a browser does.
  if (!FViews.empty())
    FViews.erase(FViews.begin() + static_cast<std::ptrdiff_t>(FCurrent) + 1, FViews.end());
  FViews.push_back(View);
  if (FViews.size() > Capacity) FViews.pop_front();
  // After the cap the current index is still the last entry: a full history of 100 at index 99
  // takes a new view, loses its oldest entry, and stays at 99.
  FCurrent = FViews.size() - 1;
}

// Shown differs from the current entry when the program moved the view since:
// then the current entry itself is the way back.
std::optional<std::size_t> TViewHistory::PreviousIndex(const TMapView& Shown) const {
  if (FViews.empty()) return std::nullopt;
  if (!(FViews[FCurrent] == Shown)) return FCurrent;
  // Shown equals the first entry, so there is nothing earlier to go back to.
  if (FCurrent == 0) return std::nullopt;
  return FCurrent - 1;
}

std::optional<std::size_t> TViewHistory::NextIndex() const {
  if (FViews.empty() || FCurrent + 1 >= FViews.size()) return std::nullopt;
  return FCurrent + 1;
}

std::optional<TMapView> TViewHistory::Previous(const TMapView& Shown) const {
  if (const auto Index = PreviousIndex(Shown)) return FViews[*Index];
  return std::nullopt;
}

std::optional<TMapView> TViewHistory::Next() const {
  if (const auto Index = NextIndex()) return FViews[*Index];
  return std::nullopt;
}

std::optional<TMapView> TViewHistory::StepBack(const TMapView& Shown) {
  const auto Index = PreviousIndex(Shown);
  if (!Index) return std::nullopt;
  FCurrent = *Index;
  return FViews[FCurrent];
}

std::optional<TMapView> TViewHistory::StepForward() {
  const auto Index = NextIndex();
  if (!Index) return std::nullopt;
  FCurrent = *Index;
  return FViews[FCurrent];
}

void TViewHistory::Clear() {
  FViews.clear();
  FCurrent = 0;
}
