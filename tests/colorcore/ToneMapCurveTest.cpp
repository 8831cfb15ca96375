/*
 * Checks the tone map curves, the inverse map, the video curve and the normalising wrapper by
 * evaluating them at chosen points. Knots are compared within a tiny tolerance, while clamped ends
 * and shapes that must not change are compared exactly. Bad values are tested along two paths: set
 * throws and leaves the curve as it was, whereas a constructor reports the error and carries on
 * with the default shape.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ReportCapture.h"
#include "colorcore/curves/cicKova2InverseToneMapCurve.h"
#include "colorcore/curves/cicKova2ToneMapCurve.h"
#include "colorcore/errors/cicSignal.h"
#include "colorcore/curves/cicVestaNormToneMapCurve.h"
#include "colorcore/curves/cicVestaToneMapCurve.h"
#include "colorcore/curves/cicVideoCurve.h"

using namespace CameraImageCore;

namespace {

// NaN compares false with any limit, so a check that only asks "too low or too high" would let it
// through.
const double kToneMapNaN = std::numeric_limits<double>::quiet_NaN();

struct Point {
  double x, y;
};

TEST(VestaToneMapCurve, DefaultShapePassesThroughItsKnots) {
  VestaToneMapCurve curve(0.5, 0.5);
  for (Point p : {Point{0, 0}, {0.256, 0.17}, {0.391, 0.4}, {0.57, 0.737}, {0.65, 0.868}, {1, 1}}) {
    EXPECT_NEAR(curve.eval(p.x), p.y, 1e-15) << p.x;
  }
  // Outside 0 to 1 the curve holds its end values.
  EXPECT_EQ(curve.eval(-0.2), 0.0);
  EXPECT_EQ(curve.eval(1.5), 1.0);
}

TEST(VestaToneMapCurve, KneeZeroClipsHard) {
  VestaToneMapCurve curve(0.5, 0.0);
  // Knee 0 lifts this knot from the default 0.737 to 0.95.
  EXPECT_NEAR(curve.eval(0.57), 0.95, 1e-15);
  // A straight line of slope 2 from (0.57, 0.95) reaches 1 at 0.595.
  EXPECT_NEAR(curve.eval(0.58), 0.97, 1e-12);
  // Just short of the clip: 0.95 + 2 * 0.024 = 0.998.
  EXPECT_LT(curve.eval(0.594), 1.0);
  for (double x : {0.596, 0.65, 0.8, 1.0, 2.0}) EXPECT_EQ(curve.eval(x), 1.0) << x;
}

TEST(VestaToneMapCurve, BlendsLinearlyBetweenTheExtremes) {
  // Black gamma 0.25 keeps half of the default knot 1 value (0.17) and takes
  // half of the black-gamma-0 target (0.033).
  VestaToneMapCurve curve(0.25, 0.5);
  // The blend comes to 0.0165 + 0.085 = 0.1015.
  EXPECT_NEAR(curve.eval(0.256), 0.5 * 0.033 + 0.5 * 0.17, 1e-15);
  curve.set(1.0, 0.75);
  // Above 0.8 black gamma also pulls knot 2 towards 0.47, fully at 1.
  EXPECT_NEAR(curve.eval(0.391), 0.47, 1e-15);
  EXPECT_NEAR(curve.eval(0.256), 0.31, 1e-15);
  // Knee 0.75 is halfway from the default 0.5 to 1, so the knot is the mean of 0.625 and 0.737,
  // which is 0.681.
  EXPECT_NEAR(curve.eval(0.57), 0.5 * 0.625 + 0.5 * 0.737, 1e-15);
}

// The tone maps refuse out-of-range values (NaN too) and keep their shape.
template <class Curve>
void expectRejectsAndKeeps(Curve& curve, int blackGammaLine, int kneeLine) {
  // Each case below puts just one argument out of range, so the message and line show which check
  // fired. The expected lines are passed in because they differ between the curve classes.
  double before = curve.eval(0.3);
  struct Case {
    double blackGamma, knee;
    const char* message;
    int line;
  } cases[] = {{1.2, 0.5, "Illegal value for black gamma", blackGammaLine},
               {-0.01, 0.5, "Illegal value for black gamma", blackGammaLine},
               {kToneMapNaN, 0.5, "Illegal value for black gamma", blackGammaLine},
               {0.5, -0.1, "Illegal value for knee point", kneeLine},
               {0.5, kToneMapNaN, "Illegal value for knee point", kneeLine}};
  for (const Case& c : cases) {
    try {
      curve.set(c.blackGamma, c.knee);
      ADD_FAILURE() << "accepted " << c.blackGamma << ", " << c.knee;
    } catch (const CicSignal& signal) {
      EXPECT_EQ(signal.code(), 3);
      EXPECT_STREQ(signal.message(), c.message);
      // The colon before and the word after the number stop 58 from matching 158 or 580.
      EXPECT_NE(std::string(signal.where()).find(":" + std::to_string(c.line) + " ERROR"),
                std::string::npos)
          << signal.where();
    }
    EXPECT_EQ(curve.eval(0.3), before);
  }
}

TEST(ToneMapCurves, RejectOutOfRangeValuesAndKeepTheirShape) {
  VestaToneMapCurve vesta(0.3, 0.7);
  expectRejectsAndKeeps(vesta, 58, 62);
  Kova2ToneMapCurve kova2(0.3, 0.7);
  expectRejectsAndKeeps(kova2, 64, 68);
}

TEST(ToneMapCurves, ConstructorReportsABadValueAndUsesTheDefaultShape) {
  // The capture has to exist before the curves, because their constructors report while they run.
  ReportCapture capture;
  VestaToneMapCurve vesta(2.0, 0.5);
  Kova2ToneMapCurve kova2(0.5, -1.0);
  ASSERT_EQ(ReportCapture::lines().size(), 2u);
  EXPECT_EQ(ReportCapture::lines()[0],
            "../../src/cicVestaToneMapCurve.cpp:58 ERROR: Illegal value for black gamma");
  EXPECT_EQ(ReportCapture::lines()[1],
            "../../src/cicKova2ToneMapCurve.cpp:68 ERROR: Illegal value for knee point");
  VestaToneMapCurve vestaDefault(0.5, 0.5);
  Kova2ToneMapCurve kova2Default(0.5, 0.5);
  // Exact equality holds because both sides must have the same shape, not merely a similar one.
  for (double x : {0.1, 0.3, 0.6, 0.9}) {
    EXPECT_EQ(vesta.eval(x), vestaDefault.eval(x));
    EXPECT_EQ(kova2.eval(x), kova2Default.eval(x));
  }
}

TEST(Kova2ToneMapCurve, KnotsAndSaturationTerm) {
  Kova2ToneMapCurve curve(0.5, 0.5);
  for (Point p : {Point{0.14, 0.04}, {0.256, 0.159}, {0.391, 0.4}, {0.57, 0.737}, {0.65, 0.868},
                  {1, 1}}) {
    EXPECT_NEAR(curve.eval(p.x), p.y, 1e-15) << p.x;
  }
  EXPECT_EQ(curve.saturationTerm(), 0.0);
  curve.set(0.4, 0.2);
  EXPECT_NEAR(curve.saturationTerm(), 0.4, 1e-15);
  curve.set(0.9, 0.9);
  // Compared exactly: the term must be 0 here, not a small negative number.
  EXPECT_EQ(curve.saturationTerm(), 0.0);
  curve.set(0.5, 0.0);
  EXPECT_NEAR(curve.eval(0.57), 0.95, 1e-15);
  EXPECT_EQ(curve.eval(0.7), 1.0);
}

TEST(Kova2InverseToneMapCurve, UndoesTheDefaultToneMap) {
  Kova2InverseToneMapCurve inverse;
  // The inputs are outputs of the default tone map, so the expected values are the original x.
  EXPECT_NEAR(inverse.eval(0.417512), 0.4, 1e-15);
  EXPECT_NEAR(inverse.eval(0.79133), 0.6, 1e-15);
  EXPECT_EQ(inverse.eval(-1), 0.0);
  EXPECT_EQ(inverse.eval(2), 1.0);
}

TEST(VideoCurve, GainOffsetGammaAndBlackLift) {
  VideoCurve curve;
  curve.setGain(2);
  curve.setOffset(-0.1);
  // 2 * 0.3 - 0.1 = 0.5. The next two inputs give 1.3 and -0.08 before the limits bring them to 1
  // and 0.
  EXPECT_NEAR(curve.eval(0.3), 0.5, 1e-15);
  EXPECT_EQ(curve.eval(0.7), 1.0);
  EXPECT_EQ(curve.eval(0.01), 0.0);
  curve.setBlackLevel(0.0);
  EXPECT_NEAR(curve.eval(0.3), 0.5, 1e-15);

  VideoCurve lifted;
  lifted.setBlackLevel(0.05);
  EXPECT_DOUBLE_EQ(lifted.eval(0.0), 0.05);
  // The lift has faded out by 0.6, so only the dark end moves.
  EXPECT_NEAR(lifted.eval(0.6), 0.6, 1e-15);
  EXPECT_NEAR(lifted.eval(1.0), 1.0, 1e-15);
  // A negative level lowers black; the result never goes below 0.
  lifted.setBlackLevel(-0.05);
  EXPECT_EQ(lifted.eval(0.0), 0.0);

  VideoCurve gamma;
  gamma.setGamma(2.0);
  EXPECT_DOUBLE_EQ(gamma.eval(0.5), 0.25);
}

TEST(VestaNormToneMapCurve, MapsTheInputRangeOntoTheOutputRange) {
  VestaToneMapCurve toneMap(0.5, 0.5);
  VestaNormToneMapCurve curve(&toneMap);
  EXPECT_EQ(curve.eval(0.0), 0.0);
  EXPECT_EQ(curve.eval(1.0), 1.0);

  const double low = 0.0012210012646391988;
  curve.setOutputRange(low, 1.0);
  double width = curve.setInputRange(0.0928, 0.95);
  EXPECT_GT(width, 0.0);
  EXPECT_NEAR(curve.eval(0.0928), low, 1e-15);
  EXPECT_NEAR(curve.eval(0.95), 1.0, 1e-15);
  EXPECT_EQ(curve.eval(0.99), 1.0);
  // The low output is not a floor: input 0 lies below the input range and still gives 0, while
  // inputs above the range stay at 1.
  EXPECT_EQ(curve.eval(0.0), 0.0);

  // After re-shaping the tone map, a setter brings the cached scale up to date.
  toneMap.set(0.5, 0.2);
  // The pointer is the same as before; the call matters because the wrapper's scale was computed
  // from the old shape.
  curve.setToneMap(&toneMap);
  EXPECT_NEAR(curve.eval(0.95), 1.0, 1e-15);
}

}  // namespace
