#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Gui {

// Decodes a PNG held in memory into 8-bit RGB or RGBA rows, apart from any
// OpenGL so that it can be checked and fuzzed alone. 16-bit samples are
// stripped to 8 bits, palettes and transparency chunks expanded; grey images
// are refused. Throws ErrorValue.
class PngDecoder {
 public:
  // Sides above maxSide are refused before any pixel memory is allocated.
  explicit PngDecoder(uint32_t maxSide) : mMaxSide(maxSide) {}

  // Rows are stored bottom-up unless keepRowOrder is set.
  void decode(const unsigned char* bytes, size_t count, bool keepRowOrder);

  uint32_t width() const { return mWidth; }
  uint32_t height() const { return mHeight; }
  // 3 for RGB, 4 for RGBA.
  int colorPlanes() const { return mColorPlanes; }
  const std::vector<unsigned char>& pixels() const { return mPixels; }

 private:
  uint32_t mMaxSide;
  uint32_t mWidth = 0;
  uint32_t mHeight = 0;
  int mColorPlanes = 0;
  std::vector<unsigned char> mPixels;
};

}  // namespace Gui
