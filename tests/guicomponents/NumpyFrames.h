#pragma once

#include <cstdint>
#include <string>
#include <vector>

// 'b64a' frames made by numpy with random samples (alpha too), and numpy's
// RGB48 of the same frame in host byte order.
struct NumpyFrame {
  std::vector<uint8_t> b64a;
  std::vector<uint16_t> rgb48;
};

NumpyFrame numpyB64aFrame(int width, int height, int seed);
