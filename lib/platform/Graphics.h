#pragma once
// Colours and the drawing styles as plain values: a pen, a brush and a font
// say how to draw; the canvas applies them when it draws.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>

class TBitmap;

// $00BBGGRR: red in the lowest byte. Values with the high bit set name system
// colours; clNone and clDefault are special values.
using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor clBtnFace = static_cast<TColor>(0x8000000F);
inline constexpr TColor clWindow = static_cast<TColor>(0x80000005);
inline constexpr TColor clWindowText = static_cast<TColor>(0x80000008);
inline constexpr TColor clHighlight = static_cast<TColor>(0x8000000D);
inline constexpr TColor clHighlightText = static_cast<TColor>(0x8000000E);

// The plain RGB value of a colour: system colours resolve to the fixed
// colours of this library's light scheme.
[[nodiscard]] TColor ColorToRGB(TColor Color);

inline constexpr int GetRValue(TColor Color) { return Color & 0xFF; }
inline constexpr int GetGValue(TColor Color) { return (Color >> 8) & 0xFF; }
inline constexpr int GetBValue(TColor Color) { return (Color >> 16) & 0xFF; }
inline constexpr TColor RGB(int Red, int Green, int Blue) {
  return (Red & 0xFF) | ((Green & 0xFF) << 8) | ((Blue & 0xFF) << 16);
}

enum TPenStyle : std::uint8_t {
  psSolid,
  psDash,
  psDot,
  psDashDot,
  psDashDotDot,
  psClear,
  psInsideFrame
};

enum TPenMode : std::uint8_t {
  pmBlack,
  pmWhite,
  pmNop,
  pmNot,
  pmCopy,
  pmNotCopy,
  pmMergePenNot,
  pmMaskPenNot,
  pmMergeNotPen,
  pmMaskNotPen,
  pmMerge,
  pmNotMerge,
  pmMask,
  pmNotMask,
  pmXor,
  pmNotXor
};

enum TBrushStyle : std::uint8_t {
  bsSolid,
  bsClear,
  bsHorizontal,
  bsVertical,
  bsFDiagonal,
  bsBDiagonal,
  bsCross,
  bsDiagCross
};

enum TFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = std::uint8_t; // a set of TFontStyle bits

// How a MIF SYMBOL clause gave a point's marker: not at all, by a code of the
// classic set (shape, colour, size), by a character of a font (with font
// name, style bits and rotation), or by a picture file.
enum TMifSymbolForm : std::uint8_t { msfNone, msfClassic, msfFont, msfCustom };

class TPen {
public:
  [[nodiscard]] TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  [[nodiscard]] int Width() const { return FWidth; }
  void SetWidth(int Value) { FWidth = Value; }
  [[nodiscard]] TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle Value) { FStyle = Value; }
  [[nodiscard]] TPenMode Mode() const { return FMode; }
  void SetMode(TPenMode Value) { FMode = Value; }
  // The width and pattern a MIF PEN clause wrote (0: no clause was read).
  // Only full style drawing reads them; the plain pen above is what draws
  // otherwise.
  [[nodiscard]] int MifWidth() const { return FMifWidth; }
  void SetMifWidth(int Value) { FMifWidth = Value; }
  [[nodiscard]] int MifPattern() const { return FMifPattern; }
  void SetMifPattern(int Value) { FMifPattern = Value; }
  friend bool operator==(const TPen&, const TPen&) = default;

private:
  TColor FColor = clBlack;
  int FWidth = 1;
  TPenStyle FStyle = psSolid;
  TPenMode FMode = pmCopy;
  int FMifWidth = 0;
  int FMifPattern = 0;
};

class TBrush {
public:
  [[nodiscard]] TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  [[nodiscard]] TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle Value) { FStyle = Value; }
  // A pattern bitmap fills instead of the colour while it is set.
  [[nodiscard]] const TBitmap* Bitmap() const { return FBitmap; }
  void SetBitmap(const TBitmap* Value) { FBitmap = Value; }
  // The pattern and background a MIF BRUSH clause wrote (pattern 0: no
  // clause was read; background clNone: none was written, so the pattern's
  // gaps stay transparent). The foreground is Color.
  [[nodiscard]] int MifPattern() const { return FMifPattern; }
  void SetMifPattern(int Value) { FMifPattern = Value; }
  [[nodiscard]] TColor MifBackColor() const { return FMifBackColor; }
  void SetMifBackColor(TColor Value) { FMifBackColor = Value; }
  friend bool operator==(const TBrush&, const TBrush&) = default;

private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
  const TBitmap* FBitmap = nullptr; // not owned; may be null
  int FMifPattern = 0;
  TColor FMifBackColor = clNone;
};

// The name is held as one shared text: fonts copied from each other share
// it until one of them is given another name, so a million objects copied
// from one layer default keep one name between them.
class TFont {
public:
  [[nodiscard]] const std::string& Name() const { return *FName; }
  void SetName(std::string Value) {
    if (Value != *FName) FName = std::make_shared<const std::string>(std::move(Value));
  }
  // Takes Source's name, sharing its text.
  void SetNameOf(const TFont& Source) { FName = Source.FName; }
  // Size in points.
  [[nodiscard]] int Size() const { return FSize; }
  void SetSize(int Value) { FSize = Value; }
  [[nodiscard]] TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  [[nodiscard]] TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value) { FStyle = Value; }
  // What a MIF SYMBOL clause wrote beyond shape, colour, size and font name:
  // its form, the style bits of a font symbol (1 bold, 16 border, 32 shadow,
  // 256 halo) and its rotation in degrees counter-clockwise.
  [[nodiscard]] TMifSymbolForm MifSymbolForm() const { return FMifSymbolForm; }
  void SetMifSymbolForm(TMifSymbolForm Value) { FMifSymbolForm = Value; }
  [[nodiscard]] int MifSymbolStyle() const { return FMifSymbolStyle; }
  void SetMifSymbolStyle(int Value) { FMifSymbolStyle = Value; }
  [[nodiscard]] double MifRotation() const { return FMifRotation; }
  void SetMifRotation(double Value) { FMifRotation = Value; }
  friend bool operator==(const TFont& A, const TFont& B) {
    return A.FSize == B.FSize && A.FColor == B.FColor && A.FStyle == B.FStyle &&
           A.FMifSymbolForm == B.FMifSymbolForm && A.FMifSymbolStyle == B.FMifSymbolStyle &&
           A.FMifRotation == B.FMifRotation && (A.FName == B.FName || *A.FName == *B.FName);
  }

private:
  [[nodiscard]] static const std::shared_ptr<const std::string>& DefaultName();

  std::shared_ptr<const std::string> FName = DefaultName();
  int FSize = 8;
  TColor FColor = clWindowText;
  TFontStyles FStyle = 0;
  TMifSymbolForm FMifSymbolForm = msfNone;
  int FMifSymbolStyle = 0;
  double FMifRotation = 0;
};

// A map object's pen, brush and font together.
struct TStyles {
  TPen Pen;
  TBrush Brush;
  TFont Font;
  friend bool operator==(const TStyles&, const TStyles&) = default;
};
static_assert(std::is_nothrow_copy_assignable_v<TStyles>, "moving styles into a kept block");

// Styles that many holders keep at once: one reference-counted block that
// nobody changes while it is shared, so a million objects with equal styles
// hold one pointer each. Reading gives the values; Own gives a block of this
// holder's own to write through. A block handed out that way stays with its
// holder for good (references to it may be kept and written through later):
// copying such a holder copies the values into a new block, and assigning
// to it copies the values into that block. A holder without a block reads
// the default styles.
class TSharedStyles {
public:
  TSharedStyles() = default;
  explicit TSharedStyles(const TStyles& Value);
  TSharedStyles(const TSharedStyles& Other);
  TSharedStyles(TSharedStyles&& Other) noexcept : FBlock(std::exchange(Other.FBlock, nullptr)) {}
  TSharedStyles& operator=(const TSharedStyles& Other);
  TSharedStyles& operator=(TSharedStyles&& Other) noexcept;
  ~TSharedStyles() { Release(); }

  [[nodiscard]] const TStyles& Get() const { return FBlock ? FBlock->Value : Defaults(); }
  // The block of this holder alone, made when it is shared (or missing);
  // from now on it is never shared.
  [[nodiscard]] TStyles& Own();
  // Sets one kind of style, keeping the block shared when nothing changes.
  void SetPen(const TPen& Value) { Change(&TStyles::Pen, Value); }
  void SetBrush(const TBrush& Value) { Change(&TStyles::Brush, Value); }
  void SetFont(const TFont& Value) { Change(&TStyles::Font, Value); }
  // Whether both read the same block (both the defaults count too).
  [[nodiscard]] bool SharedWith(const TSharedStyles& Other) const { return FBlock == Other.FBlock; }

private:
  struct TBlock {
    explicit TBlock(const TStyles& Styles) : Value(Styles) {}
    TStyles Value;
    std::atomic<std::int32_t> Refs{1};
    bool Own = false; // handed out for writing: never shared again
  };
  [[nodiscard]] static const TStyles& Defaults();
  [[nodiscard]] bool Alone() const {
    return FBlock && FBlock->Refs.load(std::memory_order_acquire) == 1;
  }
  void Release() noexcept;
  template <class TStyle>
  void Change(TStyle TStyles::*Member, const TStyle& Value) {
    if (Get().*Member == Value) return;
    if (Alone()) {
      FBlock->Value.*Member = Value;
      return;
    }
    TStyles Changed = Get();
    Changed.*Member = Value;
    *this = TSharedStyles(Changed);
  }

  TBlock* FBlock = nullptr; // owned with the other holders; null: the defaults
};

// Hands out one shared block per distinct set of styles, so that a reader
// gives every object with the same clauses the same block. It keeps at most
// Capacity blocks and starts afresh when full.
class TStylePool {
public:
  [[nodiscard]] const TSharedStyles& Share(const TStyles& Value);

private:
  struct THash {
    std::size_t operator()(const TStyles& Value) const noexcept;
  };
  static constexpr std::size_t Capacity = 4096;
  std::unordered_map<TStyles, TSharedStyles, THash> FBlocks;
  const std::pair<const TStyles, TSharedStyles>* FLast = nullptr; // the last one handed out
};
