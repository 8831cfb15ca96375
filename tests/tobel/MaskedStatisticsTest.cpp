/*
 * Checks averages, variances and standard deviations over the pixels that a mask selects. Random
 * data is compared with results from a reference program, exchanged through files in a temporary
 * folder. A large, almost flat image tests the rounding, and tiny arrays with results worked out
 * by hand cover empty selections, refused arguments and the lookup table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "MatrixFixtures.h"
#include "base/ErrorValue.h"
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"
#include "support/ThrownMessage.h"
#include "tobel/maskedstatistics.h"
#include "tobel/vec.h"

using Fixtures::makeMatrix;
using Fixtures::readRaw;
using Fixtures::writeRaw;
using TestSupport::thrownMessage;
using Tobel::matrix;
using Tobel::vec;

TEST(MaskedStatistics, AgreeWithNumpyOnBothMaskTypes) {
  std::mt19937 random(7);
  std::vector<unsigned short> values(45 * 61);
  std::vector<unsigned char> mask(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    values[i] = static_cast<unsigned short>(random());
    // About a third of the mask is 0 and the rest is spread over 1 to 7, so the two mask types
    // have different values to tell apart.
    mask[i] = static_cast<unsigned char>(random() % 3 == 0 ? 0 : random() % 7 + 1);
  }
  const TestSupport::TemporaryFolder folder("lumora-tobel-masked");
  writeRaw(folder.file("image.u16"), values);
  writeRaw(folder.file("mask.u8"), mask);
  ASSERT_TRUE(Fixtures::runOracle("masked", folder.path()));
  const std::vector<double> expected = readRaw<double>(folder.file("masked.expected"));
  // The order is average and variance for mask type 0, average and standard deviation for type 1,
  // then the average through the table.
  ASSERT_EQ(expected.size(), 5u);

  // The AOIs sit at different places of differently padded planes.
  const matrix<unsigned short> image = makeMatrix<unsigned short>(47, 64).view(1, 45, 2, 61);
  // The copy shares its pixels with the constant matrix, so what is written through it shows up
  // there.
  matrix<unsigned short> writable = image;
  const matrix<unsigned char> goodmask = makeMatrix<unsigned char>(45, 61, mask);
  for (int32_t y = 0; y < 45; ++y)
    for (int32_t x = 0; x < 61; ++x) writable.line(y)[x] = values[static_cast<size_t>(y * 61 + x)];
  EXPECT_NEAR(Tobel::mat_maskedAverage_d(image, goodmask, 0), expected[0], 1e-9);
  EXPECT_NEAR(Tobel::mat_maskedVariance_d(image, goodmask, 0), expected[1], 1e-6);
  EXPECT_NEAR(Tobel::mat_maskedAverage_d(image, goodmask, 1), expected[2], 1e-9);
  EXPECT_NEAR(Tobel::mat_maskedStdDev_d(image, goodmask, 1), expected[3], 1e-9);
  // The table inverts the values and covers the full 16-bit range, so no pixel can fall outside
  // it.
  vec<unsigned short> lut(65536);
  for (int i = 0; i < 65536; ++i) lut[i] = static_cast<unsigned short>(65535 - i);
  EXPECT_NEAR(Tobel::mat_maskedAverageWithLUT_d(image, lut, goodmask), expected[4], 1e-9);
}

TEST(MaskedStatistics, FlatRegionsHaveNoNegativeVariance) {
  matrix<unsigned short> image = makeMatrix<unsigned short>(2160, 4096);
  // A checkerboard of 60000 and 60001 has the mean 60000.5, so each pixel deviates by 0.5 and adds
  // 0.25 to the sum that is divided by n - 1.
  for (int32_t y = 0; y < 2160; ++y)
    for (int32_t x = 0; x < 4096; ++x) image.line(y)[x] = static_cast<unsigned short>(60000 + ((x + y) & 1));
  const matrix<unsigned char> all = makeMatrix<unsigned char>(2160, 4096, std::vector<unsigned char>(2160 * 4096, 1));
  const double n = 4096.0 * 2160.0;
  // The squares add up to about 3.2e16, more than a double holds exactly, so subtracting two such
  // sums would miss this tolerance or even turn negative.
  EXPECT_NEAR(Tobel::mat_maskedVariance_d(image, all, 0), 0.25 * n / (n - 1), 1e-12);
  EXPECT_FALSE(std::isnan(Tobel::mat_maskedStdDev_d(image, all, 0)));
}

TEST(MaskedStatistics, SelectionsChecksAndMessages) {
  const matrix<int> image = makeMatrix<int>(1, 3, {1, 3, -1});
  const matrix<unsigned char> first = makeMatrix<unsigned char>(1, 3, {1, 0, 0});
  const matrix<unsigned char> two = makeMatrix<unsigned char>(1, 3, {9, 9, 0});
  // One selected pixel gives variance 0, although n - 1 is 0 then.
  EXPECT_EQ(Tobel::mat_maskedVariance_d(image, first, 0), 0.0);
  // The values 1 and 3 have the mean 2, and (1 + 1) / (2 - 1) = 2. Mask value 9 shows that type 0
  // takes more than just 1.
  EXPECT_EQ(Tobel::mat_maskedVariance_d(image, two, 0), 2.0);
  EXPECT_EQ(Tobel::mat_maskedAverage_d(image, first, 1), 1.0);
  // The largest 32-bit value would come out as -1 if it passed through a signed int.
  EXPECT_EQ(Tobel::mat_maskedAverage_d(makeMatrix<unsigned int>(1, 1, {4294967295u}),
                                       makeMatrix<unsigned char>(1, 1, {1}), 0),
            4294967295.0);
  {
    TestSupport::LogCapture log;
    // An empty selection gives 0.0 and a log entry here, while the average through the table below
    // gives not-a-number.
    EXPECT_EQ(Tobel::mat_maskedAverage_d(image, makeMatrix<unsigned char>(1, 3, {0, 0, 0}), 0), 0.0);
    EXPECT_TRUE(log.contains("Tobel::mat_maskedAverage_d(): no good pixel in goodmask - returning 0.0"));
  }
  EXPECT_EQ(thrownMessage([&] { Tobel::mat_maskedAverage_d(image, first, 2); }),
            "mat_maskedAverage_d(): internal error: invalid masktype 2");
  // Mask type 2 is invalid as well, but the sizes are checked first. The message gives columns
  // before lines.
  EXPECT_EQ(thrownMessage([&] { Tobel::mat_maskedVariance_d(image, makeMatrix<unsigned char>(3, 1), 2); }),
            "Tobel::mat_maskedVariance_d(): size of image (3x1) and goodmask (1x3) differ");

  const matrix<unsigned short> words = makeMatrix<unsigned short>(1, 3, {255, 256, 300});
  vec<unsigned short> lut(256);
  // A table of 256 entries still covers 255; 256 and 300 are outside. The count of 2 shows that
  // the scan goes on after the first bad pixel.
  EXPECT_EQ(thrownMessage([&] {
              Tobel::mat_maskedAverageWithLUT_d(words, lut, makeMatrix<unsigned char>(1, 3, {7, 1, 1}));
            }),
            "matrix<T,S>::mat_maskedAverageWithLUT_d : 2 pixels are out of lut range (0..255)");
  // Values outside the table do no harm where the mask leaves them out.
  EXPECT_TRUE(std::isnan(Tobel::mat_maskedAverageWithLUT_d(words, lut, makeMatrix<unsigned char>(1, 3, {0, 0, 0}))));
  EXPECT_NE(thrownMessage([&] {
              Tobel::mat_maskedAverageWithLUT_d(words, lut, makeMatrix<unsigned char>(1, 2));
            }).find("differ"),
            std::string::npos);
}
