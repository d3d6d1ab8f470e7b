#pragma once
// The views the user navigated through, for stepping back and forth like a
// browser's history. A view the program set between two navigations is a
// detour: stepping back from it returns to the last recorded view.

#include "Types.h"

#include <cstddef>
#include <deque>
#include <optional>

// What a history entry restores: the centre and the zoom.
struct TMapView {
  Extended CenterX = 0;
  Extended CenterY = 0;
  Extended Zoom = 1;
  friend bool operator==(const TMapView&, const TMapView&) = default;
};

class TViewHistory {
public:
  static constexpr std::size_t Capacity = 100;

  // Makes View the current entry: a view equal to the current entry is kept
  // once; otherwise the entries after the current one go, and the oldest goes
  // when the history is full.
  void Record(const TMapView& View);
  // Where stepping back or forward from the view shown now would go.
  [[nodiscard]] std::optional<TMapView> Previous(const TMapView& Shown) const;
  [[nodiscard]] std::optional<TMapView> Next() const;
  // Makes that entry current and answers it; nothing when there is none.
  std::optional<TMapView> StepBack(const TMapView& Shown);
  std::optional<TMapView> StepForward();

  [[nodiscard]] std::size_t Count() const { return FViews.size(); }
  void Clear();

private:
  [[nodiscard]] std::optional<std::size_t> PreviousIndex(const TMapView& Shown) const;
  [[nodiscard]] std::optional<std::size_t> NextIndex() const;

  std::deque<TMapView> FViews;
  std::size_t FCurrent = 0; // meaningful only while FViews is not empty
};
