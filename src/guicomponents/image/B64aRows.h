#pragma once

#include <cstddef>
#include <cstdint>

class ThreadPool;

namespace GuiComponents {

// 'b64a' pixels (big-endian alpha, red, green, blue words, rows `step` bytes
// apart) into tightly packed host-order red, green and blue samples; alpha
// is dropped. Bands of rows go to the pool when there is one.
void b64aToRgbRows(const uint8_t* source, int width, int height, size_t step, uint16_t* out, ThreadPool* pool);

}  // namespace GuiComponents
