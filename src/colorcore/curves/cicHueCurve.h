#pragma once

#include "colorcore/maths/cicSpline.h"

namespace CameraImageCore {

// Saturation factor by hue angle: six knots around the circle plus the first
// one repeated a turn later, so the curve is periodic. 1 means no change.
class HueCurve {
 public:
  static constexpr int kKnots = 7;

  HueCurve();

  // Angle in radians in [-pi, pi]; angles below the start angle wrap once.
  double eval(double angle) const;
  // The factor for the hue of the chroma vector (p, q). While every knot is
  // 1 the curve is exactly 1 everywhere and the angle is not computed.
  double evalDirection(double p, double q) const;
  // Factor of knot index in [0, 2]: CicSignal 3 otherwise, CicSignal 1 for an
  // index outside the knots; nothing changes on either.
  void setSaturation(int index, double value);
  void reset();

 private:
  Spline spline_;
  double startAngle_ = -2.371;
  bool neutral_ = true;
};

}  // namespace CameraImageCore
