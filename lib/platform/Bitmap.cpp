/*
 * Wraps a QImage as a bitmap whose canvas draws into that image. Before any resize, pixel read,
 * assignment or image access, FinishDrawing releases the canvas so that the image holds everything
 * drawn so far. The size is also kept in FWidth and FHeight, so a bitmap with a zero side keeps
 * its size without an image. Transparency is either automatic (the colour of the bottom-left
 * pixel) or one fixed colour.
 */
#include "Bitmap.h"

#include "Canvas.h"
#include "Errors.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int DotsPerMeter = 3780; // 96 dpi, so that font points come out as the framework's pixels

} // namespace

TBitmap::TBitmap() : FCanvas(std::make_unique<TCanvas>(&FImage)) {}

TBitmap::TBitmap(int Width, int Height) : TBitmap() { SetSize(Width, Height); }

TBitmap::~TBitmap() = default;

// With no image, the last size set is still reported: a 0 x 5 bitmap has height 5.
int TBitmap::Width() const { return FImage.isNull() ? FWidth : FImage.width(); }

int TBitmap::Height() const { return FImage.isNull() ? FHeight : FImage.height(); }

void TBitmap::SetSize(int Width, int Height) {
  Width = std::max(Width, 0);
  Height = std::max(Height, 0);
  if (Width == this->Width() && Height == this->Height()) return;
  // Multiplied in 64 bits, so two large sides cannot overflow int before the limit is checked.
  if (std::int64_t{Width} * Height > MaxPixels)
    throw Exception("TBitmap.SetSize: " + std::to_string(Width) + " x " + std::to_string(Height) +
                    " pixels is more than a bitmap can hold");
  QImage Resized;
  if (Width > 0 && Height > 0) {
    Resized = QImage(Width, Height, QImage::Format_RGB32);
    if (Resized.isNull())
      throw Exception("TBitmap.SetSize: no memory for " + std::to_string(Width) + " x " +
                      std::to_string(Height) + " pixels");
    Resized.setDotsPerMeterX(DotsPerMeter);
    Resized.setDotsPerMeterY(DotsPerMeter);
    Resized.fill(0xFFFFFFFFu);
  }
  // The canvas is released before the old image is read and replaced.
  FinishDrawing();
  if (!Resized.isNull() && !FImage.isNull()) {
    // Copying rows with memcpy needs 4-byte RGB32 pixels on both sides.
    const QImage Old = FImage.format() == QImage::Format_RGB32
                           ? FImage
                           : FImage.convertToFormat(QImage::Format_RGB32);
    // Only the overlap is copied: going from 10 x 10 to 5 x 20 copies 10 rows of 20 bytes each,
    // and the rest stays white.
    const int Rows = std::min(Height, Old.height());
    const auto Bytes = static_cast<std::size_t>(std::min(Width, Old.width())) * 4;
    for (int Row = 0; Row < Rows; ++Row)
      std::memcpy(Resized.scanLine(Row), Old.constScanLine(Row), Bytes);
  }
  FImage = Resized;
  FWidth = Width;
  FHeight = Height;
}

TCanvas* TBitmap::Canvas() { return FCanvas.get(); }

double TBitmap::PixelRatio() const { return FCanvas->PixelRatio(); }

void TBitmap::SetPixelRatio(double Value) { FCanvas->SetPixelRatio(Value); }

TColor TBitmap::Pixel(int X, int Y) const {
  FinishDrawing();
  // Any point outside the image gives clNone, and so does every point of an empty bitmap.
  if (X < 0 || Y < 0 || X >= FImage.width() || Y >= FImage.height()) return clNone;
  const QRgb Value = FImage.pixel(X, Y);
  return RGB(qRed(Value), qGreen(Value), qBlue(Value));
}

void TBitmap::SetPixel(int X, int Y, TColor Color) { FCanvas->SetPixel(X, Y, Color); }

void TBitmap::SetTransparentMode(TTransparentMode Value) {
  if (Value == FTransparentMode) return;
  if (Value == tmFixed) {
    const TColor Found = TransparentColor();
    // Switching to fixed keeps the colour that auto mode was using. An empty bitmap has no such
    // colour, so clDefault is stored.
    FTransparentColor = Found == clNone ? clDefault : Found;
  } else
    FTransparentColor = clDefault;
  FTransparentMode = Value;
}

TColor TBitmap::TransparentColor() const {
  // On an empty bitmap, Height() - 1 is -1, so the result is clNone.
  if (FTransparentMode == tmAuto) return Pixel(0, Height() - 1);
  return FTransparentColor;
}

void TBitmap::SetTransparentColor(TColor Value) {
  FTransparentColor = Value;
  // clDefault means no fixed colour, so the bitmap goes back to auto mode.
  FTransparentMode = Value == clDefault ? tmAuto : tmFixed;
}

void TBitmap::Assign(const TBitmap& Source) {
  if (&Source == this) return;
  // Both canvases are released, so the copied image holds all of Source's drawing.
  Source.FinishDrawing();
  FinishDrawing();
  FImage = Source.FImage; // shared until either side draws
  FWidth = Source.FWidth;
  FHeight = Source.FHeight;
  FCanvas->SetPixelRatio(Source.PixelRatio());
  FTransparent = Source.FTransparent;
  FTransparentMode = Source.FTransparentMode;
  FTransparentColor = Source.FTransparentColor;
}

const QImage& TBitmap::Image() const {
  FinishDrawing();
  return FImage;
}

QImage& TBitmap::Image() {
  FinishDrawing();
  return FImage;
}

void TBitmap::FinishDrawing() const { FCanvas->Release(); }
