#pragma once

#include "colorcore/curves/cicLutFunc.h"
#include "colorcore/maths/cicSpline.h"

namespace CameraImageCore {

// Per-channel video curve: gain, offset, gamma and a black-level lift.
class VideoCurve : public LutFunc {
 public:
  VideoCurve();
  ~VideoCurve() override;

  double eval(double x) const override;

  void setOffset(double offset) { offset_ = offset; }
  void setGamma(double gamma) { gamma_ = gamma; }
  void setGain(double gain) { gain_ = gain; }
  // 0 switches the lift off; otherwise black is lifted to the given level.
  void setBlackLevel(double level);

 private:
  Spline spline_;
  double offset_ = 0.0;
  double gamma_ = 1.0;
  double gain_ = 1.0;
  bool blackLift_ = false;
};

}  // namespace CameraImageCore
