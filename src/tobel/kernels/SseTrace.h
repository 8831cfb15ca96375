#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Debug texts of the kernels' registers and arrays: lanes or values in
// hexadecimal ("%4.4hx" for 16-bit, "%8.8x" for 32-bit), joined by a run of
// blanks (negative widths give none, more than 100 give 100). No line end.
namespace SseTrace {

std::string array16(const uint16_t* values, size_t count, int blanks);
std::string array32(const uint32_t* values, size_t count, int blanks);

#ifdef __SSE2__
// Lanes in memory order: eight unsigned 16-bit or four unsigned 32-bit.
std::string lanes16(__m128i v, int blanks);
std::string lanes32(__m128i v, int blanks);
#endif

}  // namespace SseTrace
