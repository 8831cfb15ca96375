/*
 * Evaluates a fixed spline of eleven knots. The constructor loads positions, values and slopes and
 * then computes the coefficients once, after which eval only reads the spline and clamps the
 * result to [0, 1].
 */
#include "colorcore/curves/cicKova2InverseToneMapCurve.h"

#include "colorcore/maths/cicMath.h"

namespace CameraImageCore {

namespace {

constexpr int kInverseKnots = 11;
constexpr double kInverseX[kInverseKnots] = {0,        0.018927, 0.088509, 0.231053, 0.417512, 0.607624,
                               0.79133,  0.919626, 0.976182, 0.993688, 1};
// The outputs are evenly spaced while the inputs are not: knot 4 pairs input 0.417512 with 0.4.
// The three arrays belong together index by index.
constexpr double kInverseY[kInverseKnots] = {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1};
constexpr double kInverseSlope[kInverseKnots] = {12,       2.259654, 0.942836, 0.607898, 0.531108, 0.535019,
                                   0.584021, 1.09395,  2.700447, 8.396984, 12};

}  // namespace

Kova2InverseToneMapCurve::Kova2InverseToneMapCurve() : spline_(kInverseKnots) {
  for (int i = 0; i < kInverseKnots; ++i) {
    spline_.setKnotX(i, kInverseX[i], false);
    spline_.setKnotY(i, kInverseY[i], false);
    spline_.setKnotSlope(i, kInverseSlope[i], false);
  }
  spline_.computeCoefficients();
}

Kova2InverseToneMapCurve::~Kova2InverseToneMapCurve() = default;

double Kova2InverseToneMapCurve::eval(double x) const {
  return clampValue(spline_.evaluate(x), 0.0, 1.0);
}

}  // namespace CameraImageCore
