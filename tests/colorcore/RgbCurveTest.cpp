/*
 * Checks curves that turn one signal value into an RGB triple: sampling into integer tables,
 * composition from channel curves, a pre-curve shared by the channels, and banded false colours.
 * Two tiny curves whose results can be worked out by hand feed the composite ones, and evalRgb
 * gathers the three output references into one value to compare. Curves are handed over by address
 * from the test's own stack frame, so they have to outlive the evaluations that use them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "colorcore/curves/cicFalseColorLut.h"
#include "base/ThreadPool.h"
#include "colorcore/curves/cicLutFunc.h"
#include "colorcore/curves/cicLutFuncCdl.h"
#include "colorcore/curves/cicLutFuncTriple.h"
#include "colorcore/errors/cicSignal.h"
#include "colorcore/curves/cicVestaGammaCurve.h"
#include "colorcore/maths/cicMath.h"
#include "colorcore/parallel/cicParallelRows.h"

using namespace CameraImageCore;

namespace {

// Keeps 0 and 1 in place, so it differs from the identity only in between: 0.5 gives 0.25.
class SquareCurve : public LutFunc {
 public:
  double eval(double x) const override { return x * x; }
};

// Leaves the 0 to 1 range at the top, since 1 gives 1.1, which makes the clamp of integer tables
// visible.
class AddTenthCurve : public LutFunc {
 public:
  double eval(double x) const override { return x + 0.1; }
};

struct Rgb {
  double r, g, b;
};

// The members of c start uninitialised, so the result relies on eval writing all three references.
Rgb evalRgb(const LutFuncRgb& f, double x) {
  Rgb c;
  f.eval(x, c.r, c.g, c.b);
  return c;
}

TEST(LutFuncRgb, SixteenBitSamplingLayouts) {
  std::vector<uint16_t> table(9);
  // Three points put the inputs at 0, 0.5 and 1. With false the three channels of a point lie side
  // by side; with true each channel is one run of three.
  identityLutFuncRgb()->sample16(3, table.data(), false, 100);
  EXPECT_EQ(table, (std::vector<uint16_t>{0, 0, 0, 50, 50, 50, 100, 100, 100}));
  identityLutFuncRgb()->sample16(3, table.data(), true, 100);
  EXPECT_EQ(table, (std::vector<uint16_t>{0, 50, 100, 0, 50, 100, 0, 50, 100}));

  SquareCurve square;
  AddTenthCurve shifted;
  LutFuncTriple triple(&square, identityLutFunc(), &shifted);
  double values[9];
  triple.sample(3, values, true);
  // Red is squared, green passes through and blue gains 0.1. Sampling into doubles does not clamp,
  // so the last entry stays 1.1.
  const double planar[9] = {0, 0.25, 1, 0, 0.5, 1, 0.1, 0.6, 1.1};
  for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(values[i], planar[i]) << i;
  triple.sample16(3, table.data(), false, 1000);
  // The middle point gives 0.25, 0.5 and 0.6, hence 250, 500 and 600. The last blue value would be
  // 1100 and is held at the full scale of 1000.
  EXPECT_EQ(table, (std::vector<uint16_t>{0, 0, 100, 250, 500, 600, 1000, 1000, 1000}));
}

// CDL tables are sampled in batches with the powers four at a time: every
// entry, on one thread or on a pool, in either layout, is the code that
// evaluating its point on its own gives.
TEST(LutFuncTriple, BatchedCdlTablesEqualPointByPointEvaluation) {
  const struct {
    double slope, offset, power;
  } cases[] = {{1, 0, 1},      {1.3, 0.04, 0.8}, {0.5, -0.5, 2},  {2, 0.5, 0.5},    {0.93, 0.01, 1.7},
               {1.61, -0.2, 1.01}, {0.7, 0.3, 0.55}, {1.17, 0, 1.37}, {1.9, -0.13, 1.99}};
  ThreadPool pool("CdlTest", 3);
  const ParallelRows rows[] = {ParallelRows(), ParallelRows(&pool, 3)};
  constexpr int kCount = 65536;
  std::vector<double> x(kCount);
  double walk = 0.0;
  // Repeated addition can differ from i / (kCount - 1) in the last bits. The comparison below asks
  // for equal codes, so a point that is slightly off could flip one lying at a rounding edge.
  for (double& v : x) {
    v = walk;
    walk += 1.0 / (kCount - 1);
  }
  for (const auto& c : cases) {
    // Green negates the offset and takes 2.5 - power, so a power of 0.8 on red meets 1.7 on green.
    // The largest power in the list, 2, still leaves green a positive 0.5.
    const LutFuncCdl red(c.slope, c.offset, c.power), green(c.slope, -c.offset, 2.5 - c.power),
        blue(1, 0, c.power);
    const LutFuncTriple triple(&red, &green, &blue);
    const LutFunc* channels[3] = {&red, &green, &blue};
    for (const ParallelRows& r : rows) {
      for (bool planar : {false, true}) {
        std::vector<uint16_t> table(3 * kCount);
        triple.sample16(kCount, table.data(), planar, 65535, r);
        // Mismatches are counted and checked once per table, so a broken table gives one failure
        // instead of up to 196608.
        size_t differing = 0;
        for (int i = 0; i < kCount; ++i) {
          for (int ch = 0; ch < 3; ++ch) {
            const uint16_t expected = toUnsigned16(channels[ch]->eval(x[i]), 65535);
            differing += table[planar ? ch * kCount + i : 3 * i + ch] != expected;
          }
        }
        EXPECT_EQ(differing, 0u) << c.slope << " " << c.offset << " " << c.power << (planar ? " planar" : "")
                                 << (r.isParallel() ? " pool" : "");
      }
    }
  }
}

TEST(LutFuncTriple, ChannelsAreIndependent) {
  LutFuncTriple defaulted;
  Rgb c = evalRgb(defaulted, 0.3);
  EXPECT_EQ(c.r, 0.3);
  EXPECT_EQ(c.g, 0.3);
  EXPECT_EQ(c.b, 0.3);

  SquareCurve square;
  defaulted.set(1, &square);
  EXPECT_EQ(defaulted.get(1), &square);
  EXPECT_DOUBLE_EQ(evalRgb(defaulted, 0.3).g, 0.09);
  // Channels outside 0..2 are ignored.
  defaulted.set(3, nullptr);
  defaulted.set(-1, nullptr);
  // Reading a channel that does not exist yields the shared identity curve, not null, so the
  // result can be evaluated without a check.
  EXPECT_EQ(defaulted.get(7), identityLutFunc());
  EXPECT_DOUBLE_EQ(evalRgb(defaulted, 0.3).b, 0.3);
}

TEST(VestaGammaCurve, PreCurveThenChannelCurve) {
  SquareCurve square;
  AddTenthCurve shifted;
  VestaGammaCurve curve;
  // The pre-curve runs first: 0.5 becomes 0.25 and red then adds 0.1 to reach 0.35. The opposite
  // order would give 0.36.
  curve.setPreCurve(&square);
  curve.set(0, &shifted);
  Rgb c = evalRgb(curve, 0.5);
  EXPECT_DOUBLE_EQ(c.r, 0.35);
  EXPECT_DOUBLE_EQ(c.g, 0.25);
  EXPECT_DOUBLE_EQ(c.b, 0.25);
  // A channel taken alone carries the pre-curve too.
  EXPECT_DOUBLE_EQ(curve.get(0)->eval(0.5), 0.35);
  EXPECT_DOUBLE_EQ(curve.get(2)->eval(0.5), 0.25);

  // The three constructor arguments are the channel curves; none is a pre-curve. Channel 0
  // therefore gives 0.5 + 0.1 = 0.6, where a squaring pre-curve would have led to 0.35.
  VestaGammaCurve built(&shifted, &shifted, &square);
  EXPECT_DOUBLE_EQ(built.get(2)->eval(0.5), 0.25);
  EXPECT_DOUBLE_EQ(built.get(0)->eval(0.5), 0.6);
}

TEST(FalseColorLut, FirstBandHoldingTheSignalPaints) {
  FalseColorLut lut(builtInFalseColorTable(), FalseColorLut::kBuiltInCount);
  struct Case {
    double signal;
    Rgb expected;
  } cases[] = {
      {0.0, {0.699999988079071, 0, 1}},
      {0.11, {0, 1, 0}},
      {0.0019000000320374966, {0, 0, 1}},  // low bound included
      {0.9753999710083008, {1, 0, 0}},     // high bound of yellow excluded
      {0.95, {1, 1, 0}},
      {0.22, {1, 0.699999988079071, 0.699999988079071}},
      {1.2, {1.2, 1.2, 1.2}},              // no band: grey
      {0.5, {0.5, 0.5, 0.5}},
      {-0.01, {-0.01, -0.01, -0.01}},      // negative: grey
  };
  // The colours are compared exactly, which is why the table above spells out 0.699999988079071,
  // the float 0.7 widened to double, and not 0.7.
  for (const Case& c : cases) {
    Rgb out = evalRgb(lut, c.signal);
    EXPECT_EQ(out.r, c.expected.r) << c.signal;
    EXPECT_EQ(out.g, c.expected.g) << c.signal;
    EXPECT_EQ(out.b, c.expected.b) << c.signal;
  }

  // Bands are looked up on the result of the pre-curve: sqrt(0.11) is squared back to about 0.11,
  // which lies in the green band.
  SquareCurve square;
  lut.setPreCurve(&square);
  EXPECT_EQ(evalRgb(lut, std::sqrt(0.11)).g, 1.0);

  // Overlapping bands: table order decides.
  const FalseColorEntry overlapping[2] = {{0.0, 0.5, 1, 0, 0}, {0.2, 0.8, 0, 1, 0}};
  FalseColorLut two(overlapping, 2);
  // 0.3 lies in both bands and takes the red of the first; 0.6 lies in the second alone and turns
  // green.
  EXPECT_EQ(evalRgb(two, 0.3).r, 1.0);
  EXPECT_EQ(evalRgb(two, 0.6).g, 1.0);
}

TEST(FalseColorLut, EntryOutsideTheTableRaisesCodeThree) {
  FalseColorLut lut(builtInFalseColorTable(), FalseColorLut::kBuiltInCount);
  double low, high, r, g, b;
  lut.entry(5, low, high, r, g, b);
  EXPECT_EQ(low, 0.9753999710083008);
  EXPECT_EQ(high, 1.100000023841858);
  // Index 5 above is the last entry, so 6 is the first one past the end and -1 covers the lower
  // side.
  for (int index : {6, -1}) {
    try {
      lut.entry(index, low, high, r, g, b);
      ADD_FAILURE() << index;
    } catch (const CicSignal& signal) {
      EXPECT_EQ(signal.code(), 3);
      EXPECT_STREQ(signal.message(), "index exceeds color table size");
      // The location is compared as literal text, so it has to stay the same even when the raising
      // code moves.
      EXPECT_STREQ(signal.where(), "../../src/cicFalseColorLut.cpp:66 ERROR");
    }
  }
  // Without entries, index 0 is already out of range, yet evaluation still works and paints grey.
  FalseColorLut empty;
  EXPECT_THROW(empty.entry(0, low, high, r, g, b), CicSignal);
  EXPECT_EQ(evalRgb(empty, 0.11).g, 0.11);
}

}  // namespace
