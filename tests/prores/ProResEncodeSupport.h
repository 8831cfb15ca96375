#pragma once

// Encoding helpers shared by the ProRes encoder tests and benchmarks.

#include <cstdint>
#include <string>
#include <vector>

#include "prores/ProResEncoder.h"

namespace ProResTest {

// A source picture in one of the encoder's formats.
struct Picture {
  uint32_t format = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t rowBytes = 0;
  std::vector<uint8_t> bytes;
};

struct Encoded {
  int32_t status = 0;
  int32_t frameSize = -1;
  uint8_t opaque = 7;
  std::vector<uint8_t> frame;
};

// Profile 1 at quantiser 4, progressive 4:2:2 without alpha, BT.709.
ProResEncodeParams encodeParams(int32_t chromaFormat = 2, int32_t profile = 1, int32_t quantIndex = 4);

// Encodes with a fresh encoder into a buffer of capacity bytes (by default
// enough for any frame); frame holds the frameSize bytes written.
Encoded encodePicture(const Picture& picture, const ProResEncodeParams& params, int32_t threads = 2,
                      uint8_t filterChroma = 0, int32_t capacity = 0, const float* lookupTable = nullptr);

// Peak signal-to-noise ratio of two sample sets of the given peak, in dB.
double psnr(const std::vector<double>& a, const std::vector<double>& b, double peak);

}  // namespace ProResTest
