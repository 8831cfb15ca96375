#include "colorcore/interpolation/cicLinearInterpolator.h"

namespace CameraImageCore {

LinearInterpolator::LinearInterpolator(const uint16_t* xs, const uint8_t* ys, int xScale,
                                       int yScale, int count)
    : xs_(xs), ys_(ys), xScale_(xScale), yScale_(yScale), count_(count) {}

LinearInterpolator::~LinearInterpolator() = default;

double LinearInterpolator::eval(double x) const {
  if (xs_ == nullptr || ys_ == nullptr || count_ < 1) return x;
  if (x < xs_[0] / xScale_) return ys_[0] / yScale_;
  for (int i = 1; i < count_; ++i) {
    double x0 = xs_[i - 1] / xScale_;
    double x1 = xs_[i] / xScale_;
    // A segment of no width is a step, not a division by zero: the next
    // segment (or the end value) answers for its position.
    if (x0 <= x && x <= x1 && x1 > x0) {
      return (ys_[i - 1] + (ys_[i] - ys_[i - 1]) * (x - x0) / (x1 - x0)) / yScale_;
    }
  }
  return ys_[count_ - 1] / yScale_;
}

}  // namespace CameraImageCore
