/*
 * Turns arrays and SSE2 registers into hexadecimal text; the register functions store their lanes
 * to an array and share the array path, which ends in joined.
 */
#include "tobel/kernels/SseTrace.h"

#include <algorithm>
#include <cstdio>

namespace SseTrace {

namespace {

std::string separator(int blanks) { return std::string(static_cast<size_t>(std::clamp(blanks, 0, 100)), ' '); }

// The format must suit T, as snprintf cannot check it; eight digits and the terminator fit in
// text.
template <class T>
std::string joined(const T* values, size_t count, int blanks, const char* format) {
  const std::string gap = separator(blanks);
  std::string out;
  char text[16];
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) out += gap;
    std::snprintf(text, sizeof text, format, values[i]);
    out += text;
  }
  return out;
}

}  // namespace

std::string array16(const uint16_t* values, size_t count, int blanks) {
  return joined(values, count, blanks, "%4.4hx");
}

std::string array32(const uint32_t* values, size_t count, int blanks) {
  return joined(values, count, blanks, "%8.8x");
}

#ifdef __SSE2__
std::string lanes16(__m128i v, int blanks) {
  // _mm_store_si128 requires a 16-byte aligned target.
  alignas(16) uint16_t lanes[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
  return array16(lanes, 8, blanks);
}

std::string lanes32(__m128i v, int blanks) {
  alignas(16) uint32_t lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
  return array32(lanes, 4, blanks);
}
#endif

}  // namespace SseTrace
