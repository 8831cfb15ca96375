/*
 * Gives a saturation factor for a hue angle in radians from a spline whose last knot repeats the
 * first one full turn later.
 */
#include "colorcore/cicHueCurve.h"

#include <numbers>

#include "colorcore/cicMath.h"
#include "colorcore/cicSignal.h"

namespace CameraImageCore {

HueCurve::HueCurve() : spline_(kKnots) {
  const double angles[kKnots - 1] = {-2.371, -1.337, -0.175, 0.77, 1.804, 2.967};
  for (int i = 0; i < kKnots - 1; ++i) spline_.setKnotX(i, angles[i], false);
  spline_.setKnotX(kKnots - 1, startAngle_ + 2.0 * std::numbers::pi, false);
  reset();
}

double HueCurve::eval(double angle) const {
  if (angle < startAngle_) angle += 2.0 * std::numbers::pi;
  return spline_.evaluate(angle);
}

void HueCurve::setSaturation(int index, double value) {
  if (!inRange(value, 0.0, 2.0)) {
    throw CicSignal(3, CIC_WHERE("cicHueCurve", 66), "Illegal value for hue satureation");
  }
  spline_.setKnotY(index, value, true);
  // Both ends of the turn are the same hue, so they must hold the same value or the curve would
  // jump there.
  if (index == 0) spline_.setKnotY(kKnots - 1, value, true);
}

void HueCurve::reset() {
  for (int i = 0; i < kKnots; ++i) {
    spline_.setKnotY(i, 1.0, false);
    spline_.setKnotSlope(i, 0.0, false);
  }
  // One computation after the loop also covers the knot positions the constructor set before
  // calling reset.
  spline_.computeCoefficients();
}

}  // namespace CameraImageCore
