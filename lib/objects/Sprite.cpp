#include "Sprite.h"

#include "Bitmap.h"
#include "Canvas.h"
#include "ImageList.h"
#include "MapLayer.h"

#include <climits>
#include <cstdlib>
#include <typeinfo>

namespace {

// A pixel that had to be held inside the int range lies too far out to
// measure distances with.
bool Measurable(TPoint Pixel) {
  return Pixel.x != INT_MIN && Pixel.x != INT_MAX && Pixel.y != INT_MIN && Pixel.y != INT_MAX;
}

} // namespace

TSprite::TSprite()
    : FGlyph(std::make_unique<TBitmap>()), FScaledGlyph(std::make_unique<TBitmap>()),
      FBackground(std::make_unique<TBitmap>()) {
  FGlyph->SetTransparentMode(tmAuto);
  FGlyph->SetTransparent(true);
  SetX(0);
  SetY(0);
}

// The map's handlers see a whole sprite while it leaves. The glyph stays on
// the window: the repaint that leaving asks for paints over it.
TSprite::~TSprite() { BeforeDestruction(); }

TMapPoint TSprite::Position() const {
  const TParts& Points = Parts();
  if (Points.Count() == 0 || Points[0].Points().Count() == 0) return {};
  return Points[0].Points()[0];
}

TMapPointRef TSprite::PositionPoint(Extended X, Extended Y) {
  if (Parts().Count() == 0) Parts().Add();
  TMapPoints& Points = Parts()[0].Points();
  if (Points.Count() == 0) Points.Add(X, Y, 0);
  return Points[0];
}

Extended TSprite::GetX() { return PositionPoint(0, 0).X(); }

Extended TSprite::GetY() { return PositionPoint(0, 0).Y(); }

// The bounds follow the position, so that the layer and selection zooms see
// where the sprite is.
void TSprite::BoundsToPosition() {
  const TMapPoint Point = Position();
  const TMapBounds AtPosition{Point.X(), Point.Y(), Point.X(), Point.Y()};
  Parts()[0].Points().SetBounds(AtPosition);
  Parts().SetBounds(AtPosition);
}

void TSprite::SetX(Extended Value) {
  Hide();
  PositionPoint(Value, 0).SetX(Value);
  BoundsToPosition();
  Show();
}

void TSprite::SetY(Extended Value) {
  Hide();
  PositionPoint(0, Value).SetY(Value);
  BoundsToPosition();
  Show();
}

void TSprite::Move(Extended X, Extended Y) {
  Hide();
  TMapPointRef Point = PositionPoint(X, Y);
  Point.SetX(X);
  Point.SetY(Y);
  BoundsToPosition();
  Show();
}

void TSprite::SetGlyph(const TBitmap& Value) {
  Hide();
  FGlyph->Assign(Value);
  // The picture only: the glyph always leaves out its own bottom-left colour.
  FGlyph->SetTransparentMode(tmAuto);
  FGlyph->SetTransparent(true);
  Show();
}

void TSprite::SetImageList(TImageList* Value) {
  FImageList = Value;
  GlyphChanged();
}

void TSprite::SetImageIndex(int Value) {
  TBitmap Picture;
  if (FImageList) FImageList->GetBitmap(Value, Picture); // raises before anything changes
  SetVisible(false);
  FImageIndex = Value;
  if (FImageList) {
    FGlyph->Assign(Picture);
    FGlyph->SetTransparentMode(tmAuto);
    FGlyph->SetTransparent(true);
  }
  SetVisible(true);
}

void TSprite::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  if (FVisible)
    Show();
  else
    Hide();
}

void TSprite::GlyphChanged() {
  Hide();
  Show();
}

// Where its layer would draw: a sprite of a hidden layer, or of one outside
// its zoom range, stays hidden too.
bool TSprite::InView(const TMapHost& Map) const {
  if (Layer() && (!Layer()->Visible() || !Layer()->ValidZoom())) return false;
  const TMapBounds View = Map.GetViewBounds();
  return WithinRect(View.MinX, View.MinY, View.MaxX, View.MaxY);
}

// A sprite whose position is outside the view is not drawn: the clipped
// position would pin its glyph to the window's edge, where nothing would
// take it away.
void TSprite::Show() {
  TMapHost* Map = LiveMap(this->Map());
  if (!Map || !FVisible) return;
  Hide(); // a patch saved over the glyph itself would bring the glyph back
  if (!InView(*Map)) return;
  const TPaintContext& Context = PaintContext();
  TCanvas& Canvas = *Context.Canvas;
  const TBitmap& Shown = DeviceGlyph(Canvas.PixelRatio());
  const TPoint P = Context.View->MapToScreen(X(), Y(), true);
  const TPoint TopLeft{P.x - Shown.Width() / 2, P.y - Shown.Height() / 2};
  SaveBackground(Canvas, TopLeft.x, TopLeft.y, Shown.Width(), Shown.Height());
  Canvas.Draw(TopLeft.x, TopLeft.y, Shown);
  FShown = true;
  FShownOn = Map;
  FShownPaint = Map->PaintCount();
  FShownAt = TopLeft;
}

// After a repaint the window no longer shows what the patch was saved from
// (and the glyph is gone): putting the patch back would paste an old piece of
// the map into the new picture.
void TSprite::Hide() {
  if (!FShown) return;
  FShown = false;
  TMapHost* Map = LiveMap(this->Map());
  if (!Map || Map != FShownOn || Map->PaintCount() != FShownPaint) return;
  RestoreBackground(*PaintContext().Canvas);
}

// On a canvas of device pixels the glyph keeps its size in window pixels:
// each device pixel shows the glyph pixel under its centre, and the copy
// keeps the glyph's transparency.
const TBitmap& TSprite::DeviceGlyph(double Ratio) {
  if (Ratio == 1) return *FGlyph;
  const int Width = DeviceLength(FGlyph->Width(), Ratio);
  const int Height = DeviceLength(FGlyph->Height(), Ratio);
  FScaledGlyph->SetSize(Width, Height);
  FScaledGlyph->Canvas()->CopyRect(Rect(0, 0, Width, Height), *FGlyph->Canvas(),
                                   Rect(0, 0, FGlyph->Width(), FGlyph->Height()));
  FScaledGlyph->SetTransparent(FGlyph->Transparent());
  if (FGlyph->TransparentMode() == tmFixed)
    FScaledGlyph->SetTransparentColor(FGlyph->TransparentColor());
  else
    FScaledGlyph->SetTransparentMode(tmAuto);
  return *FScaledGlyph;
}

// Exactly the W x H device pixels the glyph covers, so that putting them back
// leaves the window as it was whatever the glyph's size.
void TSprite::SaveBackground(TCanvas& Canvas, int Left, int Top, int Width, int Height) {
  FBackground->SetSize(Width, Height);
  FBackground->Canvas()->CopyRect(Rect(0, 0, Width, Height), Canvas,
                                  Rect(Left, Top, Left + Width, Top + Height));
}

void TSprite::RestoreBackground(TCanvas& Canvas) {
  Canvas.Draw(FShownAt.x, FShownAt.y, *FBackground);
}

void TSprite::Draw() {
  TCustomMapObject::Draw();
  Show();
}

// Measured around the true pixels, not the clipped ones: clipping would make
// every point beyond an edge hit a sprite next to it.
bool TSprite::ContainsPoint(Extended QX, Extended QY) const {
  if (!Map()) return false;
  const TViewTransform& View = Map()->View();
  const TPoint P = View.MapToScreen(X(), Y(), false);
  const TPoint Q = View.MapToScreen(QX, QY, false);
  if (!Measurable(P) || !Measurable(Q)) return false;
  return std::llabs(static_cast<long long>(Q.x) - P.x) <= FGlyph->Width() / 2 &&
         std::llabs(static_cast<long long>(Q.y) - P.y) <= FGlyph->Height() / 2;
}

bool TSprite::WithinRect(Extended X0, Extended Y0, Extended X1, Extended Y1) const {
  return X0 <= X() && X() <= X1 && Y0 <= Y() && Y() <= Y1;
}

// IntersectsRect never holds; WithinRect only where the rectangle holds the
// position.
TRectReach TSprite::IntersectsRectReach(TMapBounds&) const {
  return typeid(*this) == typeid(TSprite) ? rrNowhere : rrAnywhere;
}

TRectReach TSprite::WithinRectReach(TMapBounds& Box) const {
  if (typeid(*this) != typeid(TSprite)) return rrAnywhere;
  const TMapPoint Where = Position();
  return BoxReach({Where.X(), Where.Y(), Where.X(), Where.Y()}, Box);
}

bool TSprite::Intersects(const TCustomMapObject&) const { return false; }

bool TSprite::Contains(const TCustomMapObject&) const { return false; }

bool TSprite::IntersectsRect(Extended, Extended, Extended, Extended) const { return false; }

bool TSprite::ContainsRect(Extended, Extended, Extended, Extended) const { return false; }
