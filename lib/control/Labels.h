#pragma once
// Automatic labels. After the layers are painted, the map writes by each
// object it showed of a layer whose AutoLabel is on the text of that layer's
// label field, where the text overlaps no other label and no marker of a
// labelled layer. The layer drawn on top places its labels first; within a
// layer the objects go in list order, or by their priority field, the
// largest number first. A label that finds no free place is left out.
//
// Markers get their label on the right of the marker, else on the left,
// above or below; lines at the middle of their longest visible segment;
// areas at the middle of the widest stretch inside the area along a few rows
// across their largest visible ring (holes and bays stay outside).

#include "Graphics.h"
#include "PaintContext.h"
#include "Types.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TCanvas;
class TCustomMapObject;
class TMapLayer;
class TMapLayers;
class TMapObjectsList;

// Window boxes placed so far, found through a grid of square cells, so that
// testing a box costs the boxes near it rather than all of them.
class TBoxGrid {
public:
  // Forgets every box; the grid covers Width x Height pixels (boxes beyond
  // it are kept in the edge cells).
  void Reset(int Width, int Height);
  // No box added so far shares a pixel with Box.
  [[nodiscard]] bool Free(const TRect& Box) const;
  void Add(const TRect& Box);

private:
  static constexpr int CellSize = 32;
  struct TCellRange {
    int Column0, Row0, Column1, Row1;
  };
  [[nodiscard]] TCellRange CellsOf(const TRect& Box) const;

  std::vector<TRect> FBoxes;
  std::vector<std::vector<std::uint32_t>> FCells; // indexes into FBoxes
  int FColumns = 0;
  int FRows = 0;
};

// A closed ring of window positions (the last joins the first).
using TPixelRing = std::vector<TPoint>;

// A stretch of a row of pixels inside an area: from Left to Right (exclusive) on row Y.
struct TInsideRun {
  int Left = 0;
  int Right = 0;
  int Y = 0;
  [[nodiscard]] int Middle() const { return Left + (Right - Left) / 2; }
  [[nodiscard]] int Width() const { return Right - Left; }
};

// The widest stretches inside the area the rings enclose by the even-odd
// rule, one per row, on Rows rows spread evenly over Bounds and cut to
// Clip, widest first (rows nearer the middle first among equals). Empty
// when no row meets the area.
[[nodiscard]] std::vector<TInsideRun> WidestInsideRuns(std::span<const TPixelRing> Rings,
                                                       const TRect& Bounds, const TRect& Clip,
                                                       int Rows);

// The middle of the longest piece of a segment of Line that lies within
// Clip, and its length; false when no segment shows there.
[[nodiscard]] bool LongestSegmentMiddle(const TPixels& Line, const TRect& Clip, TPoint& Middle,
                                        double& Length);

// A label the last pass drew: its box (halo included) and its text.
struct TPlacedLabel {
  TRect Box;
  QString Text;
  const TCustomMapObject* Object = nullptr; // not owned; valid until the objects change
};

// The label pass of a paint. It keeps its buffers between paints.
class TLabelPass {
public:
  // Places and draws the labels of the objects in Displayed (the objects the
  // paint drew, in drawing order) on the context's canvas, with Background
  // as the halo colour. Calls out to nobody; leaves the canvas's font and
  // brush style as it found them.
  void Run(const TMapObjectsList& Displayed, const TMapLayers& Layers, const TPaintContext& Context,
           TColor Background);
  // What the last pass drew, in placing order.
  [[nodiscard]] const std::vector<TPlacedLabel>& Placed() const { return FPlaced; }

private:
  // A label text as shown and measured in one font, kept between paints:
  // measuring text costs more than placing it.
  struct TShownText {
    QString Text;
    // What the canvas is given: short pieces, one after the other, and
    // where each starts relative to the first.
    std::vector<std::string> Pieces;
    std::vector<int> Offsets;
    int Width = 0;
  };
  struct TTextCache {
    TFont Font;
    std::string Charset;
    std::unordered_map<std::string, TShownText> Texts; // by the record's bytes
  };
  // What a pass needs of a layer, found once per pass.
  struct TLayerLabels {
    TMapLayer* Layer = nullptr;  // not owned
    int Index = 0;               // in the layer list
    bool Labelled = false;       // AutoLabel on and a field to show
    int TextField = -1;          // index of the label field
    int PriorityField = -1;      // index of the priority field, -1 for list order
    TTextCache* Texts = nullptr; // not owned: the cache of the layer's font
  };
  struct TCandidate {
    TCustomMapObject* Object;
    std::uint32_t Layer; // into FLayers
    std::uint32_t Order; // place in the displayed list
    double Priority;
  };

  [[nodiscard]] int LayerSlot(TMapLayer* Layer, const TMapLayers& Layers);
  void Collect(const TMapObjectsList& Displayed, const TMapLayers& Layers);
  void Order();
  [[nodiscard]] TTextCache& TextsOf(TMapLayer& Layer);
  // The label of a candidate as shown and measured on Canvas (which holds
  // the layer's font); null when it has no text.
  const TShownText* LabelText(const TCandidate& Candidate, TCanvas& Canvas);
  // The boxes worth trying for the label, best first.
  void Places(TCustomMapObject& Object, int Width, int Height);
  void MarkerPlaces(const TRect& Cell, int Width, int Height);
  void LinePlaces(TCustomMapObject& Object, int Width, int Height);
  void AreaPlaces(TCustomMapObject& Object, int Width, int Height);
  // Box of a label centred on Point.
  void CentredPlace(TPoint Point, int Width, int Height);
  void Draw(TCanvas& Canvas, const TRect& Box, const TShownText& Shown, bool Halo, TColor TextColor,
            TColor Background) const;

  const TPaintContext* FContext = nullptr; // not owned: the paint's, during Run
  TRect FClient;
  int FUnit = 1; // device pixels per window pixel, rounded, during Run
  TBoxGrid FGrid;
  std::vector<TLayerLabels> FLayers;
  std::vector<TCandidate> FCandidates;
  std::vector<TRect> FPlaces;
  std::vector<TPixelRing> FRings;
  TPixels FLine;
  std::vector<TPlacedLabel> FPlaced;
  std::vector<std::unique_ptr<TTextCache>> FTextCaches;
  std::unordered_set<const TCustomMapObject*> FLabelled; // the objects in FPlaced
};
