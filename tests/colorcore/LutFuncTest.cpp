/*
 * Checks one-dimensional curve functions against hand-computed values, std::pow formulas and
 * OpenColorIO. Two small curves defined here, a square and an added tenth, make it visible in
 * which order the composite and the gain apply their parts. The table classes get integer samples
 * with a full-scale value, so 200 at full scale 1000 reads as 0.2. Wrappers are handed plain
 * pointers to curves on the stack, which therefore have to outlive them. For the OpenColorIO
 * comparisons ocioApply sends one value through a transform, and the float result is held against
 * the double result of the curve.
 */
#include <gtest/gtest.h>

#include <OpenColorIO/OpenColorIO.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "colorcore/curves/cicInverseLutFunc.h"
#include "colorcore/interpolation/cicLinearInterpolator.h"
#include "colorcore/curves/cicLut.h"
#include "colorcore/curves/cicLutComposite.h"
#include "colorcore/curves/cicLutFuncCdl.h"
#include "colorcore/curves/cicLutFuncGain.h"
#include "colorcore/curves/cicLutInverse.h"
#include "colorcore/curves/cicPfwl.h"
#include "colorcore/curves/cicPowerFunc.h"

namespace OCIO = OCIO_NAMESPACE;
using namespace CameraImageCore;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

class Square : public LutFunc {
 public:
  double eval(double x) const override { return x * x; }
};

class AddTenth : public LutFunc {
 public:
  double eval(double x) const override { return x + 0.1; }
};

// Runs one channel value through an OpenColorIO transform (float32, no
// optimisation that would approximate).
float ocioApply(const OCIO::ConstTransformRcPtr& transform, float value) {
  OCIO::ConstConfigRcPtr config = OCIO::Config::CreateRaw();
  OCIO::ConstCPUProcessorRcPtr cpu = config->getProcessor(transform)->getOptimizedCPUProcessor(
      OCIO::BIT_DEPTH_F32, OCIO::BIT_DEPTH_F32, OCIO::OPTIMIZATION_NONE);
  // The three channels get the same value, so a curve that works per channel gives the same result
  // in each and reading the first is enough.
  float rgb[3] = {value, value, value};
  cpu->applyRGB(rgb);
  return rgb[0];
}

// sample16 reads entry i of n at i / (n - 1) and rounds: a third of 1000 gives 333, two thirds
// give 667. The stepped form reads at i / n, so its second entry is 250, but it puts the last
// entry at 1: that one is 1000, not 750.
TEST(LutFunc, SamplersStepAndRound) {
  LutFunc identity;
  std::vector<uint16_t> table(4);
  identity.sample16(4, table.data(), 1000);
  EXPECT_EQ(table, (std::vector<uint16_t>{0, 333, 667, 1000}));
  identity.sample16Stepped(4, table.data(), 1000);
  EXPECT_EQ(table, (std::vector<uint16_t>{0, 250, 500, 1000}));

  // From 4096 entries on the stepped form is the plain one.
  std::vector<uint16_t> plain(4096), stepped(4096);
  Square square;
  square.sample16(4096, plain.data(), 65535);
  square.sample16Stepped(4096, stepped.data(), 65535);
  EXPECT_EQ(plain, stepped);

  double values[5];
  AddTenth shifted;
  shifted.sample(5, values);
  EXPECT_DOUBLE_EQ(values[4], 1.1);  // unclamped
  EXPECT_DOUBLE_EQ(values[2], 0.6);
}

// The ten samples lie at i / 9. Entries 0 to 2 (up to 0.222) are NaN and become 0, entries 3 to 5
// (0.333 to 0.556) are infinite and become full scale, the rest are negative infinity and become
// 0. Casting such a double straight to uint16_t is undefined in C++, so these cases have to be
// settled before the cast.
TEST(LutFunc, SixteenBitSamplingSurvivesNaNAndInfinity) {
  class Wild : public LutFunc {
   public:
    double eval(double x) const override {
      if (x < 0.3) return kNaN;
      if (x < 0.6) return std::numeric_limits<double>::infinity();
      return -std::numeric_limits<double>::infinity();
    }
  } wild;
  std::vector<uint16_t> table(10);
  wild.sample16(10, table.data(), 65535);
  EXPECT_EQ(table, (std::vector<uint16_t>{0, 0, 0, 65535, 65535, 65535, 0, 0, 0, 0}));
}

// The first argument of LutComposite is the outer curve: (0.2 + 0.1) squared is 0.09, and after
// the swap 0.2 squared plus 0.1 is 0.14. The gain multiplies the input, not the result: (3 * 0.1)
// squared is 0.09, where scaling the output would give 0.03. Built without arguments, both
// wrappers are the identity.
TEST(LutFunc, CompositionGainAndInverseView) {
  Square square;
  AddTenth shifted;
  LutComposite defaulted;
  EXPECT_EQ(defaulted.eval(0.37), 0.37);
  LutComposite chain(&square, &shifted);
  EXPECT_DOUBLE_EQ(chain.eval(0.2), 0.09);
  chain.setOuter(&shifted);
  chain.setInner(&square);
  EXPECT_DOUBLE_EQ(chain.eval(0.2), 0.14);

  LutFuncGain gain(&square, 3.0);
  EXPECT_DOUBLE_EQ(gain.eval(0.1), 0.09);
  EXPECT_EQ(LutFuncGain().eval(0.4), 0.4);

  PowerFunc two(2.0);
  InverseLutFunc root(&two);
  EXPECT_DOUBLE_EQ(root.eval(0.25), 0.5);
  EXPECT_DOUBLE_EQ(root.eval(0.81), 0.9);
}

// std::pow gives NaN for a negative base with an exponent like 2.4, so both directions answer 0
// for negative input.
TEST(PowerFunc, ZeroAndBelowGiveZero) {
  PowerFunc f(2.4);
  EXPECT_EQ(f.eval(-0.1), 0.0);
  EXPECT_EQ(f.eval(0.0), 0.0);
  EXPECT_EQ(f.inverse(0.0), 0.0);
  EXPECT_EQ(f.inverse(-1.0), 0.0);
  EXPECT_DOUBLE_EQ(f.eval(0.5), std::pow(0.5, 2.4));
  EXPECT_NEAR(f.inverse(f.eval(0.3)), 0.3, 1e-15);
}

// Up to the break the curve is the line x / slope, above it ((x + offset) / (1 + offset)) ^ gamma.
// A line through the origin touches the power part at offset / (gamma - 1): for gamma 3 and offset
// 0.112 that is 0.112 / 2 = 0.056, and 0.056 / (0.168 / 1.112) ^ 3 gives the slope 16.2396.
TEST(Pfwl, BuiltInsHaveTheTangentBreakAndSlope) {
  struct Case {
    const Pfwl* f;
    double gamma, offset, breakPoint, slope;
  } cases[] = {
      {pfwlGamma238(), 2.38, 0.056, 0.0405797, 12.03928},
      {pfwlGamma2725(), 2.725, 0.097, 0.0562319, 12.00796},
      {pfwlGamma3(), 3.0, 0.112, 0.056, 16.23957},
      {pfwlGamma36(), 3.6, 0.225, 0.0865385, 11.96347},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.f->gamma(), c.gamma);
    EXPECT_EQ(c.f->offset(), c.offset);
    // Six significant digits as published.
    EXPECT_NEAR(c.f->breakPoint(), c.breakPoint, 5e-7 * c.breakPoint / 0.01) << c.gamma;
    EXPECT_NEAR(c.f->slope(), c.slope, 5e-5) << c.gamma;
    // Continuous in value at the break.
    double b = c.f->breakPoint();
    EXPECT_NEAR(std::pow((b + c.offset) / (1 + c.offset), c.gamma), b / c.f->slope(), 1e-15);
  }
}

// The break of this curve is near 0.05623, so 0.0562 and 0.0563 fall on either side of it. The
// break itself belongs to the line, hence the exact comparison with breakPoint / slope.
TEST(Pfwl, RoundTripsOnBothSidesOfTheBreak) {
  const Pfwl& f = *pfwlGamma2725();
  EXPECT_NEAR(f.eval(0.05), 0.05 / 12.00796, 1e-9);
  EXPECT_EQ(f.eval(f.breakPoint()), f.breakPoint() / f.slope());
  EXPECT_NEAR(f.slope(), 12.00796, 5e-6);
  for (double v : {0.0, 0.01, 0.05, 0.0562, 0.0563, 0.2, 0.5, 0.9, 1.0}) {
    EXPECT_NEAR(f.inverse(f.eval(v)), v, 1e-14) << v;
  }
}

// OpenColorIO's ExponentWithLinearTransform is the same curve (forward =
// signal to light). It computes in float32, so agreement is to about 2e-7
// relative; 1e-6 absolute on [0, 1] leaves room for its pow approximation.
TEST(Pfwl, MatchesOpenColorIOExponentWithLinear) {
  const Pfwl* curves[] = {pfwlGamma238(), pfwlGamma2725(), pfwlGamma3(), pfwlGamma36()};
  for (const Pfwl* f : curves) {
    auto forward = OCIO::ExponentWithLinearTransform::Create();
    const double gamma[4] = {f->gamma(), f->gamma(), f->gamma(), 1.0};
    const double offset[4] = {f->offset(), f->offset(), f->offset(), 0.0};
    forward->setGamma(gamma);
    forward->setOffset(offset);
    // The copy carries the gamma and offset set above, so these must be set before it is made. The
    // cast brings back the type that createEditableCopy loses.
    auto inverse = OCIO::DynamicPtrCast<OCIO::ExponentWithLinearTransform>(
        forward->createEditableCopy());
    inverse->setDirection(OCIO::TRANSFORM_DIR_INVERSE);
    // The value -0.05 checks that the linear part carries on below zero instead of being clamped.
    for (double v : {-0.05, 0.0, 0.02, 0.04, 0.06, 0.09, 0.18, 0.45, 0.7, 1.0}) {
      EXPECT_NEAR(f->eval(v), ocioApply(forward, static_cast<float>(v)), 1e-6)
          << f->gamma() << " at " << v;
      EXPECT_NEAR(f->inverse(v), ocioApply(inverse, static_cast<float>(v)), 1e-6)
          << f->gamma() << " inverse at " << v;
    }
  }
}

TEST(LutFuncCdl, ClampsBeforeThePowerAndInvertsInReverseOrder) {
  LutFuncCdl neutral(1, 0, 1);
  EXPECT_EQ(neutral.eval(1.3), 1.0);
  EXPECT_EQ(neutral.eval(-0.2), 0.0);
  EXPECT_EQ(neutral.eval(0.123456789), 0.123456789);  // exactly: no power applied

  // Forward, 0.2 * 2 + 0.1 is 0.5, and the power 0.5 takes its square root. Backward, 0.2 squared
  // minus 0.1 is negative, so the clamp gives 0.
  LutFuncCdl graded(2, 0.1, 0.5);
  // inverse squares, subtracts 0.1, halves and clamps
  EXPECT_DOUBLE_EQ(graded.inverse(0.8), (0.64 - 0.1) / 2);
  EXPECT_EQ(graded.inverse(0.2), 0.0);
  EXPECT_DOUBLE_EQ(graded.eval(0.2), std::sqrt(0.5));
  graded.setSlope(1);
  graded.setOffset(0);
  graded.setPower(2);
  EXPECT_DOUBLE_EQ(graded.eval(0.5), 0.25);
}

// The clamped ends skip the power: every value, clamped or not, bit for bit
// the clamp and std::pow, including the signed zero.
TEST(LutFuncCdl, ClampedEndsGiveThePowerOfTheFormula) {
  // With slope 1.9 the sweep from -0.02 to 1.02 meets both clamps: at offset -0.5 the value stays
  // 0 up to about 0.263, at offset 0.3 it is held at 1 from about 0.368.
  for (double power : {0.5, 0.8, 1.0, 1.7, 2.0}) {
    for (double offset : {-0.5, -0.0, 0.0, 0.3}) {
      LutFuncCdl f(1.9, offset, power);
      for (int i = -20; i <= 1020; ++i) {
        const double x = i / 1000.0;
        const double v = std::min(std::max(x * 1.9 + offset, 0.0), 1.0);
        const double expected = std::pow(v, power);
        const double got = f.eval(x);
        EXPECT_EQ(got, expected) << power << " " << offset << " " << x;
        // EXPECT_EQ takes 0.0 and -0.0 as equal, so the sign needs its own comparison.
        EXPECT_EQ(std::signbit(got), std::signbit(expected)) << power << " " << x;
      }
    }
  }
}

// OpenColorIO's CDLTransform in ASC style clamps to [0, 1] around the power as
// the look editor's CDL does. float32 inside OCIO: 2e-6 absolute.
TEST(LutFuncCdl, MatchesOpenColorIOAscCdl) {
  struct Grade {
    double slope, offset, power;
  } grades[] = {{1, 0, 1}, {1.2, -0.05, 0.8}, {0.7, 0.1, 1.6}, {2.5, -0.3, 1.0}, {0.4, 0.2, 2.2}};
  for (const Grade& g : grades) {
    LutFuncCdl cdl(g.slope, g.offset, g.power);
    auto forward = OCIO::CDLTransform::Create();
    const double slope[3] = {g.slope, g.slope, g.slope};
    const double offset[3] = {g.offset, g.offset, g.offset};
    const double power[3] = {g.power, g.power, g.power};
    forward->setSlope(slope);
    forward->setOffset(offset);
    forward->setPower(power);
    // Saturation mixes the channels, which a one-channel curve cannot do; 1 leaves it without
    // effect.
    forward->setSat(1.0);
    forward->setStyle(OCIO::CDL_ASC);
    auto inverse = OCIO::DynamicPtrCast<OCIO::CDLTransform>(forward->createEditableCopy());
    inverse->setDirection(OCIO::TRANSFORM_DIR_INVERSE);
    for (double x : {-0.3, 0.0, 0.05, 0.2, 0.5, 0.8, 1.0, 1.4}) {
      EXPECT_NEAR(cdl.eval(x), ocioApply(forward, static_cast<float>(x)), 2e-6)
          << g.slope << "/" << g.offset << "/" << g.power << " at " << x;
    }
    for (double y : {0.0, 0.1, 0.3, 0.6, 0.9, 1.0}) {
      EXPECT_NEAR(cdl.inverse(y), ocioApply(inverse, static_cast<float>(y)), 2e-6)
          << g.slope << "/" << g.offset << "/" << g.power << " inverse at " << y;
    }
  }
}

TEST(Lut, TablesInterpolateAndHoldTheirEnds) {
  const uint16_t forward[5] = {100, 200, 400, 800, 1000};
  const uint16_t backward[5] = {0, 10, 20, 30, 40};
  Lut none;
  LutInverse noTables;
  for (double x : {-0.5, 0.3, 1.7}) {
    EXPECT_EQ(none.eval(x), x);
    EXPECT_EQ(noTables.eval(x), x);
    EXPECT_EQ(noTables.inverse(x), x);
  }
  // At 0.6 the position among five entries is 0.6 * 4 = 2.4, so the result lies 0.4 of the way
  // from 400 to 800: 560 of 1000. Input outside [0, 1] takes the nearer end, and NaN takes the
  // last entry.
  Lut lut(forward, 5, 1000);
  LutInverse both(forward, backward, 5, 1000);
  struct Case {
    double x, expected;
  } cases[] = {{-0.2, 0.1}, {0.0, 0.1}, {0.125, 0.15}, {0.6, 0.56}, {1.0, 1.0}, {3.0, 1.0},
               {kNaN, 1.0}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(lut.eval(c.x), c.expected) << c.x;
    EXPECT_DOUBLE_EQ(both.eval(c.x), c.expected) << c.x;
  }
  // The inverse reads the second table in the same way and does not search the first: 0.5 falls on
  // entry 2, which is 20 of 1000. The largest double below 1 belongs to the last segment, whose
  // upper neighbour is entry 4.
  EXPECT_DOUBLE_EQ(both.inverse(0.5), 0.02);
  EXPECT_DOUBLE_EQ(both.inverse(std::nextafter(1.0, 0.0)), 0.04);

  LutInverse forwardOnly(forward, nullptr, 5, 1000);
  EXPECT_EQ(forwardOnly.inverse(0.7), 0.7);

  const uint16_t single[1] = {500};
  lut.setTable(single, 1, 1000);
  EXPECT_EQ(lut.eval(0.5), 0.5);
}

TEST(LinearInterpolator, CalibrationKnotsAreTheIdentityBetweenTheEnds) {
  const uint16_t xs[2] = {0, 4095};
  const uint8_t ys[2] = {0, 255};
  LinearInterpolator f(xs, ys, 4095, 255, 2);
  for (double x : {0.0, 0.25, 0.5, 0.99, 1.0}) EXPECT_NEAR(f.eval(x), x, 1e-15);
  EXPECT_EQ(f.eval(1.5), 1.0);
  EXPECT_EQ(f.eval(-0.5), 0.0);

  // Shared knot: the lower segment answers. A segment of no width is a step.
  const uint16_t xs3[4] = {0, 100, 100, 200};
  const uint8_t ys3[4] = {0, 50, 150, 200};
  // Divided by 200, the knots are (0, 0), (0.5, 0.25), (0.5, 0.75) and (1, 1). Input 0.75 is
  // halfway through the last segment and gives 0.875. Interpolating inside the segment of no width
  // would divide 0 by 0, which is the NaN excluded below.
  LinearInterpolator step(xs3, ys3, 200, 200, 4);
  EXPECT_DOUBLE_EQ(step.eval(0.25), 0.125);
  EXPECT_DOUBLE_EQ(step.eval(0.5), 0.25);
  EXPECT_DOUBLE_EQ(step.eval(0.75), 0.875);
  EXPECT_FALSE(std::isnan(step.eval(0.5)));

  LinearInterpolator empty(nullptr, ys, 1, 1, 2);
  EXPECT_EQ(empty.eval(0.3), 0.3);
}

}  // namespace
