#pragma once
// A small picture (the glyph) centred on one map point that moves over the
// map without repainting it: before the glyph is drawn, the patch of the
// window it will cover is saved, and hiding the sprite puts the patch back.
// For animation and live markers. A sprite takes no part in the map's
// repaint (it answers no area questions, so the paint passes it by); a
// repaint paints over it, and it shows again at its next move.

#include "MapObject.h"

#include <cstdint>
#include <memory>

class TBitmap;
class TCanvas;
class TImageList;

class TSprite : public TCustomMapObject {
public:
  // Visible, at (0, 0), with an empty glyph, no image list and image index 0.
  TSprite();
  ~TSprite() override;

  // The position: point 0 of part 0, made on demand when missing. Setting it
  // moves the glyph and resets the part list's bounds to the position.
  [[nodiscard]] Extended GetX();
  [[nodiscard]] Extended GetY();
  [[nodiscard]] Extended X() const { return Position().X(); }
  [[nodiscard]] Extended Y() const { return Position().Y(); }
  void SetX(Extended Value);
  void SetY(Extended Value);
  // Takes the glyph away once and draws it once at the new place.
  void Move(Extended X, Extended Y);

  // The glyph is drawn transparently: pixels of its bottom-left pixel's
  // colour are left out. SetGlyph copies Value's picture.
  [[nodiscard]] const TBitmap& Glyph() const { return *FGlyph; }
  void SetGlyph(const TBitmap& Value);
  // An optional source of glyphs; not owned. Setting it keeps the glyph.
  [[nodiscard]] TImageList* ImageList() const { return FImageList; }
  void SetImageList(TImageList* Value);
  // Takes picture Value of the image list (when there is one) as the glyph
  // and shows the sprite. An index outside the list raises EListError and
  // changes nothing.
  [[nodiscard]] int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  [[nodiscard]] bool Visible() const { return FVisible; }
  void SetVisible(bool Value);

  // Draws the glyph over the window when the sprite is visible, its layer
  // shows (visible, in its zoom range) and its position lies in the view;
  // redraws it when it shows already.
  void Show();
  // Puts back what the glyph covers, if the window still shows the picture
  // the glyph was drawn on.
  void Hide();
  // Redraws the glyph as it now is.
  void GlyphChanged();

  // Registers the sprite as displayed and shows it.
  void Draw() override;
  // Within half the glyph's width and height of the position, in pixels
  // (inclusive); false without a map.
  [[nodiscard]] bool ContainsPoint(Extended X, Extended Y) const override;
  [[nodiscard]] TRectReach IntersectsRectReach(TMapBounds& Box) const override;
  [[nodiscard]] TRectReach WithinRectReach(TMapBounds& Box) const override;
  // The position lies in the rectangle (inclusive).
  [[nodiscard]] bool WithinRect(Extended X0, Extended Y0, Extended X1, Extended Y1) const override;
  // A sprite answers no area questions: always false.
  [[nodiscard]] bool Intersects(const TCustomMapObject& MapObject) const override;
  [[nodiscard]] bool Contains(const TCustomMapObject& MapObject) const override;
  [[nodiscard]] bool IntersectsRect(Extended X0, Extended Y0, Extended X1,
                                    Extended Y1) const override;
  [[nodiscard]] bool ContainsRect(Extended X0, Extended Y0, Extended X1,
                                  Extended Y1) const override;

private:
  // The position, (0, 0) when the part list has none.
  [[nodiscard]] TMapPoint Position() const;
  TMapPointRef PositionPoint(Extended X, Extended Y);
  void BoundsToPosition();
  [[nodiscard]] bool InView(const TMapHost& Map) const;
  // The glyph as drawn on a canvas of Ratio device pixels per window pixel.
  [[nodiscard]] const TBitmap& DeviceGlyph(double Ratio);
  // Saves the Width x Height patch of Canvas whose top-left corner is Left, Top.
  void SaveBackground(TCanvas& Canvas, int Left, int Top, int Width, int Height);
  // Puts the saved patch back where it was taken.
  void RestoreBackground(TCanvas& Canvas);

  std::unique_ptr<TBitmap> FGlyph;
  std::unique_ptr<TBitmap> FScaledGlyph; // the glyph in device pixels, made at each show
  std::unique_ptr<TBitmap> FBackground;
  bool FVisible = true;
  TImageList* FImageList = nullptr; // not owned; may be null
  int FImageIndex = 0;
  // Where the glyph is on the window, if it is: the map it was drawn on (not
  // owned; only compared), that map's paint count then, and the patch's
  // top-left corner.
  bool FShown = false;
  const TMapHost* FShownOn = nullptr;
  std::uint64_t FShownPaint = 0;
  TPoint FShownAt;
};
