#pragma once

#include <atomic>
#include <vector>

namespace CameraImageCore {

// Cubic Hermite spline with explicit knot slopes. Segment i (knots i and i+1)
// is y[i] + dx (slope[i] + dx (c2[i] + dx c3[i])) with dx = x - x[i]; knot
// positions must ascend strictly. Outside the knots the spline is constant.
// Evaluation records the segment it used as a hint for the next call; the
// hint never changes a result, and it is atomic so that the threads sampling
// one lattice may share a spline.
class Spline {
 public:
  explicit Spline(int count);
  Spline(const Spline& other);
  Spline& operator=(const Spline& other);

  double evaluate(double x) const;

  // Each setter raises CicSignal 1 "illegal knot index" for an index outside
  // the knots and then stores nothing. With update, the coefficients of the
  // segments touching the knot are recomputed.
  void setKnotX(int i, double value, bool update);
  void setKnotY(int i, double value, bool update);
  void setKnotSlope(int i, double value, bool update);
  // y[i] (or slope[i]) becomes (1 - keep) value + keep old.
  void blendKnotY(int i, double value, double keep, bool update);
  void blendKnotSlope(int i, double value, double keep, bool update);
  // Makes segment i linear.
  void clearSegment(int i);
  // Makes segment i flat at y[i].
  void clearKnot(int i);
  void computeCoefficients();

  int count() const { return count_; }
  int lastKnot() const { return lastKnot_.load(std::memory_order_relaxed); }
  double x(int i) const { return x_[i]; }
  double y(int i) const { return y_[i]; }
  double slope(int i) const { return slope_[i]; }
  double c2(int i) const { return c2_[i]; }
  double c3(int i) const { return c3_[i]; }

 private:
  void checkIndex(int i) const;
  void computeSegment(int i);
  void updateAround(int i);

  int count_;
  std::vector<double> x_;
  std::vector<double> y_;
  std::vector<double> slope_;
  std::vector<double> c2_;
  std::vector<double> c3_;
  // On a cache line of its own: threads sampling side by side write it
  // often, and the knots they all read must not share its line.
  alignas(64) mutable std::atomic<int> lastKnot_{0};
};

}  // namespace CameraImageCore
