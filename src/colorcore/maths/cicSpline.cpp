#include "colorcore/maths/cicSpline.h"

#include "colorcore/errors/cicSignal.h"

namespace CameraImageCore {

Spline::Spline(int count)
    : count_(count < 0 ? 0 : count),
      x_(count_),
      y_(count_),
      slope_(count_),
      c2_(count_),
      c3_(count_) {}

Spline::Spline(const Spline& other)
    : count_(other.count_),
      x_(other.x_),
      y_(other.y_),
      slope_(other.slope_),
      c2_(other.c2_),
      c3_(other.c3_) {}

Spline& Spline::operator=(const Spline& other) {
  count_ = other.count_;
  lastKnot_.store(0, std::memory_order_relaxed);
  x_ = other.x_;
  y_ = other.y_;
  slope_ = other.slope_;
  c2_ = other.c2_;
  c3_ = other.c3_;
  return *this;
}

double Spline::evaluate(double x) const {
  if (count_ == 0) return 0.0;
  if (x < x_[0]) return y_[0];
  // Neighbouring calls mostly fall into the segment of the previous one;
  // with ascending knots the search would find the same.
  int i = lastKnot_.load(std::memory_order_relaxed);
  if (!(i > 0 && i < count_ && x < x_[i] && x >= x_[i - 1])) {
    i = 1;
    while (i < count_ && !(x < x_[i])) ++i;
    if (i == count_) return y_[count_ - 1];
    lastKnot_.store(i, std::memory_order_relaxed);
  }
  int s = i - 1;
  double dx = x - x_[s];
  return y_[s] + dx * (slope_[s] + dx * (c2_[s] + dx * c3_[s]));
}

void Spline::checkIndex(int i) const {
  if (i < 0 || i >= count_) throw CicSignal(1, CIC_WHERE("cicSpline", __LINE__), "illegal knot index");
}

void Spline::computeSegment(int i) {
  double h = 1.0 / (x_[i + 1] - x_[i]);
  double d = (y_[i + 1] - y_[i]) * h;
  c3_[i] = (slope_[i] - 2.0 * d + slope_[i + 1]) * h * h;
  c2_[i] = (3.0 * d - 2.0 * slope_[i] - slope_[i + 1]) * h;
}

void Spline::updateAround(int i) {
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
