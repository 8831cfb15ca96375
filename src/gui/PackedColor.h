#pragma once

#include <cstdint>

namespace Gui {

// The bytes of a packed 0xRRGGBBAA colour.
constexpr int redOf(uint32_t color) { return static_cast<int>(color >> 24 & 0xFF); }
constexpr int greenOf(uint32_t color) { return static_cast<int>(color >> 16 & 0xFF); }
constexpr int blueOf(uint32_t color) { return static_cast<int>(color >> 8 & 0xFF); }
constexpr int alphaOf(uint32_t color) { return static_cast<int>(color & 0xFF); }

}  // namespace Gui
