/*
 * Applies gain and offset, a clamp to 0..1, gamma and finally an optional black lift through a
 * three-knot spline that starts out as the identity.
 */
#include "colorcore/curves/cicVideoCurve.h"

#include <cmath>

#include "colorcore/maths/cicMath.h"

namespace CameraImageCore {

VideoCurve::VideoCurve() : spline_(3) {
  const double knots[3] = {0.0, 0.6, 1.0};
  for (int i = 0; i < 3; ++i) {
    spline_.setKnotX(i, knots[i], false);
    spline_.setKnotY(i, knots[i], false);
    spline_.setKnotSlope(i, 1.0, false);
  }
  spline_.computeCoefficients();
}

VideoCurve::~VideoCurve() = default;

void VideoCurve::setBlackLevel(double level) {
  blackLift_ = level != 0.0;
  // The slope is 1 at level 0. Level 0.1 gives 0.6 / 0.7, about 0.857, and level -0.1 gives 0.6 /
  // 0.55, about 1.09; the negative branch needs a level above -1.2.
  double slope = level > 0.0 ? 0.6 / (10.0 * level * level + 0.6) : 0.6 / (0.5 * level + 0.6);
  spline_.setKnotY(0, level, false);
  spline_.setKnotSlope(0, slope, true);
}

double VideoCurve::eval(double x) const {
  double v = clampValue(x * gain_ + offset_, 0.0, 1.0);
  if (gamma_ != 1.0) v = unitPower(v, gamma_);
  // A negative black level takes the spline below 0 near black, hence the floor.
  if (blackLift_) v = std::fmax(0.0, spline_.evaluate(v));
  return v;
}

}  // namespace CameraImageCore
