#include "Graphics.h"

TColor ColorToRGB(TColor Color) {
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
