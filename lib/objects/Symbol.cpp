#include "Symbol.h"

#include "Canvas.h"
#include "MifStyles.h"

#include <cstdlib>
#include <typeinfo>
#include <utility>

namespace {
constexpr int HitPixels = 2;
static_assert(HitPixels <= TCustomMapObject::PickReach, "the picking index reaches every hit");
constexpr int LowestShape = 31;
} // namespace

// Adding (0, 0) to the fresh lists gives the bounds that setting the
// position there gives.
TSymbol::TSymbol() { Parts().Add().Points().Add(0, 0, 0); }

void TSymbol::SetShape(int Value) { FShape = std::max(LowestShape, Value); }

// Read for every symbol of every paint: no index checks beyond the counts.
TMapPoint TSymbol::Position() const {
  const TParts& Points = Parts();
  if (Points.Count() == 0) return {};
  const TMapPoints& First = Points.begin()->Points();
  return First.Count() == 0 ? TMapPoint() : *First.begin();
}

TMapPointRef TSymbol::PositionPoint(Extended X, Extended Y) {
  if (Parts().Count() == 0) Parts().Add();
  TMapPoints& Points = Parts()[0].Points();
  if (Points.Count() == 0) Points.Add(X, Y, 0);
  return Points[0];
}

Extended TSymbol::GetX() { return PositionPoint(0, 0).X(); }

Extended TSymbol::GetY() { return PositionPoint(0, 0).Y(); }

// The bounds follow the position, so that whatever reads bounds (layer and
// selection zoom, culling of the layer's extent) sees where the symbol is.
void TSymbol::BoundsToPosition() {
  const TMapPoint Point = Position();
  const TMapBounds AtPosition{Point.X(), Point.Y(), Point.X(), Point.Y()};
  Parts()[0].Points().SetBounds(AtPosition);
  Parts().SetBounds(AtPosition);
}

void TSymbol::SetX(Extended Value) {
  PositionPoint(Value, 0).SetX(Value);
  BoundsToPosition();
}

void TSymbol::SetY(Extended Value) {
  PositionPoint(0, Value).SetY(Value);
  BoundsToPosition();
}

void TSymbol::SetPosition(Extended X, Extended Y) {
  TMapPointRef Point = PositionPoint(X, Y);
  Point.SetX(X);
  Point.SetY(Y);
  BoundsToPosition();
}

std::string TSymbol::MarkerText() const { return std::string(1, MarkerByte()); }

void TSymbol::Draw() {
  TCustomMapObject::Draw();
  if (!Map()) return;
  const TPaintContext& Context = PaintContext();
  TCanvas& Canvas = *Context.Canvas;
  // One lookup of the font's glyph gives both the cell and the pixels.
  const TCanvas::TMarkerGlyph Glyph = Canvas.MarkerGlyph(MarkerByte());
  const TMapPoint Where = Position();
  // The pixel comes as two ints: read back as one pair, it would wait for
  // the two stores that wrote it.
  int PX = 0, PY = 0;
  Context.View->MapToScreen(Where.X(), Where.Y(), PX, PY, true);
  const TRect Cell = Rect(PX - Glyph.Width / 2, PY - Glyph.Height / 2, PX + Glyph.Width / 2,
                          PY + Glyph.Height / 2);
  if (!Context.FastSelection && GetSelected()) {
    Canvas.Brush().SetBitmap(Context.SelectionPattern);
    Canvas.FillRect(Cell);
  }
  Canvas.Brush().SetStyle(bsClear);
  if (Context.WrittenStyles || Context.Antialias)
    MifStyles::DrawWrittenMarker(Context, {PX, PY}, {Cell.Left, Cell.Top}, FShape, MarkerText());
  else
    Canvas.MarkerOut(Cell.Left, Cell.Top, Glyph);
  Canvas.Brush().SetStyle(bsSolid);
  FDrawnCell = Rect(Cell.Left, Cell.Top, Cell.Left + Glyph.Width, Cell.Top + Glyph.Height);
}

void TSymbol::DrawSelection() {
  if (!Map() || !PaintContext().ShowSelection) return;
  TCustomMapObject::DrawSelection();
  const TPaintContext& Context = PaintContext();
  TCanvas& Canvas = *Context.Canvas;
  Canvas.Brush().SetStyle(bsSolid);
  Canvas.Pen().SetMode(pmXor);
  // Read only: the writable font would give the symbol styles of its own.
  Canvas.Pen().SetColor(std::as_const(*this).Font().Color());
  const TCanvas::TMarkerGlyph Glyph = Canvas.MarkerGlyph(MarkerByte());
  const TPoint P = Context.View->MapToScreen(X(), Y(), true);
  Canvas.Rectangle(P.x - Glyph.Width / 2, P.y - Glyph.Height / 2, P.x + Glyph.Width / 2,
                   P.y + Glyph.Height / 2);
  Canvas.Brush().SetStyle(bsSolid);
  Canvas.Pen().SetMode(pmCopy);
}

bool TSymbol::ContainsPoint(Extended QX, Extended QY) const {
  if (!Map()) return QX == X() && QY == Y();
  const TViewTransform& View = Map()->View();
  const TPoint P = View.MapToScreen(X(), Y(), true);
  const TPoint Q = View.MapToScreen(QX, QY, true);
  return std::llabs(static_cast<long long>(Q.x) - P.x) <= HitPixels &&
         std::llabs(static_cast<long long>(Q.y) - P.y) <= HitPixels;
}

// Hit within HitPixels of the position's clipped pixel, or at the position.
bool TSymbol::PickBox(TMapBounds& Box) const {
  if (typeid(*this) != typeid(TSymbol)) return false;
  const TMapPoint Point = Position();
  Box = {Point.X(), Point.Y(), Point.X(), Point.Y()};
  return Pickable(Box);
}

bool TSymbol::Intersects(const TCustomMapObject& MapObject) const {
  return MapObject.ContainsPoint(X(), Y());
}

bool TSymbol::Contains(const TCustomMapObject&) const { return false; }

bool TSymbol::IntersectsRect(Extended X0, Extended Y0, Extended X1, Extended Y1) const {
  return WithinRect(X0, Y0, X1, Y1);
}

bool TSymbol::WithinRect(Extended X0, Extended Y0, Extended X1, Extended Y1) const {
  const TMapPoint Where = Position();
  return X0 <= Where.X() && Where.X() <= X1 && Y0 <= Where.Y() && Where.Y() <= Y1;
}

// The same test; asked without the virtual call, so that a derived class's
// promise for the other question is never taken for this one.
TRectReach TSymbol::IntersectsRectReach(TMapBounds& Box) const {
  return TSymbol::WithinRectReach(Box);
}

TRectReach TSymbol::WithinRectReach(TMapBounds& Box) const {
  if (typeid(*this) != typeid(TSymbol)) return rrAnywhere;
  const TMapPoint Where = Position();
  return BoxReach({Where.X(), Where.Y(), Where.X(), Where.Y()}, Box);
}

bool TSymbol::ContainsRect(Extended, Extended, Extended, Extended) const { return false; }
