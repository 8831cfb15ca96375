/*
 * Shapes a seven-knot tone curve from two controls. The constructor fixes the knot positions; set
 * reloads the default values and slopes, blends some of them for the knee and then for black
 * gamma, and computes the coefficients once the knots are final. eval clamps the spline to [0, 1].
 */
#include "colorcore/curves/cicKova2ToneMapCurve.h"

#include "colorcore/maths/cicMath.h"
#include "colorcore/errors/cicReport.h"
#include "colorcore/errors/cicSignal.h"

namespace CameraImageCore {

namespace {

constexpr int kToneKnots = 7;
constexpr double kToneX[kToneKnots] = {0, 0.14, 0.256, 0.391, 0.57, 0.65, 1};
constexpr double kToneY[kToneKnots] = {0, 0.04, 0.159, 0.4, 0.737, 0.868, 1};
constexpr double kToneSlope[kToneKnots] = {0, 0.644, 1.54, 1.95, 1.833, 1.223, 0.1};

}  // namespace

Kova2ToneMapCurve::Kova2ToneMapCurve(double blackGamma, double knee) : spline_(kToneKnots) {
  for (int i = 0; i < kToneKnots; ++i) spline_.setKnotX(i, kToneX[i], false);
  try {
    set(blackGamma, knee);
  } catch (const CicSignal& signal) {
    // The fallback pair passes both range checks and takes none of the blend branches, so it
    // leaves the plain default knots.
    cicReportSignal(signal);
    set(0.5, 0.5);
  }
}

Kova2ToneMapCurve::~Kova2ToneMapCurve() = default;

void Kova2ToneMapCurve::set(double a, double b) {
  // Both values are checked before the first write, so a rejected pair leaves the knots and
  // saturationTerm_ as they were.
  if (!inRange(a, 0.0, 1.0)) {
    throw CicSignal(3, CIC_WHERE("cicKova2ToneMapCurve", 64), "Illegal value for black gamma");
  }
  if (!inRange(b, 0.0, 1.0)) {
    throw CicSignal(3, CIC_WHERE("cicKova2ToneMapCurve", 68), "Illegal value for knee point");
  }
  // Each call starts again from the defaults; otherwise blends from earlier calls would pile up.
  saturationTerm_ = 0.0;
  for (int i = 0; i < kToneKnots; ++i) {
    spline_.setKnotY(i, kToneY[i], false);
    spline_.setKnotSlope(i, kToneSlope[i], false);
  }
  if (b < 0.5) {
    // k is 0 at b = 0 and nears 1 towards 0.5; b = 0.25 gives 0.5.
    double k = 2.0 * b;
    spline_.blendKnotY(4, 0.95, k, false);
    spline_.blendKnotY(5, 1.0, k, false);
    spline_.blendKnotSlope(3, 2.1, k, false);
    spline_.blendKnotSlope(4, 2.0, k, false);
    spline_.blendKnotSlope(5, 0.016, k, false);
    spline_.blendKnotSlope(6, 0.0, k, false);
    saturationTerm_ = 0.5 - b;
  } else if (b > 0.5) {
    double k = 2.0 * (1.0 - b);
    spline_.blendKnotY(4, 0.625, k, false);
    spline_.blendKnotY(5, 0.705, k, false);
    spline_.blendKnotSlope(3, 1.8, k, false);
    spline_.blendKnotSlope(4, 1.0, k, false);
    spline_.blendKnotSlope(5, 1.0, k, false);
    spline_.blendKnotSlope(6, 0.5, k, false);
  }
  // The slope of knot 3 may already be blended for the knee, so this block works on that result
  // and has to stay second.
  if (a < 0.5) {
    double k = 2.0 * a;
    spline_.blendKnotY(1, 0.008, k, false);
    spline_.blendKnotY(2, 0.033, k, false);
    spline_.blendKnotSlope(1, 0.07, k, false);
    spline_.blendKnotSlope(2, 0.6, k, false);
    spline_.blendKnotSlope(3, 2.0, k, false);
    // Adds to the knee's share: a = 0.2 with b = 0.4 gives 0.1 + 0.3 = 0.4.
    saturationTerm_ += 0.5 - a;
  } else if (a > 0.5) {
    double k = 2.0 * (1.0 - a);
    spline_.blendKnotY(1, 0.115, k, false);
    spline_.blendKnotY(2, 0.25, k, false);
    spline_.blendKnotSlope(0, 0.4, k, false);
    spline_.blendKnotSlope(1, 1.075, k, false);
    spline_.blendKnotSlope(2, 1.3, k, false);
    spline_.blendKnotSlope(3, 1.53, k, false);
    // The weight falls from 1 at a = 0.8 to 0 at a = 1, so this blend sets in without a step.
    if (a > 0.8) spline_.blendKnotY(3, 0.45, (1.0 - a) / (1.0 - 0.8), false);
  }
  spline_.computeCoefficients();
  if (b == 0.0) {
    spline_.clearKnot(5);
    spline_.clearSegment(4);
  }
}

double Kova2ToneMapCurve::eval(double x) const {
  return clampValue(spline_.evaluate(x), 0.0, 1.0);
}

}  // namespace CameraImageCore
