/*
 * Looks up a saturation factor on a spline that covers one full turn from startAngle_. The
 * constructor places the knots and lets reset fill in values and slopes; setSaturation then
 * changes single knots and refreshes neutral_, which evalDirection uses as its shortcut.
 */
#include "colorcore/curves/cicHueCurve.h"

#include <cmath>
#include <numbers>

#include "colorcore/maths/cicMath.h"
#include "colorcore/errors/cicSignal.h"

namespace CameraImageCore {

HueCurve::HueCurve() : spline_(kKnots) {
  const double angles[kKnots - 1] = {-2.371, -1.337, -0.175, 0.77, 1.804, 2.967};
  for (int i = 0; i < kKnots - 1; ++i) spline_.setKnotX(i, angles[i], false);
  spline_.setKnotX(kKnots - 1, startAngle_ + 2.0 * std::numbers::pi, false);
  reset();
}

double HueCurve::eval(double angle) const {
  // The knots run from -2.371 to about 3.912, so -3.0 is looked up at about 3.283.
  if (angle < startAngle_) angle += 2.0 * std::numbers::pi;
  return spline_.evaluate(angle);
}

double HueCurve::evalDirection(double p, double q) const {
  return neutral_ ? 1.0 : eval(std::atan2(q, p));
}

void HueCurve::setSaturation(int index, double value) {
  if (!inRange(value, 0.0, 2.0)) {
    throw CicSignal(3, CIC_WHERE("cicHueCurve", 66), "Illegal value for hue satureation");
  }
  spline_.setKnotY(index, value, true);
  // The last knot is knot 0 one turn later; unequal values would make the factor jump at the start
  // angle.
  if (index == 0) spline_.setKnotY(kKnots - 1, value, true);
  // The knot slopes stay 0, so equal knots make a flat curve.
  neutral_ = true;
  for (int i = 0; i < kKnots; ++i) neutral_ = neutral_ && spline_.y(i) == 1.0;
}

void HueCurve::reset() {
  for (int i = 0; i < kKnots; ++i) {
    spline_.setKnotY(i, 1.0, false);
    spline_.setKnotSlope(i, 0.0, false);
  }
  spline_.computeCoefficients();
  neutral_ = true;
}

}  // namespace CameraImageCore
