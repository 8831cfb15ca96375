/*
 * Checks the hue, chroma, chroma-luma and luma curves at their knots, at their ends and after
 * refused settings. Valid settings are tested first, then bad ones, which either raise a CicSignal
 * or are ignored without one. In both cases the curve must go on giving its previous values, so
 * many checks depend on the settings made just before them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ReportCapture.h"
#include "colorcore/curves/cicChromaCurve.h"
#include "colorcore/curves/cicChromaLumaCurve.h"
#include "colorcore/curves/cicHueCurve.h"
#include "colorcore/curves/cicLumaCurve.h"
#include "colorcore/errors/cicSignal.h"

using namespace CameraImageCore;

namespace {

constexpr double kPi = std::numbers::pi;

// Runs an operation that must raise a CicSignal and returns it.
template <class Operation>
CicSignal raisedSignal(Operation operation) {
  // The signal is returned by value, so it can be inspected after the handler has ended. If
  // nothing is thrown, the failure is recorded and a default signal lets the test go on.
  try {
    operation();
  } catch (const CicSignal& signal) {
    return signal;
  }
  ADD_FAILURE() << "no signal";
  return CicSignal();
}

TEST(HueCurve, IsPeriodicOverTheCircle) {
  HueCurve curve;
  for (double a : {-kPi, -1.0, 0.0, 2.0, kPi}) EXPECT_EQ(curve.eval(a), 1.0) << a;
  curve.setSaturation(0, 1.5);
  EXPECT_EQ(curve.eval(-2.371), 1.5);
  // The same knot one turn later: -2.371 + 2 * pi = 3.912185....
  EXPECT_EQ(curve.eval(3.912185307179586), 1.5);
  EXPECT_EQ(curve.eval(-kPi), curve.eval(kPi));
  // Pi lies between the raised knot and a neighbour still at 1, so the value must fall between 1
  // and 1.5.
  EXPECT_GT(curve.eval(kPi), 1.0);
  EXPECT_LT(curve.eval(kPi), 1.5);
  // Below the start angle wraps one turn.
  EXPECT_EQ(curve.eval(-3.0), curve.eval(-3.0 + 2 * kPi));
  curve.setSaturation(3, 0.0);
  EXPECT_EQ(curve.eval(0.77), 0.0);
  curve.reset();
  EXPECT_EQ(curve.eval(0.77), 1.0);
}

TEST(HueCurve, RejectsBadSaturationsAndIndexes) {
  HueCurve curve;
  curve.setSaturation(2, 1.2);
  for (double v : {2.5, -0.1, std::nan("")}) {
    CicSignal s = raisedSignal([&] { curve.setSaturation(2, v); });
    EXPECT_EQ(s.code(), 3);
    EXPECT_STREQ(s.message(), "Illegal value for hue satureation");
    EXPECT_STREQ(s.where(), "../../src/cicHueCurve.cpp:66 ERROR");
  }
  // A bad index has its own code, 1, while a bad value gives 3.
  EXPECT_EQ(raisedSignal([&] { curve.setSaturation(7, 1.0); }).code(), 1);
  // The knot keeps the 1.2 set before the refused calls.
  EXPECT_EQ(curve.eval(-0.175), 1.2);
}

TEST(ChromaCurve, PresetsLimitFullChroma) {
  ChromaCurve curve;
  struct Case {
    int preset;
    // The unknown presets 7 and -1 behave like preset 0, with 0.5 at full chroma.
    double full;
  } cases[] = {{0, 0.5}, {1, 0.7}, {2, 1.0}, {3, 1.0}, {7, 0.5}, {-1, 0.5}};
  for (const Case& c : cases) {
    curve.setPreset(c.preset);
    EXPECT_EQ(curve.eval(1.0), c.full) << c.preset;
    EXPECT_EQ(curve.eval(0.0), 0.0);
  }
  curve.setPreset(3);
  EXPECT_NEAR(curve.eval(0.6), 0.605, 1e-15);
  curve.setPreset(0);
  EXPECT_NEAR(curve.eval(0.0588), 0.1, 1e-15);
  // The gain multiplies the result, so 0 flattens the curve.
  curve.setGain(0.0);
  EXPECT_EQ(curve.eval(0.4), 0.0);
  curve.setGain(-1.0);  // negative products give 0
  EXPECT_EQ(curve.eval(0.4), 0.0);
}

TEST(ChromaLumaCurve, SdrAndHdrModes) {
  ChromaLumaCurve curve;
  EXPECT_EQ(curve.eval(0.0), 0.0);
  EXPECT_EQ(curve.eval(1.0), 0.0);
  // The samples span the flat top of the SDR curve, which falls to 0 at both ends.
  for (double l : {0.4003, 0.45, 0.5, 0.549}) EXPECT_NEAR(curve.eval(l), 1.0, 1e-15) << l;

  curve.setMode(1);
  EXPECT_EQ(curve.eval(0.1), 1.0);
  EXPECT_NEAR(curve.eval(0.9), 0.05, 1e-15);
  // Doubles the value at 0.9 from 0.05 to 0.1.
  curve.setPeakLuminance(2000);
  EXPECT_NEAR(curve.eval(0.9), 0.1, 1e-15);
  curve.setMode(5);  // unknown: no change
  EXPECT_NEAR(curve.eval(0.9), 0.1, 1e-15);

  CicSignal s = raisedSignal([&] { curve.setPeakLuminance(3000); });
  EXPECT_EQ(s.code(), 3);
  EXPECT_STREQ(s.message(), "Illegal value");
  EXPECT_STREQ(s.where(), "../../src/cicChromaLumaCurve.cpp:136 ERROR");
  EXPECT_NEAR(curve.eval(0.9), 0.1, 1e-15);
  // The refused peak stays stored: switching to HDR now fails the same way.
  EXPECT_THROW(curve.setMode(1), CicSignal);

  // Peak changes while in SDR leave the active curve alone.
  ChromaLumaCurve sdr;
  sdr.setPeakLuminance(4000);
  EXPECT_EQ(sdr.eval(1.0), 0.0);
  sdr.reset();
  EXPECT_EQ(sdr.eval(0.5), 1.0);
}

TEST(LumaCurve, PeakAndLevelTables) {
  LumaCurve curve;
  struct Case {
    // The value at 0.8 depends on both peak and level, the one at 1.0 on the peak alone, and the
    // dark knot at 0.0927 on neither.
    double peak, level, atKnot5, atKnot6;
  } cases[] = {{1000, 100, 0.686, 0.751}, {1000, 200, 0.716, 0.751}, {2000, 100, 0.718, 0.83},
               {2000, 200, 0.75, 0.83},   {4000, 100, 0.733, 0.9},   {4000, 200, 0.78, 0.9}};
  for (const Case& c : cases) {
    curve.setPeakLuminance(c.peak);
    curve.setLevel(c.level);
    EXPECT_NEAR(curve.eval(0.8), c.atKnot5, 1e-15) << c.peak << "/" << c.level;
    EXPECT_NEAR(curve.eval(1.0), c.atKnot6, 1e-15);
    EXPECT_NEAR(curve.eval(0.0927), 0.0183, 1e-15);
  }
  // Unknown peak: the previous curve stays.
  curve.setPeakLuminance(3000);
  // 0.78 comes from the last row of the table, peak 4000 and level 200, so this check depends on
  // the order of the cases.
  EXPECT_NEAR(curve.eval(0.8), 0.78, 1e-15);

  struct Bad {
    double peak;
    const char* message;
    // Each peak has its own level check, so both line and message text depend on the peak.
    int line;
  } bad[] = {{1000, "Illegal value", 77}, {2000, "Illigal value", 121}, {4000, "Illegal value", 164}};
  for (const Bad& b : bad) {
    LumaCurve fresh;
    fresh.setPeakLuminance(b.peak);
    double before = fresh.eval(0.8);
    // Level 150 lies between the accepted 100 and 200, but it is refused, not interpolated.
    CicSignal s = raisedSignal([&] { fresh.setLevel(150); });
    EXPECT_EQ(s.code(), 3);
    EXPECT_STREQ(s.message(), b.message);
    EXPECT_EQ(std::string(s.where()),
              "../../src/cicLumaCurve.cpp:" + std::to_string(b.line) + " ERROR");
    EXPECT_EQ(fresh.eval(0.8), before);
  }
}

}  // namespace
