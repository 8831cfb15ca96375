/*
 * Evaluates and edits a piecewise cubic whose knots, slopes and coefficients lie in parallel
 * arrays. Setters store a value and, on request, refresh the segments beside the knot; for many
 * edits, skip the update and call computeCoefficients once at the end. Until then evaluate uses
 * the old coefficients.
 */
#include "colorcore/maths/cicSpline.h"

#include <algorithm>

#include "colorcore/errors/cicSignal.h"

namespace CameraImageCore {

// A negative count gives an empty spline. Positions start at 0, so set them all before computing
// coefficients, or computeSegment divides by zero.
Spline::Spline(int count)
    : count_(count < 0 ? 0 : count), x_(count_), y_(count_), slope_(count_), c2_(count_), c3_(count_) {}

double Spline::evaluate(double x) const {
  if (count_ == 0) return 0.0;
  if (x < x_[0]) return y_[0];
  // The first knot above x, by bisection: the knots ascend. Nothing is
  // remembered between calls, so threads sampling one lattice side by side
  // share the spline without writing to a common cache line.
  const auto above = std::upper_bound(x_.begin() + 1, x_.end(), x);
  // No knot lies above x: it is at or past the last one, or NaN.
  if (above == x_.end()) return y_[count_ - 1];
  int s = static_cast<int>(above - x_.begin()) - 1;
  double dx = x - x_[s];
  return y_[s] + dx * (slope_[s] + dx * (c2_[s] + dx * c3_[s]));
}

void Spline::checkIndex(int i) const {
  if (i < 0 || i >= count_) throw CicSignal(1, CIC_WHERE("cicSpline", __LINE__), "illegal knot index");
}

void Spline::computeSegment(int i) {
  // From (0, 0) to (1, 1) with both slopes 0, d is 1, c3 is -2 and c2 is 3, which gives 3 dx^2 - 2
  // dx^3.
  double h = 1.0 / (x_[i + 1] - x_[i]);
  double d = (y_[i + 1] - y_[i]) * h;
  c3_[i] = (slope_[i] - 2.0 * d + slope_[i + 1]) * h * h;
  c2_[i] = (3.0 * d - 2.0 * slope_[i] - slope_[i + 1]) * h;
}

void Spline::updateAround(int i) {
  // Knot i ends segment i - 1 and starts segment i; the two end knots touch only one.
  if (i > 0) computeSegment(i - 1);
  if (i < count_ - 1) computeSegment(i);
}

void Spline::setKnotX(int i, double value, bool update) {
  checkIndex(i);
  x_[i] = value;
  if (update) updateAround(i);
}

void Spline::setKnotY(int i, double value, bool update) {
  checkIndex(i);
  y_[i] = value;
  if (update) updateAround(i);
}

void Spline::setKnotSlope(int i, double value, bool update) {
  checkIndex(i);
  slope_[i] = value;
  if (update) updateAround(i);
}

void Spline::blendKnotY(int i, double value, double keep, bool update) {
  checkIndex(i);
  y_[i] = (1.0 - keep) * value + keep * y_[i];
  if (update) updateAround(i);
}

void Spline::blendKnotSlope(int i, double value, double keep, bool update) {
  checkIndex(i);
  slope_[i] = (1.0 - keep) * value + keep * slope_[i];
  if (update) updateAround(i);
}

void Spline::clearSegment(int i) {
  checkIndex(i);
  c2_[i] = 0.0;
  c3_[i] = 0.0;
}

void Spline::clearKnot(int i) {
  checkIndex(i);
  slope_[i] = 0.0;
  c2_[i] = 0.0;
  c3_[i] = 0.0;
}

void Spline::computeCoefficients() {
  for (int i = 0; i + 1 < count_; ++i) computeSegment(i);
}

}  // namespace CameraImageCore
