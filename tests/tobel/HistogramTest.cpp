/*
 * Checks the histogram functions in two ways: against results an external NumPy script computes
 * from random images, and against small images whose counts can be worked out by hand. For the
 * comparison the images go to a temporary folder as raw files, the script runs on them, and its
 * result files are read back. The hand-made cases fix what happens at the edges: values beyond the
 * last bin, negative values, empty histograms, unreachable quantiles and masked pixels. Counts
 * feed the quantile functions, while the joint histogram reports out-of-range pixels only through
 * the log, which is therefore captured.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "MatrixFixtures.h"
#include "base/ErrorValue.h"
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"
#include "support/ThrownMessage.h"
#include "tobel/matrixhistogram.h"
#include "tobel/vec.h"

using Fixtures::elements;
using Fixtures::makeMatrix;
using Fixtures::readRaw;
using Fixtures::writeRaw;
using TestSupport::thrownMessage;
using Tobel::matrix;
using Tobel::vec;

namespace {

template <class T>
vec<T> make(std::vector<T> values) {
  vec<T> v;
  v = values;
  return v;
}

}  // namespace

TEST(Histogram, OneAndTwoDimensionsAndQuantilesAgreeWithNumpy) {
  std::mt19937 random(11);
  const int32_t lines = 41, columns = 57;
  std::vector<unsigned short> first(lines * columns), second(first.size());
  std::vector<unsigned char> mask(first.size());
  // Values in the first image reach 299 and in the second 1199, both past the 255 at which the
  // joint histogram ends, so the out-of-range count is put to use. About a quarter of the mask is
  // 0.
  for (size_t i = 0; i < first.size(); ++i) {
    first[i] = static_cast<unsigned short>(random() % 300);
    second[i] = static_cast<unsigned short>(random() % 1200);
    mask[i] = static_cast<unsigned char>(random() % 4 != 0);
  }
  const TestSupport::TemporaryFolder folder("lumora-tobel-histogram");
  writeRaw(folder.file("first.u16"), first);
  writeRaw(folder.file("second.u16"), second);
  writeRaw(folder.file("mask.u8"), mask);
  ASSERT_TRUE(Fixtures::runOracle("histogram", folder.path()));

  const matrix<unsigned short> a = makeMatrix<unsigned short>(lines, columns, first);
  const matrix<unsigned short> b = makeMatrix<unsigned short>(lines, columns, second);
  // With a bin width of 4, 100 bins cover values up to 399; larger ones are gathered in the last
  // bin. The mean still has to come from the true pixel values.
  vec<int> counts(100);
  double mean = 0;
  Tobel::mathistAverage(b, counts, 4, mean);
  const std::vector<int> expected = readRaw<int>(folder.file("hist_w4.expected"));
  EXPECT_EQ(counts.toStdVector(), expected);
  EXPECT_NEAR(mean, readRaw<double>(folder.file("mean.expected"))[0], 1e-9);
  vec<unsigned short> plain(300);
  Tobel::mathist(a, plain);
  const std::vector<unsigned short> expectedPlain = readRaw<unsigned short>(folder.file("hist_plain.expected"));
  EXPECT_EQ(plain.toStdVector(), expectedPlain);

  // Results are stored in pairs: the low quantile of Q[i] at 2 * i, the high one right after it.
  const std::vector<int> quantiles = readRaw<int>(folder.file("quantiles.expected"));
  const double Q[] = {0, 1, 10, 50, 90, 99, 100};
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(Tobel::mathistLquantil(counts, Q[i]), quantiles[2 * i]) << Q[i];
    EXPECT_EQ(Tobel::mathistHquantil(counts, Q[i]), quantiles[2 * i + 1]) << Q[i];
  }

  // 256 cells over the range 0 to 255 give each value a line or column of its own.
  matrix<unsigned int> joint = makeMatrix<unsigned int>(256, 256);
  TestSupport::LogCapture log;
  ASSERT_TRUE(
      Tobel::mathist2D(joint, a, {0.0f, 255.0f}, b, {0.0f, 255.0f}, makeMatrix<unsigned char>(lines, columns, mask)));
  EXPECT_EQ(elements(joint), readRaw<unsigned int>(folder.file("joint.expected")));
  const auto outside = readRaw<int>(folder.file("joint_outside.expected"))[0];
  EXPECT_TRUE(log.contains("mathist2D: " + std::to_string(outside) + " pixels out of range"));
}

TEST(Histogram, BinsWidthsAndSignedImages) {
  const matrix<unsigned short> words = makeMatrix<unsigned short>(1, 6, {0, 3, 4, 98, 99, 60000});
  vec<int> hundred(100);
  Tobel::mathist(words, hundred);
  EXPECT_EQ(hundred[98], 1);
  EXPECT_EQ(hundred[99], 2);
  // The vector still holds the counts of the call before. Bin 0 must read 1 again and not 2, so
  // each call starts from zero. With width 3, the values 3 and 4 share bin 1, and 60000 is beyond
  // the end and goes to bin 99.
  Tobel::mathist(words, hundred, 3);
  EXPECT_EQ(hundred[0], 1);
  EXPECT_EQ(hundred[1], 2);
  EXPECT_EQ(hundred[99], 1);

  // -7 is counted in bin 0 beside the 0, but it enters the sum unchanged: -7 + 0 + 5 = -2.
  const matrix<int> ints = makeMatrix<int>(1, 3, {-7, 0, 5});
  vec<int> bins(10);
  double sum = 0;
  Tobel::mathistSum(ints, bins, sum);
  EXPECT_EQ(bins[0], 2);
  EXPECT_EQ(bins[5], 1);
  EXPECT_EQ(sum, -2.0);
  vec<unsigned short> counters(1);
  Tobel::mathist(makeMatrix<unsigned short>(1, 1, {65535}), counters);
  EXPECT_EQ(counters[0], 1);

  // A vector without elements has no last bin to take large values, so the call throws. The
  // averaging form gives the same text, starting with mathist.
  vec<int> none;
  EXPECT_EQ(thrownMessage([&] { Tobel::mathist(words, none); }), "mathist: the histogram vector has no elements");
  double average = 0;
  EXPECT_EQ(thrownMessage([&] { Tobel::mathistAverage(ints, none, 4, average); }),
            "mathist: the histogram vector has no elements");
}

TEST(Histogram, QuantileEdgesAndMissingCounts) {
  // Ten counts in all. For Q = 50 five are needed: counting up from bin 0 they are reached at
  // once, counting down from the top they are reached in bin 2. Hence 0 and 2 for the same Q.
  const vec<int> counts = make<int>({5, 0, 5});
  EXPECT_EQ(Tobel::mathistLquantil(counts, 50), 0);
  EXPECT_EQ(Tobel::mathistHquantil(counts, 50), 2);
  EXPECT_EQ(Tobel::mathistLquantil(counts, 100), 2);
  EXPECT_EQ(Tobel::mathistHquantil(counts, 100), 0);
  EXPECT_EQ(Tobel::mathistHquantil(counts, 0), 2);
  // With no counts at all the target for Q = 0 is 0, which the first bin already meets, so nothing
  // is thrown.
  EXPECT_EQ(Tobel::mathistLquantil(make<unsigned int>({0, 0}), 0), 0);
  // 150 percent of 10 asks for 15 counts, 5 more than there are. The empty vector below misses 0
  // counts but still throws, since it has no bin to return.
  EXPECT_EQ(thrownMessage([&] { Tobel::mathistLquantil(counts, 150); }),
            "mathistLquantil<T>: 5 missing for Q=150.000000");
  EXPECT_EQ(thrownMessage([&] { Tobel::mathistHquantil(vec<int>(), 10); }),
            "mathistHquantil<T>: 0 missing for Q=10.000000");
}

TEST(Histogram, JointRangesMasksAndSizes) {
  const matrix<double> rows = makeMatrix<double>(1, 4, {100, 109, 110, -5});
  const matrix<double> columns = makeMatrix<double>(1, 4, {0, 0, 0, 0});
  matrix<int> joint = makeMatrix<int>(11, 1);
  joint.fill(7);
  ASSERT_TRUE(Tobel::mathist2D(joint, rows, {0.0f, 100.0f}, columns, {0.0f, 1.0f},
                               makeMatrix<unsigned char>(1, 4, {1, 1, 1, 1})));
  EXPECT_EQ(joint.line(10)[0], 2);
  EXPECT_EQ(joint.line(0)[0], 1);
  TestSupport::LogCapture log;
  ASSERT_TRUE(Tobel::mathist2D(joint, rows, {0.0f, 100.0f}, columns, {0.0f, 1.0f},
                               makeMatrix<unsigned char>(1, 4, {0, 0, 0, 0})));
  // The 7s and the earlier counts are gone though no pixel was counted, so the target is cleared
  // first. The masked 110 is not reported as out of range either.
  EXPECT_EQ(joint.MaxOf(), 0);
  EXPECT_TRUE(log.contains("mathist2D: 0 pixels out of range"));

  joint.fill(7);
  EXPECT_EQ(thrownMessage([&] {
              Tobel::mathist2D(joint, rows, {0.0f, 1.0f}, makeMatrix<double>(2, 2), {0.0f, 1.0f},
                               makeMatrix<unsigned char>(1, 4));
            }),
            "mathist2D: source images must have same size");
  EXPECT_EQ(thrownMessage([&] {
              Tobel::mathist2D(joint, rows, {0.0f, 1.0f}, columns, {0.0f, 1.0f}, makeMatrix<unsigned char>(4, 1));
            }),
            "mathist2D: goodmask and source images must have same size");
  // Both size checks come before the target is cleared, so a refused call leaves the old contents
  // standing.
  EXPECT_EQ(joint.MinOf(), 7);
}
