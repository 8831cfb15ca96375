/*
 * Checks the design of resampling filters piece by piece and then as a whole: the table of reduced
 * ratios, kernels blended by cutoff, the phases of one output period, the shifted and tapered
 * phase filters, and their rounding to integers with an exact sum. The FilterCalculator tests run
 * complete designs and rebuild some expected filters from the same free functions. Kernel tables
 * are selected by a taps variable passed by reference, where 0 asks for an automatic length.
 * Refused requests surface as CicSignal exceptions, which signalOf catches so that their code and
 * text can be compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "ReportCapture.h"
#include "colorcore/scaler/cicFilterCalculator.h"
#include "colorcore/scaler/cicRatioTable.h"
#include "colorcore/scaler/cicScalerKernelTables.h"
#include "colorcore/scaler/cicScalerPhases.h"
#include "colorcore/scaler/cicScalerQuantiser.h"
#include "colorcore/errors/cicSignal.h"

using namespace CameraImageCore;

namespace {

// Runs the call and returns a copy of the signal it throws. If nothing is thrown, it records a
// failure and returns code 0, so the caller's remaining checks still run. Exceptions of other
// types pass through.
template <class Call>
CicSignal signalOf(Call&& call) {
  try {
    call();
  } catch (const CicSignal& s) {
    return s;
  }
  ADD_FAILURE() << "no signal raised";
  return CicSignal(0, "", "");
}

// The start value fixes the type accumulate adds in: 0 in place of 0.0 would cut each partial sum
// of fractions to an integer.
double sum(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); }
long long sum(const std::vector<int>& v) { return std::accumulate(v.begin(), v.end(), 0LL); }

// Symmetric Hamming window: 0.08 at both ends and, for odd n, 1 in the middle. It needs n of at
// least 2, because n = 1 divides zero by zero and gives NaN.
std::vector<double> hamming(int n) {
  std::vector<double> w(n);
  for (int i = 0; i < n; ++i) w[i] = 0.54 - 0.46 * std::cos(2.0 * M_PI * i / (n - 1));
  return w;
}

}  // namespace

TEST(RatioTable, HoldsEveryReducedFractionInOrder) {
  // A limit of N holds each reduced out/in with both parts at most N, from 1/N up to 1. For limit
  // 8 the denominators 1 to 8 contribute 1 + 1 + 2 + 2 + 4 + 2 + 6 + 4 = 22 rows.
  const std::vector<std::pair<unsigned, size_t>> counts = {
      {8, 22}, {16, 80}, {32, 324}, {64, 1260}, {128, 5022}, {256, 19948}};
  for (auto [limit, rows] : counts) {
    double cutoff = 0.0;
    const std::vector<RatioRow>& table = loadRatioTable(limit, cutoff);
    EXPECT_EQ(table.size(), rows) << limit;
    EXPECT_EQ(cutoff, 0.2);
    // The strict comparison rules out duplicates as well as wrong order. Rounding to six decimals
    // cannot merge neighbours, since two fractions at limit 256 are at least 1 / (256 * 255),
    // about 0.000015, apart.
    for (size_t i = 1; i < table.size(); ++i) ASSERT_LT(table[i - 1].key, table[i].key) << limit;
    EXPECT_EQ(table.front().in, static_cast<int>(limit));
    EXPECT_EQ(table.back().key, 1.0);
  }
  double cutoff = 0.0;
  const std::vector<RatioRow>& eight = loadRatioTable(8, cutoff);
  const std::vector<RatioRow> expected = {
      {0.125, 8, 1},    {0.142857, 7, 1}, {0.166667, 6, 1}, {0.2, 5, 1},      {0.25, 4, 1},
      {0.285714, 7, 2}, {0.333333, 3, 1}, {0.375, 8, 3},    {0.4, 5, 2},      {0.428571, 7, 3},
      {0.5, 2, 1},      {0.571429, 7, 4}, {0.6, 5, 3},      {0.625, 8, 5},    {0.666667, 3, 2},
      {0.714286, 7, 5}, {0.75, 4, 3},     {0.8, 5, 4},      {0.833333, 6, 5}, {0.857143, 7, 6},
      {0.875, 8, 7},    {1.0, 1, 1}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_DOUBLE_EQ(eight[i].key, expected[i].key) << i;
    EXPECT_EQ(eight[i].in, expected[i].in) << i;
    EXPECT_EQ(eight[i].out, expected[i].out) << i;
  }
  // 1/128 is 0.0078125 and is held as 0.007812, so code that looks up a freshly computed quotient
  // has to allow for the six-decimal keys.
  EXPECT_DOUBLE_EQ(loadRatioTable(128, cutoff).front().key, 0.007812);
  EXPECT_DOUBLE_EQ(loadRatioTable(16, cutoff)[1].key, 0.066667);
  // Only certain limits have a table, and 12 is refused instead of being moved to a neighbouring
  // one.
  EXPECT_EQ(signalOf([] { double c; loadRatioTable(12, c); }).code(), 3);
}

TEST(RatioTable, ProposesTheNearestRatioInTheRequestDirection) {
  struct Case {
    unsigned limit;
    int in, out;
    bool proposed;
    int proposedIn, proposedOut;
  };
  // 27:20 already fits limit 32, so nothing is proposed. 9:8 does not fit limit 8, but the next
  // ratio above 0.888889 would be 1:1, and that is not proposed either.
  const Case cases[] = {
      {8, 1921, 1280, true, 3, 2},  // 0.666320 rounds up to 2/3
      {8, 1000, 1999, true, 1, 2},  // upscale 0.500250 rounds down to 1/2
      {32, 27, 20, false, -1, -1},
      {8, 1280, 1921, true, 5, 8},  // upscale rounds down to 5/8 and keeps its direction
      {8, 9, 8, false, -1, -1},
  };
  for (const Case& c : cases) {
    double cutoff;
    // The preset -1 shows that a call without a proposal leaves both outputs untouched.
    int in = -1, out = -1;
    bool proposed = proposeRatio(c.in, c.out, c.limit, loadRatioTable(c.limit, cutoff), in, out);
    EXPECT_EQ(proposed, c.proposed) << c.in << ":" << c.out;
    EXPECT_EQ(in, c.proposedIn) << c.in << ":" << c.out;
    EXPECT_EQ(out, c.proposedOut) << c.in << ":" << c.out;
  }
  double cutoff;
  const auto& table = loadRatioTable(8, cutoff);
  int in, out;
  // 9/1000 is 0.009, far below the smallest key of 0.125, so the table has no ratio to offer in
  // either direction and the call raises a signal instead of returning false.
  EXPECT_EQ(signalOf([&] { proposeRatio(1000, 9, 8, table, in, out); }).code(), 3);
  EXPECT_EQ(signalOf([&] { proposeRatio(9, 1000, 8, table, in, out); }).code(), 3);
}

TEST(ScalerKernels, EverySetIsSymmetricUnitSumAndSharperThanSoft) {
  // In the first equalRows rows the soft and sharp kernels are identical. In the later ones the
  // sharp kernel must have the lower minimum, meaning deeper negative lobes or a smaller edge
  // value.
  struct Selection {
    int sensor, taps;
    double selector;
    int rows, equalRows;
  };
  const Selection selections[] = {{0, 0, 0.5, 17, 1},  {1, 6, 0.0, 9, 0},   {2, 6, 0.5, 9, 0},
                                  {4, 9, 0.5, 12, 3},  {0, 11, 0.5, 12, 2}, {0, 13, 0.5, 14, 4},
                                  {2, 15, 0.5, 12, 0}, {3, 9, 0.5, 13, 0},  {3, 11, 0.5, 13, 2},
                                  {3, 6, 0.5, 9, 0}};
  for (const Selection& s : selections) {
    // A copy is passed because the call replaces an automatic length: 0 comes back as 51, the
    // width of the stored rows.
    int taps = s.taps;
    const KernelTableSet& set = loadKernelTables(s.sensor, taps, s.selector);
    SCOPED_TRACE(testing::Message() << "sensor " << s.sensor << " taps " << s.taps);
    EXPECT_EQ(taps, s.taps == 0 ? 51 : s.taps);
    ASSERT_EQ(set.rows(), s.rows);
    for (int r = 0; r < set.rows(); ++r) {
      for (const auto* row : {&set.soft[r], &set.sharp[r]}) {
        ASSERT_EQ(static_cast<int>(row->size()), taps);
        // The stored values are rounded decimals, so a row misses 1 slightly. The tight sum is
        // reached later, when phaseFilter normalises.
        EXPECT_NEAR(sum(*row), 1.0, 2e-5) << "row " << r;
        for (int j = 0; j < taps; ++j) EXPECT_DOUBLE_EQ((*row)[j], (*row)[taps - 1 - j]);
      }
      double softLow = *std::min_element(set.soft[r].begin(), set.soft[r].end());
      double sharpLow = *std::min_element(set.sharp[r].begin(), set.sharp[r].end());
      if (r < s.equalRows) {
        EXPECT_EQ(set.soft[r], set.sharp[r]) << "row " << r;
      } else {
        EXPECT_LT(sharpLow, softLow) << "row " << r;
      }
      if (r > 0) {
        // A cutoff is bracketed between neighbouring keys, so the keys have to rise strictly; two
        // equal keys would leave an interval of zero width.
        EXPECT_LT(set.keys[r - 1], set.keys[r]);
      }
    }
  }
}

TEST(ScalerKernels, DefaultSetSupportsAndReferenceRows) {
  int taps = 0;
  const KernelTableSet& automatic = loadKernelTables(0, taps, 0.5);
  const std::vector<int> counts = {51, 47, 45, 41, 35, 31, 23, 19, 15, 13, 11, 9, 9, 9, 9, 9, 9};
  EXPECT_EQ(automatic.tapCounts, counts);
  for (int r = 0; r < automatic.rows(); ++r) {
    // Each automatic row is 51 wide, with its shorter kernel centred between zeros. For 35 taps
    // the padding is (51 - 35) / 2 = 8, so entries 8 to 42 are non-zero.
    int pad = (51 - counts[r]) / 2;
    for (int j = 0; j < 51; ++j) {
      bool inside = j >= pad && j < pad + counts[r];
      if (inside) {
        EXPECT_NE(automatic.soft[r][j], 0.0) << r << "," << j;
      } else {
        EXPECT_EQ(automatic.soft[r][j], 0.0) << r << "," << j;
      }
    }
  }
  int nine = 9;
  const KernelTableSet& generic = loadKernelTables(0, nine, 0.5);
  EXPECT_DOUBLE_EQ(generic.keys[4], 0.5);
  EXPECT_DOUBLE_EQ(generic.soft[4][3], 0.283385);
  EXPECT_DOUBLE_EQ(generic.sharp[4][4], 0.438028);
  EXPECT_DOUBLE_EQ(generic.sharp[11][4], 1.09248);
  // Nine taps are padded by (51 - 9) / 2 = 21, so entries 21 to 29 of the last automatic row must
  // repeat row 11 of the nine-tap set.
  for (int j = 0; j < 9; ++j) EXPECT_DOUBLE_EQ(automatic.soft[16][21 + j], generic.soft[11][j]);

  int tarn = 13;
  CicSignal s = signalOf([&] { loadKernelTables(3, tarn, 0.5); });
  EXPECT_EQ(s.code(), 3);
  EXPECT_STREQ(s.message(), "Unknown Tap parameter for TARN4");
}

TEST(ScalerKernels, TapCountFollowsTheBracketedCutoff) {
  int taps = 0;
  const KernelTableSet& set = loadKernelTables(0, taps, 0.5);
  // Small cutoffs need long kernels: 0.02 gets the longest, 51 taps, and 0.8 the shortest, 9. 0.25
  // and 0.27 fall into the same bracket and share 35.
  EXPECT_EQ(tapCountFor(set.keys, set.tapCounts, 0.25), 35);
  EXPECT_EQ(tapCountFor(set.keys, set.tapCounts, 0.27), 35);
  EXPECT_EQ(tapCountFor(set.keys, set.tapCounts, 0.02), 51);
  EXPECT_EQ(tapCountFor(set.keys, set.tapCounts, 0.8), 9);
  FilterCalculator calc;
  EXPECT_EQ(calc.recommendedTaps(1000, 1000, 0.5), 9);
  // 4000 to 1000 is a cutoff of 0.25, so the calculator has to agree with the direct lookup above.
  EXPECT_EQ(calc.recommendedTaps(4000, 1000, 0.5), 35);

  // Below the first key the first row is taken unchanged.
  int six = 6;
  const KernelTableSet& sixSet = loadKernelTables(0, six, 0.5);
  // The fourth argument mixes the two tables: 0.0 returns the soft row and 1.0 the sharp one,
  // compared here for exact equality.
  EXPECT_EQ(blendKernel(0.3, 0.2, 0.5, 0.0, six, sixSet, false), sixSet.soft[0]);
  EXPECT_EQ(blendKernel(0.3, 0.2, 0.5, 1.0, six, sixSet, false), sixSet.sharp[0]);
}

TEST(ScalerPhases, LayoutsOfThePeriod) {
  struct Case {
    int in, out, taps, mode, bias;
    std::vector<double> offsets;
    std::vector<int> steps;
    int centre;
  };
  // At 3:2 outputs lie 1.5 inputs apart, so 0.25 is followed by 1.75. The nearest sample is 2,
  // which gives step 2 and offset -0.25; then 3.25 gives step 1 and 0.25 again. Six taps count
  // from the sample below, so 1.75 becomes step 1 with offset 0.75. The steps of a period add up
  // to the input part.
  const Case cases[] = {
      {3, 2, 9, 0, 1, {0.25, -0.25}, {2, 1}, 0},
      {2, 3, 9, 1, 1, {-1.0 / 6, 0.5, 1.0 / 6}, {0, 1, 1}, 0},
      {2, 3, 9, 0, 1, {1.0 / 3, 0.0, -1.0 / 3}, {1, 1, 0}, 0},
      {1, 1, 9, 0, 1, {0.0}, {1}, 0},
      {4, 1, 35, 0, 0, {0.0}, {4}, 2},
      {3, 2, 6, 0, 1, {0.25, 0.75}, {1, 2}, 1},
  };
  for (const Case& c : cases) {
    std::vector<double> offsets;
    std::vector<int> steps;
    int centre = computePhases(c.in, c.out, c.taps, c.mode, c.bias, offsets, steps);
    SCOPED_TRACE(testing::Message() << c.in << ":" << c.out << " mode " << c.mode);
    ASSERT_EQ(offsets.size(), c.offsets.size());
    for (size_t i = 0; i < offsets.size(); ++i) EXPECT_NEAR(offsets[i], c.offsets[i], 1e-12);
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(centre, c.centre);
  }
}

TEST(ScalerPhases, PhaseFilterShiftsTapersAndMirrors) {
  int taps = 9;
  const KernelTableSet& set = loadKernelTables(0, taps, 0.5);
  const std::vector<double>& kernel = set.soft[4];
  std::vector<double> centred = phaseFilter(kernel, 0.0, 9, 0, 0.2);
  std::vector<double> w = hamming(9);
  std::vector<double> expected(9);
  // The strength of 0.2 blends the window with a constant: the middle tap keeps factor 1 and the
  // outermost get 0.8 + 0.2 * 0.08 = 0.816. Tapering lowers the sum, so the division by the total
  // has to come afterwards.
  for (int n = 0; n < 9; ++n) expected[n] = kernel[n] * (0.8 + 0.2 * w[n]);
  double total = sum(expected);
  for (int n = 0; n < 9; ++n) EXPECT_NEAR(centred[n], expected[n] / total, 1e-12);

  std::vector<double> right = phaseFilter(kernel, 0.25, 9, 0, 0.2);
  std::vector<double> left = phaseFilter(kernel, -0.25, 9, 0, 0.2);
  // The kernel is symmetric, so shifting by the opposite offset must give the same filter read
  // backwards.
  for (int n = 0; n < 9; ++n) EXPECT_NEAR(left[n], right[8 - n], 1e-15);
  EXPECT_NEAR(sum(right), 1.0, 1e-12);

  // Even taps at offset 0: the half-pixel case with the longer window, mirrored.
  int six = 6;
  const KernelTableSet& sixSet = loadKernelTables(0, six, 0.5);
  std::vector<double> half = phaseFilter(sixSet.soft[3], 0.0, 6, 0, 0.2);
  // Only the first six of these seven weights are used. Their peak at index 3 lies beside the
  // centre of six taps at 2.5, so the result is lopsided and its direction matters.
  std::vector<double> w7 = hamming(7);
  std::vector<double> d(6);
  for (int n = 0; n < 6; ++n) {
    for (int j = 0; j < 6; ++j) {
      // The kernel is shifted by half a sample through a sinc sum. n - j - 0.5 is never zero, so
      // the division needs no special case for the centre of the sinc.
      double x = n - j - 0.5;
      d[n] += sixSet.soft[3][j] * std::sin(M_PI * x) / (M_PI * x);
    }
    d[n] *= 0.8 + 0.2 * w7[n];
  }
  double dTotal = sum(d);
  // The filter comes back in reverse order, hence 5 - n on the expected side.
  for (int n = 0; n < 6; ++n) EXPECT_NEAR(half[n], d[5 - n] / dTotal, 1e-12);
}

TEST(ScalerQuantiser, SetsSumExactlyToThePowerOfTwo) {
  EXPECT_EQ(quantiseSet({0.25, 0.5, 0.25}, 12), (std::vector<int>{1024, 2048, 1024}));
  // Each third of 4096 is 1365.33 and would round to 1365, leaving the sum at 4095. The missing
  // unit goes to the first entry.
  EXPECT_EQ(quantiseSet({1.0 / 3, 1.0 / 3, 1.0 / 3}, 12), (std::vector<int>{1366, 1365, 1365}));
  // A set that sums to nothing stays at zero instead of being forced up to the power of two. The
  // next one sums to 0.00005, about 0.2 at 12 bits, and is treated the same way.
  EXPECT_EQ(quantiseSet({0.0, 0.0, 0.0}, 16), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(quantiseSet({0.5, -0.49995}, 12), (std::vector<int>{0, 0}));
  // Ten equal fractions jump over the window at one threshold: the bounded
  // search gives up and the first entry takes the difference.
  std::vector<int> tenths = quantiseSet(std::vector<double>(10, 0.1), 12);
  // Each tenth is 409.6: ten times 409 gives 4090 and ten times 410 gives 4100, so no common
  // rounding threshold reaches 4096.
  EXPECT_EQ(sum(tenths), 4096);
  for (int p : {12, 16}) {
    int taps = 0;
    const KernelTableSet& set = loadKernelTables(0, taps, 0.5);
    for (const auto& row : set.sharp) EXPECT_EQ(sum(quantiseSet(row, p)), 1LL << p);
  }
  // -0.3 * 4096 is -1228.8 and becomes -1228, not the nearest integer -1229. Together with the
  // -1023 expected for -0.25 in ProposedRatioAndFixedResults, this fits adding a half and then
  // cutting towards zero.
  EXPECT_EQ(quantiseOffset(-0.3, 12), -1228);
  EXPECT_EQ(quantiseOffset(0.25, 16), 16384);
}

TEST(ScalerQuantiser, PhaseBankSlotsFollowTheAccumulator) {
  std::vector<std::vector<double>> bank = designPhaseBank(3, 2, 0.5, 0.5, 0, 9, 0.2, 0.5);
  // The bank has 32 slots even for a period of two outputs. An offset of 0.765625 times 32 is 24.5
  // and lands in slot 24, while the filter there is built for the exact offset and not for 24/32.
  ASSERT_EQ(bank.size(), 32u);
  int taps = 9;
  const KernelTableSet& set = loadKernelTables(0, taps, 0.5);
  std::vector<double> kernel = blendKernel(2.0 / 3, 0.2, 0.5, 0.5, taps, set, false);
  // Accumulator 12845056 (slot 24, offset 0.765625), then 4456448 (slot 8, 0.265625).
  EXPECT_EQ(bank[24], phaseFilter(kernel, 0.765625, 9, 1, 0.2));
  EXPECT_EQ(bank[8], phaseFilter(kernel, 0.265625, 9, 1, 0.2));
  for (int k = 0; k < 32; ++k) {
    if (k != 8 && k != 24) {
      EXPECT_EQ(bank[k], std::vector<double>(9, 0.0)) << k;
    }
  }
  // A reduced output part above 32 uses every slot at k/32.
  std::vector<std::vector<double>> fine = designPhaseBank(1001, 1000, 0.5, 0.5, 0, 9, 0.2, 0.5);
  std::vector<double> kernelFine = blendKernel(1000.0 / 1001, 0.2, 0.5, 0.5, taps, set, false);
  for (int k = 0; k < 32; ++k) {
    std::vector<double> expected = phaseFilter(kernelFine, k / 32.0, 9, 1, 0.2);
    for (int j = 0; j < 9; ++j) EXPECT_NEAR(fine[k][j], expected[j], 1e-12);
  }
  // Ratios of 128 and more must not overflow the accumulator arithmetic.
  std::vector<std::vector<double>> steep = designPhaseBank(4000, 3, 0.5, 0.5, 0, 9, 0.2, 0.5);
  // Unused slots are all zero and a designed filter sums to about 1, so a non-zero sum marks a
  // slot in use. Three outputs per period can reach at most three slots.
  int used = 0;
  for (const auto& s : steep) used += sum(s) != 0.0;
  EXPECT_GE(used, 1);
  EXPECT_LE(used, 3);
}

// Each test gets a new calculator and a new capture. The captured lines are shared static storage,
// which the capture's constructor empties, so nothing carries over from an earlier test.
class FilterCalculatorTest : public testing::Test {
 protected:
  FilterCalculator calc;
  ReportCapture reports;
};

TEST_F(FilterCalculatorTest, ValidationNamesTheFirstBadValue) {
  struct Case {
    int in, out;
    double sharp, freq, peaking;
    int sensor, taps;
    unsigned phases, precision;
    int format;
    bool fixCentre;
    const char* message;
  };
  // The rows break one value or one pairing of an otherwise valid request. A peaking of 0.3, for
  // instance, is in range but refused with nine taps, while WorkedDesigns uses it with six.
  const Case cases[] = {
      {0, 5, 0.5, 0.5, 0, 0, 9, 0, 12, 0, false, "Illegal size of in value!"},
      {5, 0, 0.5, 0.5, 0, 0, 9, 0, 12, 0, false, "Illegal size of out value!"},
      {5, 5, 0.5, 1.5, 0, 0, 9, 0, 12, 0, false, "Illegal size of frequencyValue value!"},
      {5, 5, -0.1, 0.5, 0, 0, 9, 0, 12, 0, false, "Illegal size of sharpeningValue value!"},
      {5, 5, 0.5, 0.5, 2, 0, 6, 0, 12, 0, false, "Illegal size of peaking value!"},
      {5, 5, 0.5, 0.5, 0.3, 0, 9, 0, 12, 0, false,
       "Illegal  parameter combination for peaking/taps !"},
      {5, 5, 0.5, 0.5, 0, 0, 9, 12, 12, 0, false, "Illegal size of maxPhaseNumber value!"},
      {5, 5, 0.5, 0.5, 0, 0, 9, 0, 14, 0, false, "Illegal size of precisionInBit value!"},
      {5, 5, 0.5, 0.5, 0, 0, 9, 16, 12, 1, false,
       "Illegal maxPhaseNumber value for chosen ScalerFormat !"},
      {5, 5, 0.5, 0.5, 0, 3, 15, 0, 12, 0, false,
       "Illegal size of numberOfTaps value for chosen SensorID!"},
      {5, 5, 0.5, 0.5, 0, 1, 15, 0, 12, 0, false,
       "Illegal size of numberOfTaps value for chosen SensorID !"},
      {5, 5, 0.5, 0.5, 0, 2, 7, 0, 12, 0, false,
       "Illegal size of numberOfTaps value for chosen SensorID !"},
      {5, 5, 0.5, 0.5, 0, 5, 9, 0, 12, 0, false, "Illegal SensorID value!"},
      {5, 5, 0.5, 0.5, 0, 0, 0, 32, 12, 1, false,
       "Illegal numberOfTaps value for chosen ScalerFormat !"},
  };
  const FixedScalerFilter* before = nullptr;
  calc.designFilterFixed(&before, 3, 2, 0.5, 0.5, 0, 0, 9, 0, 12, 0);
  // The result is copied because the pointer leads to the calculator's own storage, which a
  // failing call could change along with the value it is compared to.
  FixedScalerFilter kept = *before;
  for (const Case& c : cases) {
    CicSignal s = signalOf([&] {
      // The output pointer may be null; the result is then read through fixedResult.
      calc.designFilterFixed(nullptr, c.in, c.out, c.sharp, c.freq, c.peaking, c.sensor, c.taps,
                             c.phases, c.precision, c.format);
    });
    EXPECT_EQ(s.code(), 3) << c.message;
    EXPECT_STREQ(s.message(), c.message);
    // A request refused by validation leaves the previous design in place, unlike the later
    // failures, which empty it.
    EXPECT_EQ(calc.fixedResult()->coefficients, kept.coefficients) << c.message;
  }
  // The floating design takes a precision of 0 in the tests below, but refuses the 12 that the
  // fixed design accepts.
  CicSignal precision = signalOf([&] { calc.designFilter(nullptr, 3, 2, 0.5, 0.5, 0, 0, 9, 0, 12, 0); });
  EXPECT_STREQ(precision.message(), "Illegal size of precisionInBit value!");
  // Validation failures are thrown without being reported; failures at later stages do both.
  EXPECT_TRUE(reports.lines().empty());
}

TEST_F(FilterCalculatorTest, WorkedDesigns) {
  const FloatingScalerFilter* f = nullptr;
  int centre = -1;
  // 1000:1000 reduces to 1:1, so the period is a single output with one filter, offset 0 and a
  // step of one input.
  calc.designFilterCentred(&f, &centre, 1000, 1000, 0.5, 0.5, 0, 0, 9, 0, 0, false);
  ASSERT_EQ(f->coefficients.size(), 1u);
  EXPECT_EQ(f->steps, std::vector<int>{1});
  EXPECT_EQ(f->phaseOffsets, std::vector<double>{0.0});
  EXPECT_EQ(centre, 0);

  // The sizes reduce to 3:2, which gives two filters with the offsets and steps of the first case
  // in LayoutsOfThePeriod.
  calc.designFilter(&f, 1920, 1280, 0.5, 0.5, 0, 0, 9, 0, 0, 0);
  EXPECT_EQ(f->phaseOffsets, (std::vector<double>{0.25, -0.25}));
  EXPECT_EQ(f->steps, (std::vector<int>{2, 1}));
  EXPECT_EQ(calc.centreOffset(), 0);
  for (const auto& set : f->coefficients) EXPECT_NEAR(sum(set), 1.0, 1e-12);

  // The final true selects the 2:3 layout that starts at -1/6 instead of the one starting at 1/3.
  calc.designFilterCentred(&f, &centre, 1280, 1920, 0.5, 0.5, 0, 0, 9, 0, 0, true);
  EXPECT_EQ(f->steps, (std::vector<int>{0, 1, 1}));
  EXPECT_NEAR(f->phaseOffsets[0], -1.0 / 6, 1e-12);

  // Peaking stands in for sharpening on six taps, without taper.
  calc.designFilter(&f, 2, 1, 0.9, 0.5, 0.3, 0, 6, 0, 0, 0);
  int six = 6;
  const KernelTableSet& set = loadKernelTables(0, six, 0.5);
  // The cutoff is 1/2, and the peaking of 0.3 takes the place where the sharpening of 0.9 would
  // otherwise stand.
  std::vector<double> kernel = blendKernel(0.5, 0.2, 0.5, 0.3, six, set, false);
  EXPECT_EQ(f->coefficients[0], phaseFilter(kernel, f->phaseOffsets[0], 6, 0, 0.0));

  // Automatic length at 4:1 designs one 35-tap filter.
  calc.designFilter(&f, 4000, 1000, 0.5, 0.5, 0, 0, 0, 0, 0, 0);
  ASSERT_EQ(f->coefficients.size(), 1u);
  EXPECT_EQ(f->coefficients[0].size(), 35u);
  CicSignal detail = signalOf([&] { calc.designFilter(&f, 4000, 1000, 0.5, 0.6, 0, 0, 0, 0, 0, 0); });
  EXPECT_STREQ(detail.message(),
               "Illegal Frequency or Sharpness value for this Rescaling ratio, set frequency and "
               "sharpness to 0.5!");
  // The failed request has emptied the stored design, so the earlier 35-tap result is gone and
  // must not be read through f any more.
  EXPECT_TRUE(calc.floatingResult()->coefficients.empty());
}

TEST_F(FilterCalculatorTest, ProposedRatioAndFixedResults) {
  const FixedScalerFilter* fixed = nullptr;
  calc.designFilterFixed(&fixed, 1921, 1280, 0.5, 0.5, 0, 0, 9, 8, 12, 0);
  EXPECT_EQ(fixed->coefficients.size(), 2u);
  EXPECT_EQ(calc.proposedSize(), 852.0);
  // At 12 bits 0.25 becomes 1024, while -0.25 becomes -1023: the integer offsets are not mirror
  // images of each other.
  EXPECT_EQ(fixed->phaseOffsets, (std::vector<int>{1024, -1023}));
  for (const auto& set : fixed->coefficients) EXPECT_EQ(sum(set), 4096);

  calc.designFilterFixed(&fixed, 3, 2, 0.5, 0.5, 0, 0, 9, 0, 16, 0);
  for (const auto& set : fixed->coefficients) EXPECT_EQ(sum(set), 65536);
  EXPECT_EQ(fixed->precisionInBit, 16);

  calc.designFilterFixed(&fixed, 3, 2, 0.5, 0.5, 0, 0, 9, 32, 16, 1);
  // Format 1 works at 12 bits whatever precision was requested, so the 16 passed above is replaced
  // and the filters sum to 4096.
  EXPECT_EQ(fixed->precisionInBit, 12);
  EXPECT_EQ(fixed->coefficients.size(), 32u);
  // In a bank the slot number stands for the phase, so no separate offsets are delivered. For 3:2
  // slot 24 is in use and slot 0 stays empty.
  EXPECT_TRUE(fixed->phaseOffsets.empty());
  EXPECT_EQ(sum(fixed->coefficients[24]), 4096);
  EXPECT_EQ(sum(fixed->coefficients[0]), 0);
}

TEST_F(FilterCalculatorTest, FailuresAfterValidationAreReportedOnceAndEmptyTheResults) {
  struct Case {
    int in, out, sensor, taps;
    unsigned phases;
    int format;
    int code;
    const char* message;
  };
  // All of these pass validation and fail in a later stage: at the kernel tables, the format, the
  // ratio lookup or the length of the period. 1:1000003 cannot be reduced, so its period would
  // hold 1000003 outputs.
  const Case cases[] = {
      {3, 2, 3, 13, 0, 0, 3, "Unknown Tap parameter for TARN4"},
      {3, 2, 0, 9, 0, 5, 3, "Unknown ScalerFormat"},
      {1000, 9, 0, 9, 8, 0, 3,
       "Rescaling ratio lies beyond the ratio table of the max phase number!"},
      {1, 1000003, 0, 9, 0, 0, 3, "Rescaling period too long for a filter design!"},
      {2, 1000003, 0, 9, 32, 1, 3, "Rescaling period too long for a filter design!"},
  };
  for (const Case& c : cases) {
    // A successful design comes first, so that the empty result below proves the failure cleared
    // it. The lines are emptied afterwards so that the count covers the failing call alone.
    calc.designFilterFixed(nullptr, 3, 2, 0.5, 0.5, 0, 0, 9, 0, 12, 0);
    reports.lines().clear();
    CicSignal s = signalOf([&] {
      calc.designFilterFixed(nullptr, c.in, c.out, 0.5, 0.5, 0, c.sensor, c.taps, c.phases, 12,
                             c.format);
    });
    EXPECT_EQ(s.code(), c.code);
    EXPECT_STREQ(s.message(), c.message);
    EXPECT_EQ(reports.lines().size(), 1u) << c.message;
    EXPECT_TRUE(calc.fixedResult()->coefficients.empty());
  }
  double low, high;
  calc.frequencyRange(3, 2, 0, &low, &high);
  // The cutoff of 3:2 is 2/3, so the upper bound is 0.1333 / 0.4 + 0.5, about 0.8333. Enlarging,
  // as in 2:3 below, ends at 0.5.
  EXPECT_NEAR(high, (0.8 - 2.0 / 3) / 0.4 + 0.5, 1e-12);
  EXPECT_NEAR(low, 0.0, 1e-12);
  calc.frequencyRange(2, 3, 0, &low, &high);
  EXPECT_EQ(low, 0.0);
  EXPECT_EQ(high, 0.5);
  // At 4:1 the range shrinks to the single value 0.5, in line with the message that WorkedDesigns
  // expects for this ratio.
  calc.sharpnessRange(4000, 1000, &low, &high);
  EXPECT_EQ(low, 0.5);
  EXPECT_EQ(high, 0.5);
}
