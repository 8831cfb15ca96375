#pragma once

#include "colorcore/curves/cicLutFunc.h"

namespace CameraImageCore {

// Piecewise-linear curve through borrowed knots: knot i lies at
// xs[i] / xScale with the value ys[i] / yScale; positions ascend. Constant
// beyond the end knots; a knot shared by two segments takes the lower one.
class LinearInterpolator : public LutFunc {
 public:
  LinearInterpolator(const uint16_t* xs, const uint8_t* ys, int xScale, int yScale, int count);
  ~LinearInterpolator() override;

  double eval(double x) const override;

 private:
  const uint16_t* xs_;
  const uint8_t* ys_;
  double xScale_;
  double yScale_;
  int count_;
};

}  // namespace CameraImageCore
