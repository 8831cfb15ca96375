#pragma once
// The normalised sinc the scaler's kernels are windowed from.
#include <cmath>

namespace CameraImageCore {

inline constexpr double kScalerPi = 3.141592653589793;

inline double scalerSinc(double x) {
  return std::fabs(x) <= 1e-10 ? 1.0 : std::sin(kScalerPi * x) / (kScalerPi * x);
}

}  // namespace CameraImageCore
