#include "colorcore/curves/cicPowerFunc.h"

#include <cmath>

namespace CameraImageCore {

PowerFunc::PowerFunc(double gamma) : gamma_(gamma), inverseGamma_(1.0 / gamma) {}

PowerFunc::~PowerFunc() = default;

double PowerFunc::eval(double x) const { return x > 0.0 ? std::pow(x, gamma_) : 0.0; }

double PowerFunc::inverse(double y) const { return y > 0.0 ? std::pow(y, inverseGamma_) : 0.0; }

}  // namespace CameraImageCore
