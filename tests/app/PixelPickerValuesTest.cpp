#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/viewer/PixelPickerValues.h"

namespace PixelPickerValuesTests {

using LMR::PixelPickerValues;

TEST(PixelPickerValues, TenBitCodesAndPercentOfTwoToTheSixteen) {
  const struct {
    int value;
    const char* tenBit;
    const char* percent;
  } cases[] = {
      {65535, "1023", "100.0 %"}, {32768, "512", "50.0 %"}, {64, "1", "0.1 %"},
      {63, "0", "0.1 %"},         {0, "0", "0.0 %"},        {1, "0", "0.0 %"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PixelPickerValues::tenBitText(c.value), c.tenBit) << c.value;
    EXPECT_EQ(PixelPickerValues::percentText(c.value), c.percent) << c.value;
  }
}

namespace {

// An image whose pixel (x, y) holds x + 10 y in red, 1 in green and 2 in
// blue; every read is recorded.
struct Probe {
  int width;
  int height;
  std::vector<std::array<int, 2>> reads;

  PixelPickerValues::PixelReader reader() {
    return [this](int x, int y) {
      reads.push_back({x, y});
      return std::array<int32_t, 4>{x + 10 * y, 1, 2, 65535};
    };
  }
  bool readsInside() const {
    for (const auto& at : reads)
      if (at[0] < 0 || at[1] < 0 || at[0] >= width || at[1] >= height) return false;
    return true;
  }
};

}  // namespace

// Only the exact text "1x1" reads one pixel; everything else, the empty
// type included, averages 5x5 with the fraction dropped.
TEST(PixelPickerValues, OnlyTheExactTypeReadsOnePixel) {
  const struct {
    std::string type;
    size_t reads;
  } cases[] = {{"1x1", 1}, {"", 26}, {"5x5", 26}, {"1x1 ", 26}, {"1X1", 26}};
  for (const auto& c : cases) {
    Probe probe{100, 100, {}};
    const std::array<int, 3> values = PixelPickerValues::read(c.type, 50, 40, 100, 100, probe.reader());
    EXPECT_EQ(probe.reads.size(), c.reads) << "'" << c.type << "'";
    EXPECT_EQ(probe.reads.front(), (std::array<int, 2>{50, 40})) << "the pixel under the mouse comes first";
    EXPECT_EQ(values[0], 450) << "'" << c.type << "'";
    EXPECT_EQ(values[2], 2);
  }
}

TEST(PixelPickerValues, BlockMeanIsTruncated) {
  // Green: 24 zeros and one 49 make 49 / 25 = 1.96, shown as 1.
  const std::array<int, 3> values =
      PixelPickerValues::read("5x5", 10, 10, 64, 64, [](int x, int y) {
        return std::array<int32_t, 4>{0, x == 12 && y == 12 ? 49 : 0, 24, 0};
      });
  EXPECT_EQ(values[1], 1);
  EXPECT_EQ(values[2], 24);
}

// At the corners of a small image the block stays inside it: the rows and
// columns beyond the edge repeat the last ones.
TEST(PixelPickerValues, BlockStaysInsideTheImageAtEdges) {
  const struct {
    int x, y, red;
  } cases[] = {
      // x: 0,0,0,1,2 -> mean 0.6; y likewise -> 10 * 0.6: (3 + 30) / 5 = 6.6 -> 6
      {0, 0, 6},
      // x: 2,3,4,4,4 -> 3.4; y: 2,3,4,4,4 -> 34; 37.4 -> 37
      {4, 4, 37},
  };
  for (const auto& c : cases) {
    Probe probe{5, 5, {}};
    const std::array<int, 3> values = PixelPickerValues::read("5x5", c.x, c.y, 5, 5, probe.reader());
    EXPECT_TRUE(probe.readsInside()) << c.x << "," << c.y;
    EXPECT_EQ(values[0], c.red) << c.x << "," << c.y;
  }
}

}  // namespace PixelPickerValuesTests
