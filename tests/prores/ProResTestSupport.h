#pragma once

// Decoding helpers shared by the ProRes tests.

#include <cstdint>
#include <vector>

#include "prores/ProResDecoder.h"

namespace ProResTest {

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

}  // namespace ProResTest
