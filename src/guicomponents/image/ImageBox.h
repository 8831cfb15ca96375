#pragma once

#include <cstdint>

namespace GuiComponents {

// What a copy into a box says when the source does not fit the box.
inline constexpr const char* kBoxMismatch = "Output image does not match box setting";

// Where a copied source lands in a larger output: the output's size, the
// source's top-left corner in it and the size the source must have. Active
// when both output dimensions are non-zero.
struct ImageBox {
  int32_t outWidth = 0;
  int32_t outHeight = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;

  bool isActive() const { return outWidth != 0 && outHeight != 0; }
  // The source's rectangle lies inside the output.
  bool fitsOutput() const {
    return x >= 0 && y >= 0 && width > 0 && height > 0 && outWidth > 0 && outHeight > 0 &&
           static_cast<int64_t>(x) + width <= outWidth && static_cast<int64_t>(y) + height <= outHeight;
  }
  bool operator==(const ImageBox&) const = default;
};

}  // namespace GuiComponents
