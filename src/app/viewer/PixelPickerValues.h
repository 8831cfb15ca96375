#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace LMR {

// What the pixel picker shows of the 16-bit codes under the mouse: one
// pixel for the type "1x1" (compared exactly), else the truncated mean of
// the 5x5 block around it, with the block held inside the image.
class PixelPickerValues {
 public:
  using PixelReader = std::function<std::array<int32_t, 4>(int x, int y)>;

  // Red, green and blue; the pixel under the mouse is read first.
  static std::array<int, 3> read(const std::string& type, int x, int y, int width, int height,
                                 const PixelReader& pixel);
  static bool isSinglePixel(const std::string& type) { return type == "1x1"; }
  // The 10-bit code of a 16-bit value: "1023" for 65535.
  static std::string tenBitText(int value);
  // The share of 2^16, one decimal: "100.0 %" for 65535, "50.0 %" for 32768.
  static std::string percentText(int value);
};

}  // namespace LMR
