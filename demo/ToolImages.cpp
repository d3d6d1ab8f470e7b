/*
 * Paints the demo's 16 x 16 pictures with QPainter on a magenta ground, and turns them back into
 * icons. FillToolImages adds one picture per place and lets DrawRole choose the drawing. ToolIcon
 * clears every pixel equal to the picture's bottom-left one, so each drawing leaves that pixel at
 * the background colour.
 */
#include "ToolImages.h"

#include "Bitmap.h"
#include "ImageList.h"

#include <QPainter>
#include <QPixmap>

namespace {

// Magenta appears in none of the pictures.
const QColor Background(255, 0, 255);
const QColor Ink(0, 0, 0);
const QColor Skin(255, 214, 170);
const QColor Glass(200, 232, 255);
const QColor Wood(150, 90, 30);
const QColor Paper(255, 255, 255);

void DrawArrow(QPainter& Canvas) {
  Canvas.setPen(Ink);
  Canvas.setBrush(Paper);
  const QPoint Outline[] = {{2, 1}, {2, 13}, {5, 10}, {8, 15}, {10, 14}, {7, 9}, {11, 9}};
  Canvas.drawPolygon(Outline, 7);
}

void DrawHand(QPainter& Canvas) {
  Canvas.setPen(Ink);
  Canvas.setBrush(Skin);
  Canvas.drawRect(2, 4, 3, 7); // four fingers, the middle ones longer
  Canvas.drawRect(5, 1, 3, 9);
  Canvas.drawRect(8, 1, 3, 9);
  Canvas.drawRect(11, 3, 3, 8);
  Canvas.drawRect(2, 9, 12, 5); // the palm
  // Refills the palm inside its left, right and bottom edges. This paints over the palm's top edge
  // and the fingers' lower edges within y 9 to 13, so the fingers join the palm with no line
  // between.
  Canvas.fillRect(3, 9, 11, 5, Skin);
}

void DrawMagnifier(QPainter& Canvas, bool Plus) {
  // The three-pixel handle is drawn first, so the lens drawn after it covers the handle's inner
  // end.
  Canvas.setPen(QPen(Wood, 3));
  Canvas.drawLine(10, 10, 13, 13);
  Canvas.setPen(Ink);
  Canvas.setBrush(Glass);
  Canvas.drawEllipse(1, 1, 10, 10);
  // A 5-pixel bar across the lens at y 6. The plus adds a 5-pixel upright at x 6, which crosses
  // the bar at (6, 6).
  Canvas.fillRect(4, 6, 5, 1, Ink);
  if (Plus) Canvas.fillRect(6, 4, 1, 5, Ink);
}

void DrawInfo(QPainter& Canvas) {
  Canvas.setPen(QColor(0, 0, 128));
  Canvas.setBrush(QColor(0, 64, 220));
  Canvas.drawEllipse(1, 1, 13, 13);
  Canvas.fillRect(7, 3, 2, 2, Paper); // the dot
  Canvas.fillRect(6, 6, 3, 1, Paper);
  Canvas.fillRect(7, 6, 2, 6, Paper);
  Canvas.fillRect(6, 11, 4, 1, Paper);
}

void DrawBook(QPainter& Canvas) {
  Canvas.setPen(Ink);
  Canvas.setBrush(QColor(160, 0, 0));
  Canvas.drawRect(2, 1, 11, 13);
  Canvas.fillRect(3, 2, 1, 12, QColor(90, 0, 0)); // the spine
  const QColor Mark(255, 230, 0);
  Canvas.fillRect(7, 4, 3, 1, Mark);
  Canvas.fillRect(6, 5, 1, 1, Mark);
  Canvas.fillRect(10, 5, 1, 2, Mark);
  Canvas.fillRect(9, 7, 1, 1, Mark);
  Canvas.fillRect(8, 8, 1, 2, Mark);
  Canvas.fillRect(8, 11, 1, 1, Mark);
}

void DrawExit(QPainter& Canvas) {
  Canvas.setPen(Ink);
  Canvas.setBrush(Wood);
  Canvas.drawRect(1, 1, 8, 13);
  Canvas.fillRect(7, 8, 1, 1, QColor(255, 230, 0)); // the knob
  const QColor Arrow(0, 160, 0);
  Canvas.fillRect(8, 7, 5, 2, Arrow);
  Canvas.setPen(Arrow);
  Canvas.setBrush(Arrow);
  const QPoint Head[] = {{12, 4}, {15, 7}, {15, 8}, {12, 11}};
  Canvas.drawPolygon(Head, 4);
}

void DrawActualSize(QPainter& Canvas) {
  Canvas.setPen(QColor(96, 96, 96));
  Canvas.setBrush(Paper);
  Canvas.drawRect(1, 1, 13, 13);
  for (const int Stem : {4, 11}) { // the two ones
    Canvas.fillRect(Stem - 1, 4, 1, 1, Ink);
    Canvas.fillRect(Stem, 3, 1, 9, Ink);
    Canvas.fillRect(Stem - 1, 11, 3, 1, Ink);
  }
  Canvas.fillRect(7, 5, 2, 2, Ink); // the colon
  Canvas.fillRect(7, 9, 2, 2, Ink);
}

void DrawFlag(QPainter& Canvas) {
  Canvas.fillRect(3, 1, 1, 14, Ink); // the pole
  Canvas.fillRect(1, 14, 5, 1, Ink);
  Canvas.setPen(Ink);
  Canvas.setBrush(QColor(0, 150, 0));
  Canvas.drawRect(4, 2, 9, 6);
}

void DrawDocument(QPainter& Canvas) {
  Canvas.setPen(Ink);
  Canvas.setBrush(Paper);
  const QPoint Page[] = {{3, 1}, {10, 1}, {13, 4}, {13, 14}, {3, 14}};
  Canvas.drawPolygon(Page, 5);
  Canvas.drawLine(10, 1, 10, 4); // the folded corner
  Canvas.drawLine(10, 4, 13, 4);
  const QColor Line(128, 128, 128);
  for (const int Y : {6, 8, 10}) Canvas.fillRect(5, Y, 6, 1, Line);
  Canvas.fillRect(5, 12, 4, 1, Line);
}

void DrawRole(QPainter& Canvas, int Index) {
  switch (Index) {
  case tiArrow:
    DrawArrow(Canvas);
    break;
  case tiHand:
    DrawHand(Canvas);
    break;
  case tiZoomIn:
    DrawMagnifier(Canvas, true);
    break;
  case tiZoomOut:
    DrawMagnifier(Canvas, false);
    break;
  case tiInfo:
    DrawInfo(Canvas);
    break;
  case tiBook:
    DrawBook(Canvas);
    break;
  case tiExit:
    DrawExit(Canvas);
    break;
  case tiActualSize:
    DrawActualSize(Canvas);
    break;
  case tiFlag:
    DrawFlag(Canvas);
    break;
  case tiDocument:
    DrawDocument(Canvas);
    break;
  default:
    break; // a place no role uses stays blank
  }
}

} // namespace

void FillToolImages(TImageList& Images) {
  // Every place from 0 to ToolImageCount - 1 gets a picture. A list that starts empty therefore
  // holds each picture at the index of its TToolImage value, with blanks between the roles.
  for (int Index = 0; Index < ToolImageCount; ++Index) {
    TBitmap Picture(16, 16);
    QImage& Image = Picture.Image();
    Image.fill(Background);
    {
      QPainter Canvas(&Image);
      // Without antialiasing, each edge pixel is either a drawing colour or the exact background.
      // No blended fringe is left for ToolIcon's transparency key to miss.
      Canvas.setRenderHint(QPainter::Antialiasing, false);
      DrawRole(Canvas, Index);
    }
    Images.Add(Picture);
  }
}

QIcon ToolIcon(const TImageList& Images, int Index) {
  TBitmap Picture;
  Images.GetBitmap(Index, Picture);
  // ARGB32 gives every pixel an alpha channel for the cleared pixels. A null picture yields an
  // empty icon.
  QImage Image = Picture.Image().convertToFormat(QImage::Format_ARGB32);
  if (Image.isNull()) return {};
  // The key is the bottom-left pixel, which FillToolImages leaves at the background colour; every
  // pixel equal to it becomes fully transparent.
  const QRgb Key = Image.pixel(0, Image.height() - 1);
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X)
      if (Image.pixel(X, Y) == Key) Image.setPixel(X, Y, qRgba(0, 0, 0, 0));
  return QIcon(QPixmap::fromImage(Image));
}
