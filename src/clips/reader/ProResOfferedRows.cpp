/*
 * Decodes a ProRes frame straight into rows supplied by the image's owner, or returns false before
 * decoding so the caller can use its own buffer.
 */
#include "clips/reader/ProResOfferedRows.h"

#include "prores/ProResDecoder.h"

namespace Clips {

bool decodeIntoOfferedRows(ClipImage& image, uint32_t width, uint32_t height,
                           const std::function<void(const ProResPixelBuffer& rows)>& decode) {
  const bool rgba = bool(image.rgbaRows);
  if (!rgba && !image.rgbRows) return false;
  const uint32_t format = rgba ? kProResRgba64 : kProResRgb48;
  const uint64_t rowBytes = uint64_t(width) * (rgba ? 8 : 6);
  // At width 1000, packed RGBA rows take 8000 bytes, but whole 16-pixel macroblocks need 8064, so
  // such widths are refused before the owner is asked for rows.
  if (uint64_t(proResBytesPerRow(int32_t(width), format, 0)) != rowBytes) return false;
  uint16_t* rows = rgba ? image.rgbaRows(width, height) : image.rgbRows(width, height);
  if (!rows) return false;
  decode({rows, int32_t(rowBytes), format, int32_t(width), int32_t(height)});
  image.layout = rgba ? ClipImage::Layout::kInRgbaRows : ClipImage::Layout::kInRgbRows;
  image.width = width;
  image.height = height;
  return true;
}

}  // namespace Clips
