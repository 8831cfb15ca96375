// The older 4:3 reduction of interleaved RGB against numpy, its result sizes
// and its refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MatrixFixtures.h"
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"
#include "tobel/Alignment.h"
#include "tobel/DownsampleFilter.h"
#include "tobel/VendiRGBImg.h"
#include "tobel/legacydownsample.h"

using Fixtures::readRaw;
using Fixtures::writeRaw;
using Image = Tobel::VendiRGBImg<unsigned short>;

namespace {

constexpr unsigned short kLegacyCanary = 0xA5A5;

// A windowed sinc of n taps summing to 1, with the given shifts.
Tobel::DownsampleFilter legacyLowPass(int n, double cutoff, double shiftX, double shiftY) {
  Tobel::DownsampleFilter f;
  f.taps.resize(n);
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const double t = cutoff * (i - (n - 1) / 2.0);
    // With an odd n the middle tap has t = 0, where the quotient would be 0 / 0; the limit is 1.
    const double sinc = t == 0 ? 1.0 : std::sin(M_PI * t) / (M_PI * t);
    // Using i + 1 over n + 1 puts the zeros of the window just outside the filter, so the end taps
    // still count.
    f.taps[i] = sinc * (0.5 - 0.5 * std::cos(2 * M_PI * (i + 1) / (n + 1)));
    sum += f.taps[i];
  }
  // With a sum of 1 a flat area keeps its brightness.
  for (int i = 0; i < n; ++i) f.taps[i] /= sum;
  f.shiftX = shiftX;
  f.shiftY = shiftY;
  return f;
}

Image canaryImage(int32_t lines, int32_t columns) {
  Image image(lines, columns, Tobel::Alignment());
  image.set(kLegacyCanary);
  return image;
}

// Looks at all three planes, so a single stray write in one colour is enough to return false.
bool allCanary(const Image& image) {
  for (int c = 0; c < 3; ++c)
    for (unsigned short v : Fixtures::elements(image.plane(c)))
      if (v != kLegacyCanary) return false;
  return true;
}

// Cutoffs and shifts differ between the three filters, so that using one in place of another
// changes the result.
struct LegacyFilters {
  Tobel::DownsampleFilter f[3] = {legacyLowPass(16, 0.7, 0.3, -0.2), legacyLowPass(16, 0.8, 5.0, 5.0),
                                  legacyLowPass(16, 0.6, -0.4, 0.1)};
};

TEST(LegacyDownsample, InterleavedReductionAgreesWithNumpy) {
  const TestSupport::TemporaryFolder temporary("lumora-legacy-downsample");
  const std::filesystem::path folder = temporary.path();
  // The result sizes in these tests fit three pixels for each full group of 4 beyond the first 15:
  // (43 - 15) / 4 = 7 groups give 21 lines, (47 - 15) / 4 = 8 groups give 24 columns.
  constexpr int32_t kLines = 43, kColumns = 47, kOutLines = 21, kOutColumns = 24;
  Image src(kLines, kColumns, Tobel::Alignment());
  // A fixed seed, so each run compares the same picture.
  std::mt19937_64 random(108);
  std::vector<unsigned short> samples;
  for (int c = 0; c < 3; ++c)
    for (int32_t y = 0; y < kLines; ++y)
      for (int32_t x = 0; x < kColumns; ++x) {
        // Random blocks with hard edges, so that sums overshoot both ways.
        const unsigned short v = (x / 5 + y / 3 + c) % 3 == 0 ? 0 : static_cast<unsigned short>(random());
        src.plane(c).line(y)[x] = v;
        samples.push_back(v);
      }
  const LegacyFilters filters;
  // The values go out filter by filter, the two shifts first and then 16 taps, 18 numbers each.
  std::vector<double> taps;
  for (const Tobel::DownsampleFilter& f : filters.f) {
    taps.push_back(f.shiftX);
    taps.push_back(f.shiftY);
    for (int i = 0; i < 16; ++i) taps.push_back(f.taps[i]);
  }
  writeRaw(folder / "legacy.u16", samples);
  writeRaw(folder / "legacy.f64", taps);
  writeRaw(folder / "legacy.shape", std::vector<int64_t>{kLines, kColumns});
  // There is nothing to compare with unless the reference program has succeeded, so the test stops
  // here otherwise.
  ASSERT_TRUE(KernelFixtures::runKernelOracle("legacy", folder));
  const std::vector<unsigned short> expected = readRaw<unsigned short>(folder / "legacy.expected");
  ASSERT_EQ(expected.size(), size_t(3 * kOutLines * kOutColumns));

  // A destination larger than the result keeps its pixels beyond it; a
  // smaller one receives the result's top-left corner.
  for (const auto& [lines, columns] : std::vector<std::pair<int32_t, int32_t>>{{25, 30}, {10, 12}}) {
    Image dst = canaryImage(lines, columns);
    ASSERT_TRUE(Tobel::downsampleRGB_4_3_old(dst, src, filters.f));
    int worst = 0, zeros = 0, tops = 0;
    for (int c = 0; c < 3; ++c)
      for (int32_t y = 0; y < lines; ++y)
        for (int32_t x = 0; x < columns; ++x) {
          const unsigned short got = dst.plane(c).line(y)[x];
          // Happens only with the 25 x 30 destination; the 10 x 12 one lies wholly within the
          // result.
          if (y >= kOutLines || x >= kOutColumns) {
            EXPECT_EQ(got, kLegacyCanary);
            continue;
          }
          const unsigned short want = expected[size_t((c * kOutLines + y) * kOutColumns + x)];
          // One step of difference is allowed for rounding.
          worst = std::max(worst, std::abs(int(got) - int(want)));
          zeros += want == 0;
          tops += want == 65535;
        }
    EXPECT_LE(worst, 1) << lines << "x" << columns;
    // The product is positive only if both limits occur in the reference. The small destination
    // sees just a corner, so it is not held to this.
    if (lines > kOutLines) {
      EXPECT_GT(zeros * tops, 0) << "the edges clip at both ends";
    }
  }
}

TEST(LegacyDownsample, ResultSizesAndRefusals) {
  const LegacyFilters filters;
  // 19 pixels give one group of three; 18 give none, which is no failure.
  for (const auto& [size, result] : std::vector<std::pair<int32_t, int32_t>>{{19, 3}, {18, 0}, {10, 0}, {0, 0}}) {
    Image src = canaryImage(size, size), dst = canaryImage(6, 6);
    // A flat value far from the canary, 42405, so a written pixel can be told from an untouched
    // one.
    src.set(20000);
    EXPECT_TRUE(Tobel::downsampleRGB_4_3_old(dst, src, filters.f)) << size;
    for (int32_t y = 0; y < 6; ++y)
      for (int32_t x = 0; x < 6; ++x)
        EXPECT_EQ(dst.G.line(y)[x] != kLegacyCanary, y < result && x < result) << size << " at " << y << "," << x;
  }
  // Every filter needs 16 taps; a refusal is logged and writes nothing.
  Image src = canaryImage(40, 40), dst = canaryImage(24, 24);
  for (int f = 0; f < 3; ++f) {
    LegacyFilters wrong;
    // The first filter is tried too long and the other two too short; the remaining filters stay
    // valid, so each one must be checked by itself.
    wrong.f[f] = legacyLowPass(f == 0 ? 24 : 12, 0.7, 0, 0);
    TestSupport::LogCapture log;
    EXPECT_FALSE(Tobel::downsampleRGB_4_3_old(dst, src, wrong.f));
    EXPECT_TRUE(
        log.contains("old 4:3 downsampling failed: Failed: <InternErr>  old 4:3 downsampling needs filter of "
                     "size 16, can't use " +
                     std::to_string(f == 0 ? 24 : 12)))
        << log.text();
    EXPECT_TRUE(allCanary(dst));
  }
  // Planes of unequal size would be read with the red plane's size.
  Image uneven = canaryImage(40, 40);
  // Only green shrinks, to 20 lines; red and blue keep 40.
  Tobel::matrix<unsigned short> smallGreen = uneven.G.view(0, 20, 0, 40);
  uneven.G.map(smallGreen);
  TestSupport::LogCapture log;
  EXPECT_FALSE(Tobel::downsampleRGB_4_3_old(dst, uneven, filters.f));
  EXPECT_TRUE(log.contains("old 4:3 downsampling failed: ")) << log.text();
  // The refusal has to come before the first write, for the unequal planes as for the filters.
  EXPECT_TRUE(allCanary(dst));
}

}  // namespace
