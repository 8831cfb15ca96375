#pragma once

// The codec's one set of fixed byte-order loads and stores: bitstream fields
// are big-endian, pixel formats either. The codec links nothing of ours, so it
// keeps its own; each is one load or store after optimisation, and the
// decoder's and encoder's inner loops rely on that.

#include <cstdint>
#include <cstring>

inline uint32_t proResLittle16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
inline uint32_t proResBig16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | uint32_t(p[1]); }
inline uint32_t proResBig32(const uint8_t* p) { return (proResBig16(p) << 16) | proResBig16(p + 2); }
inline uint32_t proResLittle32(const uint8_t* p) { return (proResLittle16(p + 2) << 16) | proResLittle16(p); }
inline uint64_t proResBig64(const uint8_t* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  return __builtin_bswap64(word);
}

inline void proResPutBig16(uint8_t* out, uint32_t value) {
  out[0] = uint8_t(value >> 8);
  out[1] = uint8_t(value);
}
inline void proResPutBig32(uint8_t* out, uint32_t value) {
  proResPutBig16(out, value >> 16);
  proResPutBig16(out + 2, value);
}
inline void proResPutBig64(uint8_t* out, uint64_t value) {
  value = __builtin_bswap64(value);
  std::memcpy(out, &value, 8);
}
inline void proResPutLittle16(uint8_t* out, uint32_t value) {
  out[0] = uint8_t(value);
  out[1] = uint8_t(value >> 8);
}
inline void proResPutLittle32(uint8_t* out, uint32_t value) {
  proResPutLittle16(out, value);
  proResPutLittle16(out + 2, value >> 16);
}
