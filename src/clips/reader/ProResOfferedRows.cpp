#include "clips/reader/ProResOfferedRows.h"

#include "prores/ProResDecoder.h"

namespace Clips {

namespace {

constexpr uint32_t kRgbRowBytesPerPixel = 6;

}  // namespace

bool decodeIntoOfferedRows(ClipImage& image, uint32_t width, uint32_t height,
                           const std::function<void(const ProResPixelBuffer& rows)>& decode) {
  const uint64_t rowBytes = uint64_t(width) * kRgbRowBytesPerPixel;
  if (!image.rgbRows || uint64_t(proResBytesPerRow(int32_t(width), kProResRgb48, 0)) != rowBytes) return false;
  uint16_t* rows = image.rgbRows(width, height);
  if (!rows) return false;
  decode({rows, int32_t(rowBytes), kProResRgb48, int32_t(width), int32_t(height)});
  image.layout = ClipImage::Layout::kInRgbRows;
  image.width = width;
  image.height = height;
  return true;
}

}  // namespace Clips
