#pragma once

#include <vector>

namespace CameraImageCore {

// One scaler filter design: for every output position of a repeat period the
// phase offset, the input pixels to advance and a coefficient set. T is double
// for floating designs and int for fixed-point ones, whose offsets are scaled
// by 2^precisionInBit and whose sets sum to 2^precisionInBit.
template <class T>
struct ScalerFilter {
  std::vector<T> phaseOffsets;
  std::vector<int> steps;
  std::vector<std::vector<T>> coefficients;
  int precisionInBit = 0;

  void clear() {
    phaseOffsets.clear();
    steps.clear();
    coefficients.clear();
    precisionInBit = 0;
  }
};

using FloatingScalerFilter = ScalerFilter<double>;
using FixedScalerFilter = ScalerFilter<int>;

}  // namespace CameraImageCore
