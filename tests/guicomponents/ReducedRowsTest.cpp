/*
 * Checks the box reduction of 16-bit pictures against a slow, direct mean. For each size, factor
 * and plane count it fills a picture, computes the expected result with the reference, then runs
 * the reduction once on a thread pool and once without one. Both runs must match the reference
 * exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "base/ThreadPool.h"
#include "guicomponents/image/ReducedRows.h"

namespace ReducedRowsTests {

namespace {

// The plain mean of each box, alpha opaque.
std::vector<uint16_t> reference(const std::vector<uint16_t>& rows, int width, int height, int planes, int factor) {
  // Rounds up, so a cut box still gives an output pixel: width 7 by factor 2 gives 4 columns, the
  // last averaging a single input column.
  const int outWidth = (width + factor - 1) / factor;
  const int outHeight = (height + factor - 1) / factor;
  std::vector<uint16_t> out(size_t(outWidth) * outHeight * planes);
  for (int oy = 0; oy < outHeight; ++oy) {
    for (int ox = 0; ox < outWidth; ++ox) {
      for (int c = 0; c < planes; ++c) {
        uint64_t sum = 0;
        uint64_t count = 0;
        for (int y = oy * factor; y < std::min(height, (oy + 1) * factor); ++y) {
          for (int x = ox * factor; x < std::min(width, (ox + 1) * factor); ++x) {
            sum += rows[(size_t(y) * width + x) * planes + c];
            ++count;
          }
        }
        // Adding half the count rounds to nearest, halves up: a sum of 6 over 4 pixels gives 8 / 4
        // = 2, a sum of 5 gives 7 / 4 = 1. The count is that of the cut box, not factor squared.
        out[(size_t(oy) * outWidth + ox) * planes + c] = c == 3 ? 0xFFFF : uint16_t((sum + count / 2) / count);
      }
    }
  }
  return out;
}

}  // namespace

// Odd and even sizes, boxes cut at the right and bottom edges, pictures
// smaller than one box, several bands of rows; random codes and, for the
// largest box, all codes at full scale, where a sum is largest.
TEST(ReducedRows, EachPixelIsTheRoundedMeanOfItsBox) {
  struct Case {
    int width, height, factor;
    bool fullScale;
  };
  const Case cases[] = {{8, 6, 2, false},    {7, 5, 2, false},    {7, 5, 3, false},    {1, 1, 2, false},
                        {2, 9, 4, false},    {101, 67, 2, false}, {101, 67, 3, false}, {130, 75, 4, false},
                        {4096, 7, 3, false}, {33, 40, 16, true},  {33, 40, 16, false}};
  ThreadPool pool("reduce", 3);
  std::mt19937 random(7);
  for (const Case& c : cases) {
    for (int planes : {3, 4}) {
      std::vector<uint16_t> rows(size_t(c.width) * c.height * planes);
      for (uint16_t& sample : rows) sample = c.fullScale ? 0xFFFF : uint16_t(random());
      // The reference writes opaque alpha without averaging it, so the input alpha has to be
      // opaque too.
      if (planes == 4)
        for (size_t p = 3; p < rows.size(); p += 4) rows[p] = 0xFFFF;
      const std::vector<uint16_t> expected = reference(rows, c.width, c.height, planes, c.factor);
      ASSERT_EQ(expected.size(), size_t(GuiComponents::reducedSize(c.width, c.factor)) *
                                     GuiComponents::reducedSize(c.height, c.factor) * planes);
      for (ThreadPool* runner : {&pool, static_cast<ThreadPool*>(nullptr)}) {
        // One extra element holds a marker that must survive the call; it is removed before the
        // comparison.
        std::vector<uint16_t> out(expected.size() + 1, 0xABCD);
        GuiComponents::reduceRows(rows.data(), c.width, c.height, planes, c.factor, out.data(), runner);
        EXPECT_EQ(out.back(), 0xABCD) << "written past the reduced rows";
        out.pop_back();
        EXPECT_EQ(out, expected) << c.width << "x" << c.height << " by " << c.factor << ", " << planes << " planes"
                                 << (runner ? " on the pool" : "");
      }
    }
  }
}

}  // namespace ReducedRowsTests
