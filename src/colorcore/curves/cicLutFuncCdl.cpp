/*
 * Applies slope and offset, clamps, and then raises to the power. evalMany does this in two passes
 * over out, and inverse undoes the steps in reverse order.
 */
#include "colorcore/curves/cicLutFuncCdl.h"

#include <cmath>

#include "colorcore/maths/cicMath.h"
#include "colorcore/maths/cicUnitPowers.h"

namespace CameraImageCore {

LutFuncCdl::LutFuncCdl(double slope, double offset, double power)
    : slope_(slope), offset_(offset), power_(power) {}

LutFuncCdl::~LutFuncCdl() = default;

double LutFuncCdl::eval(double x) const {
  double v = clampValue(x * slope_ + offset_, 0.0, 1.0);
  return power_ != 1.0 ? unitPower(v, power_) : v;
}

// The powers are most of a CDL table's cost: they go as one batch.
void LutFuncCdl::evalMany(const double* x, int count, double* out) const {
  for (int i = 0; i < count; ++i) out[i] = clampValue(x[i] * slope_ + offset_, 0.0, 1.0);
  // Works in place: out already holds the clamped values the power needs.
  if (power_ != 1.0) unitPowers(out, power_, out, count);
}

double LutFuncCdl::inverse(double y) const {
  if (power_ != 1.0) y = std::pow(y, 1.0 / power_);
  // With slope 2, offset 0.1 and power 1, eval turns 0.2 into 0.5 and this gives 0.2 back.
  return clampValue((y - offset_) / slope_, 0.0, 1.0);
}

}  // namespace CameraImageCore
