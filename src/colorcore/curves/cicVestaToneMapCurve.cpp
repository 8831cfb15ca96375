/*
 * Shapes a six-knot spline tone map from two controls, black gamma and knee. set starts from the
 * default knots, blends them towards the shape of each control's extreme, and computes the
 * coefficients once at the end; eval then only evaluates and clamps. The knot positions are fixed
 * in the constructor.
 */
#include "colorcore/curves/cicVestaToneMapCurve.h"

#include "colorcore/maths/cicMath.h"
#include "colorcore/errors/cicReport.h"
#include "colorcore/errors/cicSignal.h"

namespace CameraImageCore {

namespace {

constexpr int kKnots = 6;
constexpr double kX[kKnots] = {0, 0.256, 0.391, 0.57, 0.65, 1};
constexpr double kY[kKnots] = {0, 0.17, 0.4, 0.737, 0.868, 1};
constexpr double kSlope[kKnots] = {0.366, 1.17, 1.946, 1.833, 1.223, 0.1};

}  // namespace

VestaToneMapCurve::VestaToneMapCurve(double blackGamma, double knee) : spline_(kKnots) {
  for (int i = 0; i < kKnots; ++i) spline_.setKnotX(i, kX[i], false);
  // The fallback arguments are within range, so the second call passes both range checks.
  try {
    set(blackGamma, knee);
  } catch (const CicSignal& signal) {
    cicReportSignal(signal);
    set(0.5, 0.5);
  }
}

VestaToneMapCurve::~VestaToneMapCurve() = default;

void VestaToneMapCurve::set(double a, double b) {
  // Both arguments are checked before the spline is touched, which is what keeps the old curve
  // intact when one is rejected.
  if (!inRange(a, 0.0, 1.0)) {
    throw CicSignal(3, CIC_WHERE("cicVestaToneMapCurve", 58), "Illegal value for black gamma");
  }
  if (!inRange(b, 0.0, 1.0)) {
    throw CicSignal(3, CIC_WHERE("cicVestaToneMapCurve", 62), "Illegal value for knee point");
  }
  // The blends below start from the current knot values, so the defaults must be restored first,
  // or successive calls would build on each other.
  for (int i = 0; i < kKnots; ++i) {
    spline_.setKnotY(i, kY[i], false);
    spline_.setKnotSlope(i, kSlope[i], false);
  }
  if (b < 0.5) {
    // k is 1 at the default knee of 0.5 and falls to 0 at the extreme, so the shape changes
    // without a jump; b = 0.25 gives 0.5.
    double k = 2.0 * b;
    spline_.blendKnotY(3, 0.95, k, false);
    spline_.blendKnotY(4, 1.0, k, false);
    spline_.blendKnotSlope(2, 2.155, k, false);
    spline_.blendKnotSlope(3, 2.0, k, false);
    spline_.blendKnotSlope(4, 0.016, k, false);
    spline_.blendKnotSlope(5, 0.0, k, false);
  } else if (b > 0.5) {
    double k = 2.0 * (1.0 - b);
    spline_.blendKnotY(3, 0.625, k, false);
    spline_.blendKnotY(4, 0.705, k, false);
    spline_.blendKnotSlope(1, 1.204, k, false);
    spline_.blendKnotSlope(2, 1.807, k, false);
    spline_.blendKnotSlope(3, 1.0, k, false);
    spline_.blendKnotSlope(4, 1.0, k, false);
    spline_.blendKnotSlope(5, 0.5, k, false);
  }
  // Black gamma comes after the knee on purpose of order: both can blend the slope of knot 2, and
  // this second blend starts from what the knee left there.
  if (a < 0.5) {
    double k = 2.0 * a;
    spline_.blendKnotY(1, 0.033, k, false);
    spline_.blendKnotSlope(0, 0.0, k, false);
    spline_.blendKnotSlope(1, 0.504, k, false);
    spline_.blendKnotSlope(2, 2.0, k, false);
  } else if (a > 0.5) {
    double k = 2.0 * (1.0 - a);
    spline_.blendKnotY(1, 0.31, k, false);
    spline_.blendKnotSlope(0, 1.386, k, false);
    spline_.blendKnotSlope(1, 0.682, k, false);
    spline_.blendKnotSlope(2, 1.396, k, false);
    // The weight is 1 at a = 0.8, so knot 2 starts moving without a jump, and reaches 0 at a = 1;
    // a = 0.9 gives 0.5.
    if (a > 0.8) spline_.blendKnotY(2, 0.47, (1.0 - a) / (1.0 - 0.8), false);
  }
  spline_.computeCoefficients();
  if (b == 0.0) {
    // Hard clip: flat after knot 4, a straight line into it.
    spline_.clearKnot(4);
    spline_.clearSegment(3);
  }
}

double VestaToneMapCurve::eval(double x) const {
  return clampValue(spline_.evaluate(x), 0.0, 1.0);
}

}  // namespace CameraImageCore
