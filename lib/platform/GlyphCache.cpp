/*
 * Turns framework fonts into Qt fonts and renders short texts into cropped alpha masks kept for
 * reuse. TGlyphCache::Find keys faces by name, device pixel size and style, so fonts differing
 * only in colour share one face. Each TFontFace rasterises a text once and keeps the run, in FRuns
 * or, for single bytes, in FByteRuns.
 */
#include "GlyphCache.h"

#include "Text.h"

#include <QFontDatabase>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int MaxFontPixels = 1024;

QFont QtFontOf(const TFont& Font, int PixelSize) {
  QFont Result; // Qt's default family, kept when the name is unknown
  const QString Family = DisplayText(Font.Name());
  if (!Family.isEmpty() && QFontDatabase::hasFamily(Family)) Result.setFamily(Family);
  Result.setPixelSize(PixelSize);
  Result.setBold((Font.Style() & fsBold) != 0);
  Result.setItalic((Font.Style() & fsItalic) != 0);
  Result.setUnderline((Font.Style() & fsUnderline) != 0);
  Result.setStrikeOut((Font.Style() & fsStrikeOut) != 0);
  Result.setStyleStrategy(QFont::NoAntialias);
  return Result;
}

} // namespace

// 8 pt at ratio 1 is 8*96/72 = 10.67, rounded to 11; at ratio 2, 21.33 gives 21. A negative size
// counts by its magnitude.
int FontPixelSize(int Points, double PixelRatio) {
  // Points at 96 dpi: 8 pt is 11 pixels (a third is never a half, so the
  // rounding at ratio 1 has no ties to break).
  const double Size = Points == 0 ? 8 : std::abs(static_cast<double>(Points));
  const double Pixels = std::round(Size * 96 / 72 * PixelRatio);
  return static_cast<int>(std::clamp<double>(Pixels, 1, MaxFontPixels));
}

const TFontFace::TRun& TFontFace::Run(const QString& Text) {
  const auto Found = FRuns.find(Text);
  if (Found != FRuns.end()) return Found->second;
  // Clearing drops every kept run, so a reference from an earlier Run call lasts only until a
  // later call adds a text.
  if (FRuns.size() >= MaxRuns) FRuns.clear();
  return FRuns.emplace(Text, Rasterise(Text)).first->second;
}

const TFontFace::TRun& TFontFace::NewByteRun(char Byte) {
  // Indexing by the unsigned byte puts bytes above 127 in slots 128 to 255, never at a negative
  // index.
  std::unique_ptr<TRun>& Kept = FByteRuns[static_cast<unsigned char>(Byte)];
  Kept = std::make_unique<TRun>(ByteRunOf(Byte));
  return *Kept;
}

TFontFace::TRun TFontFace::ByteRunOf(char Byte) {
  // Goes through Run, so the byte's text also takes a slot in FRuns; the copy kept in FByteRuns
  // outlives a clearing of that map.
  return Run(DisplayText(std::string_view(&Byte, 1)));
}

int TFontFace::Advance(const QString& Text) {
  // Long texts are measured on each call and never rasterised.
  return Caches(Text) ? Run(Text).Advance : Metrics.horizontalAdvance(Text);
}

TFontFace::TRun TFontFace::Rasterise(const QString& Text) const {
  TRun Result;
  Result.Advance = Metrics.horizontalAdvance(Text);
  // Room for glyphs that reach beyond their cell (italics, accents).
  const int Pad = Metrics.height();
  QImage Canvas(Result.Advance + 2 * Pad, Metrics.height() + 2 * Pad, QImage::Format_Alpha8);
  Canvas.fill(0);
  {
    QPainter Painter(&Canvas);
    Painter.setFont(Font);
    Painter.setPen(QColor(0, 0, 0, 255));
    Painter.drawText(QPoint(Pad, Pad + Metrics.ascent()), Text);
  }
  // Bounding box of pixels with alpha of at least 128; for blank text Right stays -1 and Mask
  // stays null.
  int Left = Canvas.width(), Top = Canvas.height(), Right = -1, Bottom = -1;
  for (int Y = 0; Y < Canvas.height(); ++Y) {
    const uchar* Row = Canvas.constScanLine(Y);
    for (int X = 0; X < Canvas.width(); ++X)
      if (Row[X] >= 128) {
        Left = std::min(Left, X);
        Right = std::max(Right, X);
        Top = std::min(Top, Y);
        Bottom = std::max(Bottom, Y);
      }
  }
  if (Right >= 0) {
    Result.Mask = Canvas.copy(Left, Top, Right - Left + 1, Bottom - Top + 1);
    // Pad is subtracted so that the offsets are relative to the text's top-left corner.
    Result.Left = Left - Pad;
    Result.Top = Top - Pad;
    if (Result.Mask.width() <= MaxInkRowWidth)
      for (int Y = 0; Y < Result.Mask.height(); ++Y) {
        const uchar* Row = Result.Mask.constScanLine(Y);
        std::uint32_t Ink = 0;
        for (int X = 0; X < Result.Mask.width(); ++X)
          if (Row[X] >= 128) Ink |= std::uint32_t{1} << X;
        Result.InkRows.push_back(Ink);
      }
  }
  return Result;
}

TFontFace& TGlyphCache::Find(const TFont& Font, double PixelRatio) {
  const int PixelSize = FontPixelSize(Font.Size(), PixelRatio);
  const std::string Key =
      Font.Name() + '\n' + std::to_string(PixelSize) + '\n' + std::to_string(Font.Style());
  // Faces are never evicted and are held through unique_ptr, so FLastFace stays valid when the map
  // rehashes.
  std::unique_ptr<TFontFace>& Face = FFaces[Key];
  if (!Face) Face = std::make_unique<TFontFace>(QtFontOf(Font, PixelSize));
  FLastFace = Face.get();
  FLastFont = Font;
  FLastRatio = PixelRatio;
  return *FLastFace;
}
