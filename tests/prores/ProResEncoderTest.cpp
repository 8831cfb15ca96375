// The ProRes encoder: frames of our own pictures, read back by our decoder.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ProResEncodeSupport.h"
#include "ProResTestSupport.h"

using namespace ProResTest;

namespace {

// A 'y416' picture: smooth gradients with a little texture, alpha a ramp.
Picture y416Picture(int32_t width, int32_t height) {
  Picture p{proResFourCC("y416"), width, height, width * 8, {}};
  p.bytes.resize(size_t(p.rowBytes) * size_t(height));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* px = p.bytes.data() + size_t(y) * size_t(p.rowBytes) + size_t(8 * x);
      const uint16_t v[4] = {uint16_t(x * 65535 / std::max(1, width - 1)),
                             uint16_t(4096 + (x * 131 + y * 97) % 56064),
                             uint16_t(32768 + 20000 * std::sin(x * 0.1)),
                             uint16_t(32768 + 20000 * std::cos(y * 0.13))};
      std::memcpy(px, v, 8);
    }
  return p;
}

}  // namespace

TEST(ProResEncoder, Y416RoundTrip) {
  const Picture picture = y416Picture(64, 48);
  for (int chroma : {2, 3}) {
    const Encoded e = encodePicture(picture, encodeParams(chroma, 1, 2));
    ASSERT_EQ(e.status, 0);
    const Decoded d = decodeFrame(e.frame, proResFourCC("y416"), 64, 48);
    ASSERT_EQ(d.status, int32_t(e.frame.size()));
    std::vector<double> a, b;
    for (int32_t y = 0; y < 48; ++y)
      for (int32_t x = 0; x < 64; ++x) {
        a.push_back(little16(picture.bytes.data() + y * picture.rowBytes + 8 * x + 2));
        b.push_back(little16(d.bytes.data() + y * d.rowBytes + 8 * x + 2));
      }
    std::printf("chroma %d size %zu psnr %.2f\n", chroma, e.frame.size(), psnr(a, b, 65535));
    EXPECT_GT(psnr(a, b, 65535), 40);
  }
}
