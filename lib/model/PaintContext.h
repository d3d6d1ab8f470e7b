#pragma once
// What drawing an object needs, gathered once per paint of the map (or once
// per overlay drawn between paints) instead of asked of the map setting by
// setting: where to draw, the view, how to thin lines, how the selection
// shows, and a buffer for converted positions that every object reuses.

#include "Types.h"
#include "ViewTransform.h"

#include <vector>

class TBitmap;
class TCanvas;

using TPixels = std::vector<TPoint>;

struct TPaintContext {
  TCanvas* Canvas = nullptr;            // not owned: the off-screen image or the window
  const TViewTransform* View = nullptr; // not owned
  bool Generalize = true;               // drop points closer than Level pixels
  int GeneralizationLevel = 1;
  bool LumaraDraw = false;             // every ring of a region filled on its own
  bool ShowSelection = true;           // highlights are drawn at all
  bool WrittenStyles = false;          // widths, patterns and symbols as the file wrote them
  bool Antialias = false;              // smooth lines, edges and symbol shapes (copy mode only)
  bool FastSelection = true;           // highlights drawn over the picture (else a pattern)
  TBitmap* SelectionPattern = nullptr; // not owned: the full-repaint fill of selected objects
  TPixels* Pixels = nullptr;           // not owned: reused between objects

  // Points converted for drawing (clipped, generalized as set) into Out,
  // cleared first unless Append.
  void ToPixels(const TMapPoints& Points, TPixels& Out, bool Append = false) const {
    View->PointsToPixels(Points, Generalize, GeneralizationLevel, Out, Append);
  }
};
