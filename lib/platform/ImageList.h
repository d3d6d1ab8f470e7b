#pragma once
// A list of pictures of one size (tool button icons, sprite glyphs). Each
// picture is held at the list's size; a bitmap taken out of the list keeps
// its own transparency settings, so one in automatic mode takes its
// transparent colour from the picture's bottom-left pixel.

#include <memory>
#include <vector>

class TBitmap;

class TImageList {
public:
  // Pictures of Width x Height pixels (negative sizes count as zero).
  explicit TImageList(int Width = 16, int Height = 16);
  ~TImageList();
  TImageList(const TImageList&) = delete;
  TImageList& operator=(const TImageList&) = delete;

  [[nodiscard]] int Width() const { return FWidth; }
  [[nodiscard]] int Height() const { return FHeight; }
  [[nodiscard]] int Count() const { return static_cast<int>(FImages.size()); }

  // Adds the top-left Width x Height pixels of Image (white where Image is
  // smaller) and answers the new picture's index.
  int Add(const TBitmap& Image);
  // Gives Image the list's size and a copy of picture Index. Raises
  // EListError for an index outside the list, leaving Image unchanged.
  void GetBitmap(int Index, TBitmap& Image) const;
  void Clear() { FImages.clear(); }

private:
  int FWidth;
  int FHeight;
  std::vector<std::unique_ptr<TBitmap>> FImages;
};
