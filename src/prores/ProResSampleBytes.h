#pragma once

// Byte orders of the encoder's source samples and bitstream fields, and
// single-precision values rounded in the processor's current mode and
// saturated to 16 bits.

#include <emmintrin.h>

#include <cstdint>

inline uint32_t proResLittle16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
inline uint32_t proResBig16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | uint32_t(p[1]); }
inline uint32_t proResBig32(const uint8_t* p) { return (proResBig16(p) << 16) | proResBig16(p + 2); }
inline uint32_t proResLittle32(const uint8_t* p) { return (proResLittle16(p + 2) << 16) | proResLittle16(p); }
inline void proResPutBig16(uint8_t* out, uint32_t value) {
  out[0] = uint8_t(value >> 8);
  out[1] = uint8_t(value);
}
inline void proResPutBig32(uint8_t* out, uint32_t value) {
  proResPutBig16(out, value >> 16);
  proResPutBig16(out + 2, value);
}

// As the vector conversion and pack do it: a value that is not a number gives the lowest.
inline int32_t proResRoundSat16(float v) {
  if (!(v >= -32768.0f)) return -32768;
  if (v >= 32767.0f) return 32767;
  return _mm_cvtss_si32(_mm_set_ss(v));
}
