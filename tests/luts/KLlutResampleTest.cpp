/*
 * Checks two ways of deriving a new lut from another: resampling to a different depth, and
 * reordering for 16-bit codes whose bytes are swapped. The resampled helper builds a one-channel
 * source, resamples it and returns the values as a vector for direct comparison.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "luts/SwapShortLutIdx.h"
#include "support/LogCapture.h"

namespace {

template <typename T>
std::vector<T> resampled(const std::vector<T>& values, int depth, unsigned mode) {
  KLlut<T> source(1, static_cast<int>(values.size()));
  source.setName("source");
  for (size_t i = 0; i < values.size(); ++i) source.setValue(static_cast<unsigned>(i), values[i]);
  // Starts with a depth of 1, so the result's depth must come from the call.
  KLlut<T> target(1, 1);
  ErrorValue result = target.resampleFrom(&source, depth, mode);
  EXPECT_FALSE(result.isError) << result.message;
  EXPECT_EQ(target.getName(), "");
  std::vector<T> out;
  for (unsigned i = 0; i < target.getDepth(); ++i) out.push_back(target.getValue0(i));
  return out;
}

}  // namespace

TEST(KLlutResample, FloorAndLinearModes) {
  // Five samples across two entries fall at 0, 0.25, 0.5, 0.75 and 1. Mode 1 blends neighbours;
  // mode 0 takes the lower entry.
  EXPECT_EQ(resampled<unsigned short>({0, 1000}, 5, 1), (std::vector<unsigned short>{0, 250, 500, 750, 1000}));
  EXPECT_EQ(resampled<unsigned short>({0, 1000}, 5, 0), (std::vector<unsigned short>{0, 0, 0, 0, 1000}));
  EXPECT_EQ(resampled<unsigned char>({0, 1, 2}, 2, 1), (std::vector<unsigned char>{0, 2}));
  // The middle value 10.5 rounds up to 11 for integers instead of being truncated.
  EXPECT_EQ(resampled<unsigned int>({10, 11}, 3, 1), (std::vector<unsigned int>{10, 11, 11}));
  EXPECT_EQ(resampled<float>({10, 11}, 3, 1), (std::vector<float>{10, 10.5f, 11}));
  EXPECT_EQ(resampled<double>({10, 11}, 3, 1), (std::vector<double>{10, 10.5, 11}));
  EXPECT_EQ(resampled<double>({4, 5, 6}, 1, 1), (std::vector<double>{4}));
}

TEST(KLlutResample, DepthZeroInvalidModeAndBadSources) {
  KLlut<float> source(3, 4);
  KLlut<float> target(1, 9);
  // At depth 0 nothing is computed, so even the invalid mode 7 passes.
  EXPECT_FALSE(target.resampleFrom(&source, 0, 7).isError);
  EXPECT_EQ(target.getNumChan(), 3u);
  EXPECT_EQ(target.getDepth(), 0u);
  EXPECT_EQ(target.getChannels(), nullptr);

  source.setValue(1, 2, 5.0f);
  EXPECT_EQ(target.resampleFrom(&source, 6, 2).message, "invalid lut interpolation mode 2");
  // The mode is refused only after the target was resized and zeroed, so its former contents are
  // gone.
  EXPECT_EQ(target.getDepth(), 6u);
  EXPECT_EQ(target.getValue(1, 5), 0.0f);

  // A lut cannot be its own source; a null source, a negative depth and an empty source are
  // refused too.
  EXPECT_TRUE(target.resampleFrom(&target, 3, 0).isError);
  EXPECT_TRUE(target.resampleFrom(nullptr, 3, 0).isError);
  EXPECT_TRUE(target.resampleFrom(&source, -2, 0).isError);
  KLlut<float> empty(3, 0);
  EXPECT_TRUE(target.resampleFrom(&empty, 3, 0).isError);
}

TEST(SwapShortLutIdx, BuildsTheTableForSwappedCodes) {
  TestSupport::LogCapture log;
  EXPECT_EQ(SwapShortLutIdx(nullptr), nullptr);
  EXPECT_TRUE(log.contains("SwapShortLutIdx: input ("));

  KLlut<unsigned int> small(3, 256);
  small.setValue(0, 1, 7);
  // The caller owns the returned lut.
  std::unique_ptr<KLlut<unsigned int>> fromSmall(SwapShortLutIdx(&small));
  ASSERT_NE(fromSmall, nullptr);
  EXPECT_EQ(fromSmall->getDepth(), 65536u);
  // Code 256 is 0x0100, which swaps to 1 and finds the 7. Code 1 swaps to 256, past the source's
  // end, and yields 0.
  EXPECT_EQ(fromSmall->getValue(0, 256), 7u);
  EXPECT_EQ(fromSmall->getValue(0, 1), 0u);

  KLlut<unsigned int> full(3, 65536);
  for (unsigned i = 0; i < 65536; ++i) full.setValues(i, i, i + 1, i + 2);
  std::unique_ptr<KLlut<unsigned int>> swapped(SwapShortLutIdx(&full));
  ASSERT_NE(swapped, nullptr);
  for (unsigned c = 0; c < 3; ++c) EXPECT_EQ(swapped->getValue(c, 0x1234), 0x3412u + c);

  KLlut<unsigned int> two(2, 16);
  EXPECT_EQ(SwapShortLutIdx(&two), nullptr);
}
