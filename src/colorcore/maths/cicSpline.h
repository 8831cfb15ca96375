#pragma once

#include <vector>

namespace CameraImageCore {

// Cubic Hermite spline with explicit knot slopes. Segment i (knots i and i+1)
// is y[i] + dx (slope[i] + dx (c2[i] + dx c3[i])) with dx = x - x[i]; knot
// positions must ascend strictly. Outside the knots the spline is constant.
// Evaluation writes nothing, so threads may share a spline.
class Spline {
 public:
  explicit Spline(int count);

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
};

}  // namespace CameraImageCore
