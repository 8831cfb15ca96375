#include "colorcore/curves/cicLutFuncCdl.h"

#include <cmath>

#include "colorcore/maths/cicMath.h"

namespace CameraImageCore {

LutFuncCdl::LutFuncCdl(double slope, double offset, double power)
    : slope_(slope), offset_(offset), power_(power) {}

LutFuncCdl::~LutFuncCdl() = default;

double LutFuncCdl::eval(double x) const {
  double v = clampValue(x * slope_ + offset_, 0.0, 1.0);
  return power_ != 1.0 ? unitPower(v, power_) : v;
}

double LutFuncCdl::inverse(double y) const {
  if (power_ != 1.0) y = std::pow(y, 1.0 / power_);
  return clampValue((y - offset_) / slope_, 0.0, 1.0);
}

}  // namespace CameraImageCore
