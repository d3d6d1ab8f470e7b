/*
 * Resolves colours to plain RGB and does the reference counting behind TSharedStyles. A block is
 * shared between holders until Own hands it out for writing, after which copies and assignments
 * move values, not the block. TStylePool gives equal style sets one block, through a hash over
 * every field that equality compares.
 */
#include "Graphics.h"

TColor ColorToRGB(TColor Color) {
  // Non-negative values keep their low three bytes: 0x01FF0000 gives 0xFF0000. Negative values are
  // system colours, and unknown ones give black.
  if (Color >= 0) return Color & 0xFFFFFF;
  switch (Color) {
  case clWindow:
    return clWhite;
  case clWindowText:
    return clBlack;
  case clBtnFace:
    return 0xF0F0F0;
  case clHighlight:
    return 0xD77800;
  case clHighlightText:
    return clWhite;
  default:
    return clBlack;
  }
}

// Made once and never changed: every font starts with it.
const std::shared_ptr<const std::string>& TFont::DefaultName() {
  static const std::shared_ptr<const std::string> Name =
      std::make_shared<const std::string>("DejaVu Sans");
  return Name;
}

TSharedStyles::TSharedStyles(const TStyles& Value) : FBlock(new TBlock(Value)) {}

// A block kept for writing goes on with its holder; the copy gets its own.
TSharedStyles::TSharedStyles(const TSharedStyles& Other) : FBlock(Other.FBlock) {
  // A null block stands for the defaults; the copy reads them too.
  if (!FBlock) return;
  if (FBlock->Own)
    FBlock = new TBlock(FBlock->Value);
  else
    FBlock->Refs.fetch_add(1, std::memory_order_relaxed);
}

// A block kept for writing stays with its holder, so references taken to it
// go on reaching this holder's styles: the values are copied in.
TSharedStyles& TSharedStyles::operator=(const TSharedStyles& Other) {
  if (Other.FBlock == FBlock) return *this;
  if (FBlock && FBlock->Own)
    FBlock->Value = Other.Get();
  else
    *this = TSharedStyles(Other);
  return *this;
}

TSharedStyles& TSharedStyles::operator=(TSharedStyles&& Other) noexcept {
  if (&Other == this) return *this;
  if (FBlock && FBlock->Own) {
    FBlock->Value = Other.Get();
  } else {
    Release();
    // Other is left without a block and reads the defaults.
    FBlock = std::exchange(Other.FBlock, nullptr);
  }
  return *this;
}

void TSharedStyles::Release() noexcept {
  // Whichever holder drops the last reference deletes the block; acq_rel orders the other holders'
  // earlier use before the delete.
  if (FBlock && FBlock->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete FBlock;
  FBlock = nullptr;
}

TStyles& TSharedStyles::Own() {
  if (!FBlock || !FBlock->Own) {
    // A missing block counts as not alone, so it gets a fresh block from the defaults; a block
    // referenced only here is reused in place.
    if (!Alone()) *this = TSharedStyles(Get());
    FBlock->Own = true;
  }
  return FBlock->Value;
}

const TStyles& TSharedStyles::Defaults() {
  static const TStyles Styles;
  return Styles;
}

// Consecutive objects mostly have the styles of the one before.
const TSharedStyles& TStylePool::Share(const TStyles& Value) {
  if (FLast && FLast->first == Value) return FLast->second;
  auto Found = FBlocks.find(Value);
  if (Found == FBlocks.end()) {
    // Clearing ends every reference handed out earlier; inserts alone leave them valid, since map
    // nodes do not move.
    if (FBlocks.size() >= Capacity) FBlocks.clear();
    Found = FBlocks.emplace(Value, TSharedStyles(Value)).first;
  }
  FLast = &*Found;
  return Found->second;
}

namespace {
void Mix(std::size_t& Hash, std::size_t Value) {
  Hash ^= Value + 0x9E3779B97F4A7C15ULL + (Hash << 6) + (Hash >> 2);
}
} // namespace

std::size_t TStylePool::THash::operator()(const TStyles& Value) const noexcept {
  const TPen& Pen = Value.Pen;
  const TBrush& Brush = Value.Brush;
  const TFont& Font = Value.Font;
  // The name is hashed by its text and the bitmap by its address, matching operator==, so equal
  // styles hash equal; Mix folds each value in, in order.
  std::size_t Hash = std::hash<std::string>()(Font.Name());
  for (const std::int64_t Part :
       {std::int64_t{Pen.Color()}, std::int64_t{Pen.Width()}, std::int64_t{Pen.Style()},
        std::int64_t{Pen.Mode()}, std::int64_t{Pen.MifWidth()}, std::int64_t{Pen.MifPattern()},
        std::int64_t{Brush.Color()}, std::int64_t{Brush.Style()}, std::int64_t{Brush.MifPattern()},
        std::int64_t{Brush.MifBackColor()}, std::int64_t{Font.Size()}, std::int64_t{Font.Color()},
        std::int64_t{Font.Style()}, std::int64_t{Font.MifSymbolForm()},
        std::int64_t{Font.MifSymbolStyle()}})
    Mix(Hash, static_cast<std::size_t>(Part));
  Mix(Hash, std::hash<const TBitmap*>()(Brush.Bitmap()));
  Mix(Hash, std::hash<double>()(Font.MifRotation()));
  return Hash;
}
