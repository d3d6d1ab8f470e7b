#include "Labels.h"

#include "Canvas.h"
#include "Errors.h"
#include "MapLayer.h"
#include "MapObject.h"
#include "Selection.h"
#include "Text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Pixels between a marker's cell and its label.
constexpr int MarkerGap = 2;
// Rows an area's interior is looked for on.
constexpr int AreaRows = 9;
// Stretches of an area tried for its label.
constexpr int AreaPlacesTried = 3;
// An area's rings are read at no more than about this many points each:
// enough to find a place inside at any scale a label fits, and it keeps the
// cost of a large area's label independent of its detail.
constexpr int RingSamples = 128;
// Other rings narrower and lower than this many pixels are left out.
constexpr int TinyRing = 3;
// Texts longer than this go to the canvas in pieces of it (the canvas keeps
// the glyphs of short texts, and draws longer ones much more slowly).
constexpr qsizetype PieceLength = 8;
// Bounds of the texts kept between paints: fonts, and texts per font.
constexpr std::size_t MaxTextCaches = 16;
constexpr std::size_t MaxTexts = 1 << 16;

bool Overlap(const TRect& A, const TRect& B) {
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

bool Inside(const TRect& Box, const TRect& Outer) {
  return Box.Left >= Outer.Left && Box.Top >= Outer.Top && Box.Right <= Outer.Right &&
         Box.Bottom <= Outer.Bottom;
}

int FloorDivide(int Value, int Divisor) {
  return Value >= 0 ? Value / Divisor : -((-Value + Divisor - 1) / Divisor);
}

// The index of the field named Name (letter case ignored) among Fields; -1
// when none is.
int FieldIndex(const TDataFields& Fields, std::string_view Name) {
  for (int Index = 0; Index < Fields.Count(); ++Index)
    if (SameText(Fields.GetFields(Index).Name(), Name)) return Index;
  return -1;
}

// A record's number for ordering; values that are no number come last.
double PriorityOf(const TCustomMapObject& Object, int Field) {
  if (Field < 0 || Field >= Object.Fields().Count())
    return -std::numeric_limits<double>::infinity();
  try {
    const double Value = Object.Fields().GetFields(Field).Value().ToDouble();
    return std::isnan(Value) ? -std::numeric_limits<double>::infinity() : Value;
  } catch (const Exception&) {
    return -std::numeric_limits<double>::infinity();
  }
}

// Clips the segment A-B to Clip (Liang-Barsky); false when nothing is left.
bool ClipSegment(double& AX, double& AY, double& BX, double& BY, const TRect& Clip) {
  double T0 = 0, T1 = 1;
  const double DX = BX - AX, DY = BY - AY;
  const double P[4] = {-DX, DX, -DY, DY};
  const double Q[4] = {AX - Clip.Left, Clip.Right - AX, AY - Clip.Top, Clip.Bottom - AY};
  for (int Edge = 0; Edge < 4; ++Edge) {
    if (P[Edge] == 0) {
      if (Q[Edge] < 0) return false;
      continue;
    }
    const double T = Q[Edge] / P[Edge];
    if (P[Edge] < 0)
      T0 = std::max(T0, T);
    else
      T1 = std::min(T1, T);
    if (T0 > T1) return false;
  }
  const double X0 = AX + T0 * DX, Y0 = AY + T0 * DY;
  BX = AX + T1 * DX;
  BY = AY + T1 * DY;
  AX = X0;
  AY = Y0;
  return true;
}

// The stretches of the row through the pixel centres of row Y that lie
// inside the rings (even-odd), cut to Clip; the widest one.
bool WidestRunOnRow(std::span<const TPixelRing> Rings, int Y, const TRect& Clip,
                    std::vector<double>& Crossings, TInsideRun& Run) {
  Crossings.clear();
  const double Row = Y + 0.5;
  for (const TPixelRing& Ring : Rings) {
    const std::size_t Count = Ring.size();
    for (std::size_t I = 0, J = Count - 1; I < Count; J = I++) {
      const TPoint& A = Ring[J];
      const TPoint& B = Ring[I];
      if ((A.y <= Y) == (B.y <= Y)) continue;
      Crossings.push_back(A.x + (Row - A.y) * (double(B.x) - A.x) / (double(B.y) - A.y));
    }
  }
  std::sort(Crossings.begin(), Crossings.end());
  bool Found = false;
  for (std::size_t I = 0; I + 1 < Crossings.size(); I += 2) {
    const int Left = std::max<int>(Clip.Left, static_cast<int>(std::ceil(Crossings[I] - 0.5)));
    const int Right =
        std::min<int>(Clip.Right, static_cast<int>(std::floor(Crossings[I + 1] - 0.5)) + 1);
    if (Right <= Left) continue;
    if (!Found || Right - Left > Run.Width()) {
      Run = {Left, Right, Y};
      Found = true;
    }
  }
  return Found;
}

// Window positions of every Step-th point of Points (clipped as drawing
// clips them), so that a ring has at most about RingSamples of them.
void SampledPixels(const TMapPoints& Points, const TViewTransform& View, TPixelRing& Ring) {
  Ring.clear();
  const int Count = Points.Count();
  const int Step = std::max(1, Count / RingSamples);
  for (int Index = 0; Index < Count; Index += Step) {
    const TMapPoint& Point = Points[Index];
    Ring.push_back(View.MapToScreen(Point.X(), Point.Y(), true));
  }
}

bool AnyLabelled(const TMapLayers& Layers) {
  for (const TMapLayer& Layer : Layers)
    if (Layer.AutoLabel()) return true;
  return false;
}

} // namespace

void TBoxGrid::Reset(int Width, int Height) {
  FBoxes.clear();
  const int Columns = std::max(1, (Width + CellSize - 1) / CellSize);
  const int Rows = std::max(1, (Height + CellSize - 1) / CellSize);
  if (Columns != FColumns || Rows != FRows) {
    FColumns = Columns;
    FRows = Rows;
    FCells.assign(static_cast<std::size_t>(Columns) * Rows, {});
  } else {
    for (auto& Cell : FCells) Cell.clear();
  }
}

TBoxGrid::TCellRange TBoxGrid::CellsOf(const TRect& Box) const {
  const auto Column = [&](int X) { return std::clamp(FloorDivide(X, CellSize), 0, FColumns - 1); };
  const auto Row = [&](int Y) { return std::clamp(FloorDivide(Y, CellSize), 0, FRows - 1); };
  return {Column(Box.Left), Row(Box.Top), Column(Box.Right - 1), Row(Box.Bottom - 1)};
}

bool TBoxGrid::Free(const TRect& Box) const {
  if (Box.Right <= Box.Left || Box.Bottom <= Box.Top) return true;
  const TCellRange Range = CellsOf(Box);
  for (int Row = Range.Row0; Row <= Range.Row1; ++Row)
    for (int Column = Range.Column0; Column <= Range.Column1; ++Column)
      for (const std::uint32_t Index : FCells[static_cast<std::size_t>(Row) * FColumns + Column])
        if (Overlap(FBoxes[Index], Box)) return false;
  return true;
}

void TBoxGrid::Add(const TRect& Box) {
  if (Box.Right <= Box.Left || Box.Bottom <= Box.Top) return;
  const auto Index = static_cast<std::uint32_t>(FBoxes.size());
  FBoxes.push_back(Box);
  const TCellRange Range = CellsOf(Box);
  for (int Row = Range.Row0; Row <= Range.Row1; ++Row)
    for (int Column = Range.Column0; Column <= Range.Column1; ++Column)
      FCells[static_cast<std::size_t>(Row) * FColumns + Column].push_back(Index);
}

std::vector<TInsideRun> WidestInsideRuns(std::span<const TPixelRing> Rings, const TRect& Bounds,
                                         const TRect& Clip, int Rows) {
  std::vector<TInsideRun> Runs;
  const int Top = std::max(Bounds.Top, Clip.Top);
  const int Bottom = std::min(Bounds.Bottom, Clip.Bottom);
  if (Bottom <= Top || Rows <= 0) return Runs;
  std::vector<double> Crossings;
  // Rows from the middle outwards, so that a stable sort keeps the middle
  // ones first among stretches of one width.
  const int Middle = Rows / 2;
  for (int Step = 0; Step < Rows; ++Step) {
    const int Slot = Middle + (Step % 2 == 0 ? Step / 2 : -(Step + 1) / 2);
    if (Slot < 0 || Slot >= Rows) continue;
    const int Y =
        Top +
        static_cast<int>((static_cast<std::int64_t>(Bottom - Top) * (2 * Slot + 1)) / (2 * Rows));
    TInsideRun Run;
    if (WidestRunOnRow(Rings, Y, Clip, Crossings, Run)) Runs.push_back(Run);
  }
  std::stable_sort(Runs.begin(), Runs.end(),
                   [](const TInsideRun& A, const TInsideRun& B) { return A.Width() > B.Width(); });
  return Runs;
}

bool LongestSegmentMiddle(const TPixels& Line, const TRect& Clip, TPoint& Middle, double& Length) {
  Length = -1;
  for (std::size_t I = 1; I < Line.size(); ++I) {
    double AX = Line[I - 1].x, AY = Line[I - 1].y, BX = Line[I].x, BY = Line[I].y;
    if (!ClipSegment(AX, AY, BX, BY, Clip)) continue;
    const double Piece = std::hypot(BX - AX, BY - AY);
    if (Piece <= Length) continue;
    Length = Piece;
    Middle = {static_cast<std::int32_t>(std::lround((AX + BX) / 2)),
              static_cast<std::int32_t>(std::lround((AY + BY) / 2))};
  }
  return Length >= 0;
}

int TLabelPass::LayerSlot(TMapLayer* Layer, const TMapLayers& Layers) {
  for (std::size_t Slot = 0; Slot < FLayers.size(); ++Slot)
    if (FLayers[Slot].Layer == Layer) return static_cast<int>(Slot);
  TLayerLabels Labels;
  Labels.Layer = Layer;
  Labels.Index = Layer ? Layers.IndexOf(Layer) : -1;
  if (Layer && Labels.Index >= 0 && Layer->AutoLabel()) {
    const TDataFields& Fields = Layer->Fields();
    Labels.TextField = Layer->LabelField().empty() ? (Fields.Count() > 0 ? 0 : -1)
                                                   : FieldIndex(Fields, Layer->LabelField());
    Labels.Labelled = Labels.TextField >= 0;
    Labels.Texts = &TextsOf(*Layer);
    if (!Layer->LabelPriorityField().empty())
      Labels.PriorityField = FieldIndex(Fields, Layer->LabelPriorityField());
  }
  FLayers.push_back(Labels);
  return static_cast<int>(FLayers.size() - 1);
}

// Objects of labelled layers, and their markers as places no label may take.
void TLabelPass::Collect(const TMapObjectsList& Displayed, const TMapLayers& Layers) {
  TMapLayer* Last = nullptr;
  int Slot = -1;
  const TCustomMapObject* Previous = nullptr;
  std::uint32_t Order = 0;
  for (TCustomMapObject* Object : Displayed) {
    if (Object == Previous) continue; // drawn twice in a row (a highlight)
    Previous = Object;
    if (Object->Layer() != Last || Slot < 0) {
      Last = Object->Layer();
      Slot = LayerSlot(Last, Layers);
    }
    const TLayerLabels& Layer = FLayers[static_cast<std::size_t>(Slot)];
    if (!Layer.Labelled) continue;
    FCandidates.push_back(
        {Object, static_cast<std::uint32_t>(Slot), Order++,
         Layer.PriorityField >= 0 ? PriorityOf(*Object, Layer.PriorityField) : 0});
    if (Object->LabelPlacement() == lpMarker) FGrid.Add(Object->DrawnCell());
  }
}

// The top layer first; in a layer the larger priority, then list order.
void TLabelPass::Order() {
  std::sort(FCandidates.begin(), FCandidates.end(),
            [this](const TCandidate& A, const TCandidate& B) {
              const int LayerA = FLayers[A.Layer].Index, LayerB = FLayers[B.Layer].Index;
              if (LayerA != LayerB) return LayerA > LayerB;
              if (A.Priority != B.Priority) return A.Priority > B.Priority;
              return A.Order < B.Order;
            });
}

TLabelPass::TTextCache& TLabelPass::TextsOf(TMapLayer& Layer) {
  for (const auto& Cache : FTextCaches)
    if (Cache->Font == Layer.DefaultFont() && Cache->Charset == Layer.Charset()) return *Cache;
  auto Cache = std::make_unique<TTextCache>();
  Cache->Font = Layer.DefaultFont();
  Cache->Charset = Layer.Charset();
  FTextCaches.push_back(std::move(Cache));
  return *FTextCaches.back();
}

const TLabelPass::TShownText* TLabelPass::LabelText(const TCandidate& Candidate, TCanvas& Canvas) {
  const TLayerLabels& Layer = FLayers[Candidate.Layer];
  const TDataFields& Fields = Candidate.Object->Fields();
  if (Layer.TextField >= Fields.Count()) return nullptr;
  std::string Value = Trim(Fields.GetFields(Layer.TextField).Value().ToString());
  if (Value.empty()) return nullptr;
  auto& Texts = Layer.Texts->Texts;
  if (const auto Found = Texts.find(Value); Found != Texts.end()) return &Found->second;
  if (Texts.size() >= MaxTexts) Texts.clear();
  TShownText Shown;
  Shown.Text = Layer.Layer->DisplayText(Value);
  if (Shown.Text.isEmpty()) return nullptr;
  // The canvas shows valid UTF-8 as it is: text in another character set
  // goes to it re-encoded.
  for (qsizetype Start = 0; Start < Shown.Text.size();) {
    qsizetype Length = std::min(PieceLength, Shown.Text.size() - Start);
    if (Start + Length < Shown.Text.size() && Shown.Text[Start + Length].isLowSurrogate())
      --Length; // a character of two units stays whole
    std::string Piece = Shown.Text.mid(Start, Length).toStdString();
    Shown.Offsets.push_back(Shown.Width);
    Shown.Width += Canvas.TextWidth(Piece);
    Shown.Pieces.push_back(std::move(Piece));
    Start += Length;
  }
  return &Texts.emplace(std::move(Value), std::move(Shown)).first->second;
}

void TLabelPass::CentredPlace(TPoint Point, int Width, int Height) {
  const int Left = Point.x - Width / 2, Top = Point.y - Height / 2;
  FPlaces.push_back(Rect(Left, Top, Left + Width, Top + Height));
}

void TLabelPass::MarkerPlaces(const TRect& Cell, int Width, int Height) {
  const int MiddleX = Cell.Left + (Cell.Right - Cell.Left) / 2;
  const int MiddleY = Cell.Top + (Cell.Bottom - Cell.Top) / 2;
  const int Top = MiddleY - Height / 2, Left = MiddleX - Width / 2;
  const int Gap = MarkerGap * FUnit;
  const int Right = Cell.Right + Gap, LeftEnd = Cell.Left - Gap;
  FPlaces.push_back(Rect(Right, Top, Right + Width, Top + Height));
  FPlaces.push_back(Rect(LeftEnd - Width, Top, LeftEnd, Top + Height));
  FPlaces.push_back(Rect(Left, Cell.Top - Gap - Height, Left + Width, Cell.Top - Gap));
  FPlaces.push_back(Rect(Left, Cell.Bottom + Gap, Left + Width, Cell.Bottom + Gap + Height));
}

void TLabelPass::LinePlaces(TCustomMapObject& Object, int Width, int Height) {
  TPoint Best;
  double BestLength = -1;
  for (const TPart& Part : Object.Parts()) {
    FContext->ToPixels(Part.Points(), FLine);
    TPoint Middle;
    double Longest = 0;
    if (!LongestSegmentMiddle(FLine, FClient, Middle, Longest)) continue;
    if (Longest > BestLength) {
      BestLength = Longest;
      Best = Middle;
    }
  }
  if (BestLength >= 0) CentredPlace(Best, Width, Height);
}

// The largest ring the view shows, with the rings that may cut holes into
// it, decides where inside the area the label goes.
void TLabelPass::AreaPlaces(TCustomMapObject& Object, int Width, int Height) {
  const TMapBounds View = FContext->View->ViewBounds();
  const TPart* Largest = nullptr;
  Extended LargestArea = -1;
  for (const TPart& Part : Object.Parts()) {
    if (Part.Points().Count() == 0) continue;
    const TMapBounds& B = Part.Points().Bounds();
    const Extended W = std::min(B.MaxX, View.MaxX) - std::max(B.MinX, View.MinX);
    const Extended H = std::min(B.MaxY, View.MaxY) - std::max(B.MinY, View.MinY);
    if (W < 0 || H < 0) continue;
    if (W * H > LargestArea) {
      LargestArea = W * H;
      Largest = &Part;
    }
  }
  if (!Largest) return;
  const TMapBounds& Chosen = Largest->Points().Bounds();
  // Rings too small to show (a few pixels) change nothing about where a
  // label fits.
  const Extended Pixel = 1 / FContext->View->Scale();
  std::size_t Used = 0;
  for (const TPart& Part : Object.Parts()) {
    const TMapBounds& B = Part.Points().Bounds();
    const bool Tiny = B.MaxX - B.MinX < TinyRing * Pixel && B.MaxY - B.MinY < TinyRing * Pixel;
    if (&Part != Largest && (Part.Points().Count() < 3 || Tiny || B.MaxX < Chosen.MinX ||
                             B.MinX > Chosen.MaxX || B.MaxY < Chosen.MinY || B.MinY > Chosen.MaxY))
      continue;
    if (FRings.size() <= Used) FRings.emplace_back();
    TPixelRing& Ring = FRings[Used++];
    SampledPixels(Part.Points(), *FContext->View, Ring);
    if (&Part == Largest) FLine = Ring;
  }
  TRect Bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const TPoint& P : FLine) {
    Bounds.Left = std::min(Bounds.Left, P.x);
    Bounds.Top = std::min(Bounds.Top, P.y);
    Bounds.Right = std::max(Bounds.Right, P.x + 1);
    Bounds.Bottom = std::max(Bounds.Bottom, P.y + 1);
  }
  const std::vector<TInsideRun> Runs =
      WidestInsideRuns(std::span<const TPixelRing>(FRings.data(), Used), Bounds, FClient, AreaRows);
  for (std::size_t I = 0; I < Runs.size() && I < static_cast<std::size_t>(AreaPlacesTried); ++I)
    CentredPlace({Runs[I].Middle(), Runs[I].Y}, Width, Height);
  // Rings too small or thin to meet a row (and objects of one or two
  // points) are labelled at the middle of what shows of them.
  if (Runs.empty() && Bounds.Right > Bounds.Left) {
    const TRect Shown{std::max(Bounds.Left, FClient.Left), std::max(Bounds.Top, FClient.Top),
                      std::min(Bounds.Right, FClient.Right),
                      std::min(Bounds.Bottom, FClient.Bottom)};
    if (Shown.Right > Shown.Left && Shown.Bottom > Shown.Top)
      CentredPlace(
          {Shown.Left + (Shown.Right - Shown.Left) / 2, Shown.Top + (Shown.Bottom - Shown.Top) / 2},
          Width, Height);
  }
}

void TLabelPass::Places(TCustomMapObject& Object, int Width, int Height) {
  FPlaces.clear();
  switch (Object.LabelPlacement()) {
  case lpMarker:
    MarkerPlaces(Object.DrawnCell(), Width, Height);
    break;
  case lpLine:
    LinePlaces(Object, Width, Height);
    break;
  case lpArea:
    AreaPlaces(Object, Width, Height);
    break;
  }
}

void TLabelPass::Draw(TCanvas& Canvas, const TRect& Box, const TShownText& Shown, bool Halo,
                      TColor TextColor, TColor Background) const {
  const int Margin = Halo ? FUnit : 0;
  const int X = Box.Left + Margin, Y = Box.Top + Margin;
  const auto Write = [&](int Left, int Top) {
    for (std::size_t Piece = 0; Piece < Shown.Pieces.size(); ++Piece)
      Canvas.TextOut(Left + Shown.Offsets[Piece], Top, Shown.Pieces[Piece]);
  };
  if (Halo) {
    Canvas.Font().SetColor(Background);
    for (int DY = -Margin; DY <= Margin; ++DY)
      for (int DX = -Margin; DX <= Margin; ++DX)
        if (DX != 0 || DY != 0) Write(X + DX, Y + DY);
    Canvas.Font().SetColor(TextColor);
  }
  Write(X, Y);
}

void TLabelPass::Run(const TMapObjectsList& Displayed, const TMapLayers& Layers,
                     const TPaintContext& Context, TColor Background) {
  FPlaced.clear();
  FLabelled.clear();
  FCandidates.clear();
  FLayers.clear();
  if (!AnyLabelled(Layers)) return;
  FContext = &Context;
  // Slots of this pass point into the caches: they go between passes only.
  if (FTextCaches.size() > MaxTextCaches) FTextCaches.clear();
  TCanvas& Canvas = *Context.Canvas;
  // Gaps and halos keep their width in window pixels on a finer canvas.
  FUnit = std::max(1, static_cast<int>(std::lround(Canvas.PixelRatio())));
  FClient = Rect(0, 0, Context.View->ClientWidth(), Context.View->ClientHeight());
  FGrid.Reset(FClient.Right, FClient.Bottom);
  Collect(Displayed, Layers);
  if (FCandidates.empty()) return;
  Order();
  const TFont KeptFont = Canvas.Font();
  const TBrushStyle KeptStyle = Canvas.Brush().Style();
  Canvas.Brush().SetStyle(bsClear);
  const TMapLayer* FontOf = nullptr; // the layer whose font the canvas holds
  int Height = 0;
  for (const TCandidate& Candidate : FCandidates) {
    const TLayerLabels& Layer = FLayers[Candidate.Layer];
    // An object drawn twice in one paint (added and drawn at once while the
    // paint ran, then with its layer) is listed twice: one label.
    if (FLabelled.contains(Candidate.Object)) continue;
    if (FontOf != Layer.Layer) {
      FontOf = Layer.Layer;
      Canvas.SetFont(Layer.Layer->DefaultFont());
      Height = Canvas.TextHeight("");
    }
    const TShownText* Shown = LabelText(Candidate, Canvas);
    if (!Shown) continue;
    const bool Halo = FontOf->LabelHalo();
    const int Margin = Halo ? 2 * FUnit : 0;
    Places(*Candidate.Object, Shown->Width + Margin, Height + Margin);
    for (const TRect& Box : FPlaces) {
      if (!Inside(Box, FClient) || !FGrid.Free(Box)) continue;
      FGrid.Add(Box);
      Draw(Canvas, Box, *Shown, Halo, Canvas.Font().Color(), Background);
      FPlaced.push_back({Box, Shown->Text, Candidate.Object});
      FLabelled.insert(Candidate.Object);
      break;
    }
  }
  Canvas.SetFont(KeptFont);
  Canvas.Brush().SetStyle(KeptStyle);
}
