#include "ImageList.h"

#include "Bitmap.h"
#include "Canvas.h"
#include "Errors.h"

#include <algorithm>

TImageList::TImageList(int Width, int Height)
    : FWidth(std::max(Width, 0)), FHeight(std::max(Height, 0)) {}

TImageList::~TImageList() = default;

int TImageList::Add(const TBitmap& Image) {
  auto Picture = std::make_unique<TBitmap>(FWidth, FHeight);
  TBitmap Source; // a canvas to copy from; shares Image's pixels until drawn on
  Source.Assign(Image);
  const TRect Whole = Rect(0, 0, FWidth, FHeight);
  Picture->Canvas()->CopyRect(Whole, *Source.Canvas(), Whole);
  FImages.push_back(std::move(Picture));
  return Count() - 1;
}

void TImageList::GetBitmap(int Index, TBitmap& Image) const {
  if (Index < 0 || Index >= Count())
    throw EListError("TImageList.GetBitmap: there is no image " + std::to_string(Index) +
                     " in a list of " + std::to_string(Count()));
  const TBitmap& Picture = *FImages[static_cast<std::size_t>(Index)];
  // Assign would take over the picture's transparency settings too; the
  // receiving bitmap keeps its own.
  const bool Transparent = Image.Transparent();
  const TTransparentMode Mode = Image.TransparentMode();
  const TColor Colour = Image.TransparentColor();
  Image.Assign(Picture);
  Image.SetTransparent(Transparent);
  if (Mode == tmFixed)
    Image.SetTransparentColor(Colour);
  else
    Image.SetTransparentMode(tmAuto);
}
