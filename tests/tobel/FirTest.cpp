// FIR kernel mapping to 16-bit fixed point and kernel design.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <random>
#include <vector>

#include "MatrixFixtures.h"
#include "base/ErrorValue.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"
#include "support/ThrownMessage.h"
#include "tobel/kernels/VendiIP_FIR.h"

namespace {

// A coefficient of 1.0 becomes 16384, so 2.0 becomes 32768, one more than a signed 16-bit value
// can hold. That is why the cases at the limit expect 32767.
constexpr unsigned kScale = 16384;

// One accepted kernel with the codes it must give. An empty expected list would leave only the sum
// to be checked.
struct MapCase {
  const char* name;
  std::vector<double> kernel;
  std::vector<int> expected;
};

TEST(FirMap, MapsToExactScale) {
  // In "exact bounds" 2.0 scales to 32768 and is clamped to 32767, while -1.0 gives -16384.
  // Together they make 16383, one short, and since the clamped tap has no room left the other one
  // rises to -16383.
  const std::vector<MapCase> cases = {
      {"binomial", {0.25, 0.5, 0.25}, {4096, 8192, 4096}},
      // Normalised to the kernel's own sum of 0.97.
      {"sum below one", {0.485, 0.485}, {8192, 8192}},
      // 0.7 / 16384 scales to 0.7 -> 0 (threshold 1.0), 1/16384 -> 1, -0.4 -> 0;
      // the missing code goes to the largest coefficient.
      {"small values", {0.7 / kScale, 1.0 / kScale, -0.4 / kScale, 1.0 - 1.3 / kScale}, {0, 1, 0, 16383}},
      // Three thirds round to 5461 each, one short: the first of the tied maxima gets it.
      {"thirds", {1.0 / 3, 1.0 / 3, 1.0 / 3}, {5462, 5461, 5461}},
      // Within 100 of the limit is clamped silently; the sum is then mended elsewhere.
      // 2.0 / 0.99902 scales to 32800: clamped silently, the sum mended on the other tap.
      {"clamped", {2.0, -1.00098}, {32767, -16383}},
      // A coefficient of exactly 2.0 and kernel sums of exactly 0.95 and 1.05 pass.
      {"exact bounds", {2.0, -1.0}, {32767, -16383}},
      {"sum 0.95", {0.95}, {16384}},
      {"sum 1.05", {1.05}, {16384}},
  };
  for (const MapCase& c : cases) {
    std::vector<int> out(c.kernel.size());
    const ErrorValue e = VendiIP_FIRMap(c.kernel.data(), static_cast<int>(c.kernel.size()), kScale, out.data(), 0);
    ASSERT_FALSE(e.isError) << c.name << ": " << e.message;
    long sum = 0;
    for (int v : out) sum += v;
    // Codes that add up to exactly kScale give a constant signal a gain of exactly one, so the sum
    // must match without a tolerance.
    EXPECT_EQ(sum, kScale) << c.name;
    if (!c.expected.empty()) {
      EXPECT_EQ(out, c.expected) << c.name;
    }
  }
}

TEST(FirMap, RefusesBadKernelsWithTheirTexts) {
  // The text is searched for inside the message, not compared with the whole of it, because the
  // message may carry more around it.
  struct Refusal {
    std::vector<double> kernel;
    int code;
    std::string text;
  };
  // Each kernel breaks a chosen limit. {0.5, -2.0001, 2.0} also sums to only 0.4999, yet the text
  // about the coefficient is the one expected. {2.0, -1.04} passes the range checks with its sum
  // of 0.96, but 2.0 / 0.96 * 16384 is 34133, too far above 32767 to be clamped silently, so it
  // ends in InternErr instead of DataErr.
  const std::vector<Refusal> refusals = {
      {{}, DataErr, "sum of coefficients=0.000 < 0.950\n"},
      {{2.0001, -1.0}, DataErr, "coefficient [0] = 2.000100 > 2.000\n"},
      {{0.5, -2.0001, 2.0}, DataErr, "coefficient [1] = -2.000100 < -2.000\n"},
      {{0.6, 0.46}, DataErr, "sum of coefficients=1.060 > 1.050\n"},
      {{0.6, 0.34}, DataErr, "sum of coefficients=0.940 < 0.950\n"},
      {{-2.0, 1.5, 1.5}, DataErr, "sum of |coefficient|=5.000 > 4.000\n"},
      {{2.0, -1.04}, InternErr, "Overflow at Kernel[0]=2.000, scaled to 34133, limit is 32767"},
  };
  for (const Refusal& r : refusals) {
    // The extra element keeps the output vector from being empty for the kernel without
    // coefficients.
    std::vector<int> out(r.kernel.size() + 1);
    const ErrorValue e = VendiIP_FIRMap(r.kernel.data(), static_cast<int>(r.kernel.size()), kScale, out.data(), 0);
    ASSERT_TRUE(e.isError) << r.text;
    EXPECT_EQ(e.code, r.code) << r.text;
    EXPECT_NE(e.message.find(r.text), std::string::npos) << e.message;
  }
}

// Covers both 16-bit entry points: VendiIP_FIRMap16 hands back the ErrorValue, FIRMap16 only 0 or
// -1.
TEST(FirMap, SixteenBitFormLimitsTapsAndWritesOnlyOnSuccess) {
  std::vector<double> kernel(101, 1.0 / 101);
  // The 7s are markers: a refused call must leave them all in place.
  std::vector<int16_t> out(101, 7);
  ErrorValue e = VendiIP_FIRMap16(kernel.data(), 101, kScale, out.data(), 0);
  EXPECT_EQ(e.code, DataErr);
  EXPECT_NE(e.message.find("KernelSize > 100\n"), std::string::npos);
  EXPECT_EQ(FIRMap16(kernel.data(), 101, kScale, out.data(), 0), -1);
  EXPECT_EQ(out, std::vector<int16_t>(101, 7));

  // With 100 taps the kernel is just inside the limit. Each tap scales to 163.84; rounded to 164
  // they would total 16400, so 16 surplus codes have to be taken away again.
  kernel.assign(100, 1.0 / 100);
  ASSERT_EQ(FIRMap16(kernel.data(), 100, kScale, out.data(), 0), 0);
  long sum = 0;
  // Only the first 100 entries belong to this kernel; the vector has 101.
  for (int i = 0; i < 100; ++i) sum += out[static_cast<size_t>(i)];
  EXPECT_EQ(sum, kScale);

  const double bad[] = {0.6, 0.6};
  e = VendiIP_FIRMap16(bad, 2, kScale, out.data(), 0);
  EXPECT_EQ(e.code, DataErr);
  // The sum of 1.2 is refused, and the message must also name the source file the call passed
  // through. The text stops at the colon, so the check does not depend on a line number.
  EXPECT_NE(e.message.find("(called by tobel/kernels/VendiIP_FIR.cpp:"), std::string::npos) << e.message;
}

TEST(FirMap, RandomNormalisedKernelsSumExactly) {
  // The fixed seed makes a failing kernel number reproducible.
  std::mt19937_64 random(41);
  std::uniform_int_distribution<int> taps(1, 48);
  std::uniform_real_distribution<double> coefficient(-0.3, 1.0);
  // Sized for the longest kernel and reused, so entries past the current kernel's length are left
  // over from earlier rounds and must not be summed.
  std::vector<int16_t> out(48);
  for (int n = 0; n < 10000; ++n) {
    std::vector<double> kernel(static_cast<size_t>(taps(random)));
    double sum = 0.0;
    // Stores the drawn coefficient and adds it up in one step; the sum is needed for the
    // normalisation below.
    for (double& c : kernel) sum += (c = coefficient(random));
    // Dividing by a sum near zero would blow the coefficients up. As they lie between -0.3 and
    // 1.0, a sum of at least 0.5 in magnitude keeps each quotient within 2.0.
    if (std::fabs(sum) < 0.5) continue;
    double absSum = 0.0;
    for (double& c : kernel) absSum += std::fabs(c /= sum);
    // Kernels beyond the mapper's own limits are skipped, not counted as failures, so fewer than
    // 10000 may really be mapped.
    if (absSum > 4.0 || std::fabs(kernel[0]) > 2.0) continue;
    ASSERT_EQ(FIRMap16(kernel.data(), static_cast<int>(kernel.size()), kScale, out.data(), 0), 0);
    long total = 0;
    for (size_t i = 0; i < kernel.size(); ++i) total += out[i];
    ASSERT_EQ(total, kScale) << "kernel " << n;
  }
}

TEST(FirDesign, StartsFromTheStatedKernelAndConverges) {
  // A response already met by the start kernel at its design points ends at once
  // with the start kernel.
  std::vector<double> kernel(8, 0.0);
  // The only design point is frequency 0, where the response is the plain sum of the taps. The
  // start kernel below sums to 2 * (0.7 - 0.2) = 1.0, which already equals the wanted value.
  const std::vector<double> freq = {0.0};
  const std::vector<double> resp = {1.0};
  ASSERT_FALSE(VendiIP_FIRDesign(kernel, freq, resp, 1.0, 0).isError);
  const std::vector<double> start = {0, 0, -0.2, 0.7, 0.7, -0.2, 0, 0};
  for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(kernel[i], start[i], 1e-12) << i;

  // A low-pass design: symmetric, the pass band near 1, the stop band near 0.
  std::vector<double> lowPass(24, 0.0);
  std::vector<double> f, r;
  // 51 points from 0 to 0.5 cycles per sample, the highest frequency a sampled signal can hold.
  // The band between 0.15 and 0.3 asks for 0.5, as a step between pass and stop band.
  for (int i = 0; i <= 50; ++i) {
    f.push_back(i * 0.01);
    r.push_back(i * 0.01 < 0.15 ? 1.0 : (i * 0.01 > 0.3 ? 0.0 : 0.5));
  }
  ASSERT_FALSE(VendiIP_FIRDesign(lowPass, f, r, 1.0, 0).isError);
  // Tap i mirrors tap 23 - i, and the two must be equal to the last bit, not just close.
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ(lowPass[i], lowPass[23 - i]);
  EXPECT_NEAR(VendiIP_FIRResponse(lowPass, 0.0), 1.0, 0.05);
  EXPECT_LT(VendiIP_FIRResponse(lowPass, 0.45), 0.1);
}

TEST(FirDesign, RefusesBadSizesAndLeavesKernel) {
  struct Refusal {
    size_t taps;
    std::vector<double> freq, resp;
    std::string text;
  };
  // The rows each break one rule. Two taps are an even number, so that kernel gets past the parity
  // rule and is stopped by the minimum of four.
  const std::vector<Refusal> refusals = {
      {8, {0.0, 0.1}, {1.0}, "Freq.size()=2 not equal to Resp.size()=1"},
      {7, {0.0}, {1.0}, "Kernel.size()=7 must be even"},
      {2, {0.0}, {1.0}, "Kernel.size()=2 must be at least 4"},
      {8, {}, {}, "Freq.size()=0"},
  };
  for (const Refusal& r : refusals) {
    // Filled with 3.0 so that a write to the kernel before the refusal would show.
    std::vector<double> kernel(r.taps, 3.0);
    const ErrorValue e = VendiIP_FIRDesign(kernel, r.freq, r.resp, 1.0, 0);
    EXPECT_EQ(e.code, DataErr) << r.text;
    EXPECT_NE(e.message.find(r.text), std::string::npos) << e.message;
    EXPECT_EQ(kernel, std::vector<double>(r.taps, 3.0));
  }
}

TEST(FirResponse, EqualsScipyFreqzAndInterpolatesSamples) {
  // Two equal taps form an average: a constant passes with gain 1, and at 0.5 cycles per sample
  // neighbouring samples alternate in sign and cancel.
  EXPECT_NEAR(VendiIP_FIRResponse({0.5, 0.5}, 0.0), 1.0, 1e-15);
  EXPECT_NEAR(VendiIP_FIRResponse({0.5, 0.5}, 0.5), 0.0, 1e-15);
  EXPECT_NE(TestSupport::thrownMessage([] { VendiIP_FIRResponse({}, 0.1); }).find("Kernel.size() = 0."),
            std::string::npos);

  const TestSupport::TemporaryFolder temporary("lumora-fir");
  const std::filesystem::path folder = temporary.path();
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> coefficient(-1.0, 1.0);
  // Ten kernels of 24 taps lie one after another, so kernel k occupies elements 24k up to but not
  // including 24k + 24.
  std::vector<double> kernels(10 * 24);
  for (double& c : kernels) c = coefficient(random);
  Fixtures::writeRaw(folder / "kernels.f64", kernels);
  // The script works on the folder it is given; an exit code other than 0 stops the test before
  // the expected file is read.
  ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), LUMORA_TEST_DATA_DIR "/kernels_oracle.py",
                                     "freqz", folder.string()}),
            0);
  const std::vector<double> expected = Fixtures::readRaw<double>(folder / "freqz.expected");
  ASSERT_EQ(expected.size(), 10u * 512u);
  for (size_t k = 0; k < 10; ++k) {
    const std::vector<double> kernel(kernels.begin() + static_cast<long>(k * 24),
                                     kernels.begin() + static_cast<long>((k + 1) * 24));
    // The oracle supplies 512 frequencies per kernel, i / 1024 from 0 to just below 0.5, stored
    // kernel by kernel.
    for (size_t i = 0; i < 512; ++i)
      ASSERT_NEAR(VendiIP_FIRResponse(kernel, static_cast<double>(i) / 1024.0), expected[k * 512 + i], 1e-12)
          << k << " " << i;
  }

  // At a whole-numbered position the interpolation has to return that sample itself, the first and
  // last included. Without samples it returns exactly 0.
  const std::vector<double> samples = {3.0, -1.0, 4.0, 1.5, -9.0};
  for (size_t i = 0; i < samples.size(); ++i)
    EXPECT_NEAR(VendiIP_FIRInterpolate(static_cast<double>(i), samples), samples[i], 1e-12);
  EXPECT_EQ(VendiIP_FIRInterpolate(1.5, {}), 0.0);
}

}  // namespace
