#pragma once
// The pictures of the demo's tool bar and of its sprite: 16 x 16 icons painted
// in code, each on a background colour that its bottom-left pixel shows, so
// that a bitmap in automatic transparent mode leaves the background out.

#include <QIcon>

class TImageList;

// Where each role sits in the image list; the other places hold blank pictures.
enum TToolImage : int {
  tiArrow = 0,
  tiHand = 1,
  tiZoomIn = 2,
  tiZoomOut = 3,
  tiInfo = 4,
  tiBook = 5,
  tiExit = 6,
  tiActualSize = 16,
  tiFlag = 17,
  tiDocument = 30
};
inline constexpr int ToolImageCount = 31;

// Adds the 31 pictures to Images, which should hold 16 x 16 pictures.
void FillToolImages(TImageList& Images);
// Picture Index of Images as an icon whose background is transparent.
[[nodiscard]] QIcon ToolIcon(const TImageList& Images, int Index);
