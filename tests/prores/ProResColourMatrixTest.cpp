// Which Y'CbCr matrix an RGB decode uses: the frame header's own label, then
// the container's label, then the picture-size rule.

#include <gtest/gtest.h>

#include "ProResFixtures.h"
#include "ProResTestSupport.h"
#include "prores/ProResDecoder.h"

using namespace ProResTest;

namespace {

// The matrix coefficients byte of a frame with the 8-byte frame prefix.
constexpr size_t kMatrixByte = 24;

std::vector<uint8_t> decodeRgb(const Fixture& f, int headerMatrix, int containerMatrix) {
  std::vector<uint8_t> frame = f.frame;
  frame[kMatrixByte] = uint8_t(headerMatrix);
  const int32_t rowBytes = proResBytesPerRow(f.width, kB64a, 0);
  std::vector<uint8_t> pixels(size_t(rowBytes) * size_t(f.height));
  ProResPixelBuffer buffer{pixels.data(), rowBytes, kB64a, f.width, f.height};
  ProResDecoderHandle decoder = proResOpenDecoder(2, nullptr);
  proResSetContainerMatrix(decoder, containerMatrix);
  EXPECT_GT(proResDecodeFrame(decoder, frame.data(), int32_t(frame.size()), &buffer, 0, 0), 0);
  proResCloseDecoder(decoder);
  return pixels;
}

TEST(ProResColourMatrix, HeaderThenContainerThenSize) {
  FixtureRecipe tall;
  tall.name = "matrix_tall";
  tall.width = 16;
  tall.height = 720;
  FixtureRecipe small;
  small.name = "matrix_small";
  const Fixture& tallFrame = fixture(tall);
  const Fixture& smallFrame = fixture(small);
  ASSERT_GT(tallFrame.frame.size(), kMatrixByte);
  ASSERT_GT(smallFrame.frame.size(), kMatrixByte);
  struct Case {
    const Fixture* frame;
    int header;
    int container;
    int decodesAs;  // the header code alone that gives the same pixels
  } cases[] = {
      {&tallFrame, 5, 0, 6},   // BT.470BG is BT.601, whatever the height
      {&tallFrame, 2, 0, 1},   // unspecified: 720 lines and more take BT.709
      {&smallFrame, 2, 0, 6},  // unspecified below 720 lines: BT.601
      {&tallFrame, 2, 6, 6},   // the container's label fills in for the frame's
      {&tallFrame, 2, 5, 6},
      {&smallFrame, 2, 1, 1},
      {&smallFrame, 0, 9, 9},
      {&tallFrame, 5, 1, 6},   // the frame's own label wins over the container's
      {&smallFrame, 1, 6, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decodeRgb(*c.frame, c.header, c.container), decodeRgb(*c.frame, c.decodesAs, 0))
        << c.frame->height << " lines, header " << c.header << ", container " << c.container;
  }
  // The table means something only when the matrices give different pixels.
  EXPECT_NE(decodeRgb(tallFrame, 1, 0), decodeRgb(tallFrame, 6, 0));
  EXPECT_NE(decodeRgb(smallFrame, 9, 0), decodeRgb(smallFrame, 6, 0));
}

}  // namespace
