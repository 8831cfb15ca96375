#include "app/viewer/PixelPickerValues.h"

#include <algorithm>
#include <charconv>

namespace LMR {

std::array<int, 3> PixelPickerValues::read(const std::string& type, int x, int y, int width, int height,
                                           const PixelReader& pixel) {
  const std::array<int32_t, 4> centre = pixel(x, y);
  if (isSinglePixel(type)) return {centre[0], centre[1], centre[2]};
  // Near an edge the block would reach past the image; its rows and columns
  // are held at the last ones inside.
  std::array<int, 3> sum{0, 0, 0};
  for (int j = -2; j <= 2; ++j) {
    for (int i = -2; i <= 2; ++i) {
      const std::array<int32_t, 4> value =
          pixel(std::clamp(x + i, 0, std::max(width - 1, 0)), std::clamp(y + j, 0, std::max(height - 1, 0)));
      for (int c = 0; c < 3; ++c) sum[c] += value[c];
    }
  }
  return {sum[0] / 25, sum[1] / 25, sum[2] / 25};
}

std::string PixelPickerValues::tenBitText(int value) { return std::to_string(value >> 6); }

std::string PixelPickerValues::percentText(int value) {
  // In single precision, as a share of 2^16 rather than of the largest code.
  const float percent = static_cast<float>(value) / 65536.0f * 100.0f;
  char text[32];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, percent, std::chars_format::fixed, 1);
  return std::string(text, written.ptr) + " %";
}

}  // namespace LMR
