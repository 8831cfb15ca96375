/*
 * Converts between PQ signal and linear light by working on the magnitude and putting the sign
 * back afterwards.
 */
#include "colorcore/curves/cicPQ2L.h"

#include <cmath>

namespace CameraImageCore {

PQ2L::PQ2L() = default;

PQ2L::~PQ2L() = default;

double PQ2L::eval(double x) const {
  double sign = x < 0.0 ? -1.0 : 1.0;
  double p = std::pow(std::fabs(x), invM2_);
  // A p below c1_ would give the outer power a negative base, so it yields 0; x = 1 gives
  // 0.1640625 / 0.1640625 = 1.
  return sign * std::pow(std::fmax(p - c1_, 0.0) / (c2_ - c3_ * p), invM1_);
}

double PQ2L::inverse(double y) const {
  double sign = y < 0.0 ? -1.0 : 1.0;
  double p = std::pow(std::fabs(y), m1_);
  return sign * std::pow((c1_ + c2_ * p) / (1.0 + c3_ * p), m2_);
}

}  // namespace CameraImageCore
