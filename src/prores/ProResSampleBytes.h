#pragma once

// The encoder's source samples in their byte orders, and single-precision
// values rounded in the processor's current mode and saturated to 16 bits.

#include <emmintrin.h>

#include <cstdint>

#include "prores/ProResByteOrder.h"

// As the vector conversion and pack do it: a value that is not a number gives the lowest.
inline int32_t proResRoundSat16(float v) {
  if (!(v >= -32768.0f)) return -32768;
  if (v >= 32767.0f) return 32767;
  return _mm_cvtss_si32(_mm_set_ss(v));
}
