#pragma once
// Fonts as Qt makes them, with the pixels of short texts kept per font. Map
// markers and labels are drawn thousands of times per paint; laying out and
// rasterising each glyph again would cost more than the rest of the map.

#include "Graphics.h"
#include "Raster.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QString>
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// The glyph pixels of a text: a mask whose pixel (0, 0) lies at the text's
// top-left corner plus (Left, Top), and the advance of the text.
struct TGlyphRun {
  QImage Mask; // Format_Alpha8, 0 or 255; null when the text shows no ink
  int Left = 0;
  int Top = 0;
  int Advance = 0;
  // The ink of Mask a word per row (bit C for column C), when the mask is at
  // most MaxInkRowWidth columns wide; empty otherwise.
  std::vector<std::uint32_t> InkRows;
  // Alpha8 holds a byte a pixel: the stride in bytes counts pixels.
  [[nodiscard]] TConstMask MaskPixels() const {
    return TConstMask::Unchecked(Mask.constBits(), Mask.width(), Mask.height(),
                                 Mask.bytesPerLine());
  }
};

// A font made from the framework's font, with its metrics and the glyph
// pixels of the short texts drawn with it (text is not antialiased).
struct TFontFace {
  explicit TFontFace(const QFont& Value)
      : Font(Value), Metrics(Value), Height(Metrics.height()), Ascent(Metrics.ascent()) {}

  using TRun = TGlyphRun;

  // Texts of at most this many characters are kept; longer ones are drawn
  // through the painter.
  static constexpr qsizetype MaxCachedText = 8;
  [[nodiscard]] static bool Caches(const QString& Text) { return Text.size() <= MaxCachedText; }

  // The run of a short text, rasterised on first use.
  [[nodiscard]] const TRun& Run(const QString& Text);
  // The run of a text of one byte (a map marker), as Run gives it for the
  // byte's display text; kept apart, so that a marker costs no text
  // conversion and no hashing.
  [[nodiscard]] const TRun& ByteRun(char Byte) {
    const TRun* Kept = FByteRuns[static_cast<unsigned char>(Byte)].get();
    return Kept ? *Kept : NewByteRun(Byte);
  }
  // The advance of any text, from the cache when it is short.
  [[nodiscard]] int Advance(const QString& Text);

  QFont Font;
  QFontMetrics Metrics;
  // The metrics every text asks for, read once: asking Qt takes a lock.
  int Height;
  int Ascent;

private:
  static constexpr std::size_t MaxRuns = 1024;

  [[nodiscard]] TRun Rasterise(const QString& Text) const;
  [[nodiscard]] TRun ByteRunOf(char Byte);
  const TRun& NewByteRun(char Byte);

  std::unordered_map<QString, TRun> FRuns;
  std::array<std::unique_ptr<TRun>, 256> FByteRuns;
};

// The faces of the fonts a canvas has drawn with. Faces are told apart by
// what shapes the glyphs, the size in device pixels included (a font drawn
// at pixel ratio 2 is made at twice the pixel size); the colour is applied
// when drawing.
class TGlyphCache {
public:
  // Consecutive texts in one face at one ratio (a layer's markers, whatever
  // their colours) find it by comparing what shapes the glyphs with the last
  // font's.
  [[nodiscard]] TFontFace& Face(const TFont& Font, double PixelRatio = 1) {
    return FLastFace != nullptr && FLastRatio == PixelRatio && SameFace(FLastFont, Font)
               ? *FLastFace
               : Find(Font, PixelRatio);
  }

private:
  std::unordered_map<std::string, std::unique_ptr<TFontFace>> FFaces;
  TFontFace& Find(const TFont& Font, double PixelRatio);
  [[nodiscard]] static bool SameFace(const TFont& A, const TFont& B) {
    return A.Size() == B.Size() && A.Style() == B.Style() &&
           (&A.Name() == &B.Name() || A.Name() == B.Name());
  }

  TFont FLastFont;
  double FLastRatio = 1;
  TFontFace* FLastFace = nullptr; // FLastFont's face at FLastRatio in FFaces
};

// The pixel size of a font of Points points at 96 dpi times PixelRatio,
// rounded to the nearest pixel (0 points is 8; at least 1 pixel).
[[nodiscard]] int FontPixelSize(int Points, double PixelRatio);
