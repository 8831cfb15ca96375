#include "colorcore/curves/cicPowerFunc.h"

#include "colorcore/maths/cicMath.h"

namespace CameraImageCore {

PowerFunc::PowerFunc(double gamma) : gamma_(gamma), inverseGamma_(1.0 / gamma) {}

PowerFunc::~PowerFunc() = default;

// Values clipped to full scale skip the library call (1 to any power is 1).
double PowerFunc::eval(double x) const { return x > 0.0 ? unitPower(x, gamma_) : 0.0; }

double PowerFunc::inverse(double y) const {
  return y > 0.0 ? unitPower(y, inverseGamma_) : 0.0;
}

}  // namespace CameraImageCore
