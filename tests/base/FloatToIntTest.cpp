/*
 * Checks the conversion of doubles to 32 and 64 bit integers, where NaN and values out of range
 * give the type's minimum.
 */
#include "base/FloatToInt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(FloatToInt, TruncatesInRangeAndGivesTheMinimumOutside) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double v;
    int32_t i32;
    int64_t i64;
  };
  // The range applies after the fraction is dropped: 2147483647.5 still gives INT32_MAX, while
  // 2147483648.0 is one too many for 32 bits but fits 64.
  const Case cases[] = {
      {-2.9, -2, -2},
      {2.9, 2, 2},
      {2147483647.5, INT32_MAX, 2147483647},
      {-2147483648.5, INT32_MIN, -2147483648LL},
      {2147483648.0, INT32_MIN, 2147483648LL},
      {1e300, INT32_MIN, INT64_MIN},
      {-1e300, INT32_MIN, INT64_MIN},
      {nan, INT32_MIN, INT64_MIN},
      {inf, INT32_MIN, INT64_MIN},
      {-inf, INT32_MIN, INT64_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Kova::truncateToInt32(c.v), c.i32) << c.v;
    EXPECT_EQ(Kova::truncateToInt64(c.v), c.i64) << c.v;
  }
}

}  // namespace
