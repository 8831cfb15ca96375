#pragma once

// Decoding helpers shared by the ProRes tests.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "prores/ProResDecoder.h"
#include "prores/ProResPixelFormat.h"

namespace ProResTest {

// The pixel formats by their names (kV216, kB64a, ...), as the library knows them.
using namespace ProResFormat;

struct Decoded {
  int32_t status = 0;
  int32_t rowBytes = 0;
  std::vector<uint8_t> bytes;
};

// Decodes into a fresh buffer of proResBytesPerRow row bytes (or rowBytes
// when given) and height rows, filled with 0xA5 first.
Decoded decodeFrame(const std::vector<uint8_t>& frame, uint32_t format, int32_t width, int32_t height,
                    int32_t downscale = 0, bool discardAlpha = false, int32_t threads = 2, int32_t rowBytes = 0);

inline uint32_t little16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
inline uint32_t big16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | uint32_t(p[1]); }

// True while no byte of the output differs from decodeFrame's fill: nothing written.
inline bool untouched(const Decoded& d) {
  return std::all_of(d.bytes.begin(), d.bytes.end(), [](uint8_t b) { return b == 0xA5; });
}

// The single-precision float stored at p, and the bits of a float.
inline float floatAt(const uint8_t* p) {
  float value;
  std::memcpy(&value, p, 4);
  return value;
}
inline uint32_t bitsOf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

}  // namespace ProResTest
