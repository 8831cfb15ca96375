// The reference 4:3 and 8:3 reductions of library id 0.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MatrixFixtures.h"
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"
#include "tobel/kernels/ReferenceDownsample.h"
#include "tobel/matrix.h"

using Fixtures::elements;
using Fixtures::makeMatrix;
using Fixtures::readRaw;
using Fixtures::writeRaw;

namespace {

// First-sample offsets of the three phases in the 8:3 reduction. The largest, 5, plus 24 taps
// makes the minimum input of 29 that the refusal test expects.
const int32_t kStarts[3] = {0, 2, 5};

// Three windowed-sinc phases of n taps, each summing to 1.
Tobel::matrix<double> filters(int n, double cutoff) {
  std::vector<double> values;
  for (int k = 0; k < 3; ++k) {
    std::vector<double> row(static_cast<size_t>(n));
    double sum = 0;
    for (int i = 0; i < n; ++i) {
      // The centre moves by 0.3 of a sample per phase: with 24 taps it lies at 11.5, 11.8 and
      // 12.1. A tap exactly on the centre would divide 0 by 0, so it gets the limit 1.
      const double t = (i - (n - 1) / 2.0 - 0.3 * k) * cutoff;
      const double s = t == 0 ? 1.0 : std::sin(M_PI * t) / (M_PI * t);
      // A Hamming window, sampled at the middle of each tap, tapers the sinc.
      sum += row[size_t(i)] = s * (0.54 - 0.46 * std::cos(2 * M_PI * (i + 0.5) / n));
    }
    // Dividing by the sum makes a flat plane keep its value, which the last check of the refusal
    // test relies on.
    for (double v : row) values.push_back(v / sum);
  }
  return makeMatrix<double>(3, n, values);
}

TEST(ReferenceDownsample, AgreesWithNumpyOnRandomPlanes) {
  const TestSupport::TemporaryFolder temporary("lumora-reference");
  const std::filesystem::path folder = temporary.path();
  // The fixed seed makes each run use the same planes.
  std::mt19937_64 random(212);
  struct Case {
    std::string name;
    int taps, group;
    double cutoff;
  };
  const std::vector<Case> cases = {{"ref0403_24", 24, 4, 0.75}, {"ref0803_24", 24, 8, 0.375}, {"ref0403_20", 20, 4, 0.75}};
  // Neither size is a multiple of 3, so one column and one line are left over beyond the 10 x 6
  // whole groups.
  constexpr int kOutX = 31, kOutY = 19;  // 30 x 18 written
  std::vector<Tobel::matrix<unsigned short>> outs;
  for (const Case& c : cases) {
    // With 24 taps in groups of 4 this gives 24 + 5 + 4 * 6 = 53 lines and 24 + 5 + 4 * 10 = 69
    // columns. The 5 leaves room for the largest phase start.
    const int lines = c.taps + 5 + c.group * (kOutY / 3), columns = c.taps + 5 + c.group * (kOutX / 3);
    std::vector<unsigned short> plane(size_t(lines * columns));
    for (auto& v : plane) v = static_cast<unsigned short>(random());
    const Tobel::matrix<unsigned short> in = makeMatrix<unsigned short>(lines, columns, plane);
    // The 7 marks pixels that the kernel has not written.
    outs.push_back(makeMatrix<unsigned short>(kOutY, kOutX, std::vector<unsigned short>(kOutX * kOutY, 7)));
    const Tobel::matrix<double> f = filters(c.taps, c.cutoff);
    const int ok = c.group == 4 ? LibPureC_downsample0403(outs.back(), in, f, f)
                                : LibPureC_downsample0803(outs.back(), in, f, f, kStarts);
    ASSERT_EQ(ok, 1) << c.name;
    writeRaw(folder / (c.name + ".u16"), plane);
    writeRaw(folder / (c.name + ".f64"), elements(f));
    // The order differs within the list: input lines then columns, but output columns (30) then
    // lines (18).
    writeRaw(folder / (c.name + ".shape"), std::vector<int64_t>{lines, columns, 30, 18});
  }
  // One run serves the three cases, so their input files must be complete before it starts.
  ASSERT_TRUE(KernelFixtures::runKernelOracle("reference", folder));
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::vector<uint16_t> expected = readRaw<uint16_t>(folder / (cases[i].name + ".expected"));
    ASSERT_EQ(expected.size(), 30u * 18u);
    int worst = 0;
    for (int y = 0; y < kOutY; ++y)
      for (int x = 0; x < kOutX; ++x) {
        const int got = outs[i].line(y)[x];
        if (y >= 18 || x >= 30) {
          ASSERT_EQ(got, 7) << "outside the whole groups";
          continue;
        }
        // The expected file holds just the whole groups, so its lines are 30 long, not 31.
        worst = std::max(worst, std::abs(got - int(expected[size_t(y * 30 + x)])));
      }
    // Each pass rounds its quotient to a whole code.
    EXPECT_LE(worst, 1) << cases[i].name;
  }
}

TEST(ReferenceDownsample, RefusesBadFiltersAndShortInputs) {
  TestSupport::LogCapture log;
  // The 5s must survive each refused call; they are compared after the last one.
  auto out = makeMatrix<unsigned short>(3, 3, std::vector<unsigned short>(9, 5));
  const auto f16 = filters(16, 0.75), f24 = filters(24, 0.75);
  const auto four = makeMatrix<double>(4, 16, std::vector<double>(64, 1.0 / 16));
  // One column short: 16 taps at the third phase reach sample 16 + 2 = 18. Messages give columns
  // before lines, hence 17x18.
  const auto in17 = makeMatrix<unsigned short>(18, 17, std::vector<unsigned short>(18 * 17, 1000));
  const auto in18 = makeMatrix<unsigned short>(18, 18, std::vector<unsigned short>(18 * 18, 1000));
  EXPECT_EQ(LibPureC_downsample0403(out, in18, f16, f24), 0);
  EXPECT_TRUE(log.contains("Tobel.LibPureC.downsample0403(): "));
  EXPECT_TRUE(log.contains("sizes of horizontal and vertical filters do not match"));
  EXPECT_EQ(LibPureC_downsample0403(out, in18, four, four), 0);
  EXPECT_TRUE(log.contains("downsample filters must be a set of 3 filters"));
  EXPECT_EQ(LibPureC_downsample0403(out, in17, f16, f16), 0);
  EXPECT_TRUE(log.contains("input image 17x18 is to small for output image 3x3 and kernel size 16, min. size "
                           "required is 18x18"));
  // Here the last phase starts at 5, so 24 taps need 29 columns and 28 are refused.
  const auto in28 = makeMatrix<unsigned short>(29, 28, std::vector<unsigned short>(29 * 28, 1000));
  EXPECT_EQ(LibPureC_downsample0803(out, in28, f24, f24, kStarts), 0);
  EXPECT_TRUE(log.contains("min. size required is 29x29"));
  // The plane is too narrow as well, yet the log must name the negative start.
  const int32_t negative[3] = {0, -2, 5};
  EXPECT_EQ(LibPureC_downsample0803(out, in28, f24, f24, negative), 0);
  EXPECT_TRUE(log.contains("phase starts must not be negative"));
  EXPECT_EQ(elements(out), std::vector<unsigned short>(9, 5));
  // 18 samples suffice for one group of 16 taps; a flat plane keeps its value.
  ASSERT_EQ(LibPureC_downsample0403(out, in18, f16, f16), 1);
  EXPECT_EQ(elements(out), std::vector<unsigned short>(9, 1000));
}

}  // namespace
