#pragma once

#include "colorcore/curves/cicLutFunc.h"
#include "colorcore/maths/cicSpline.h"

namespace CameraImageCore {

// The Vesta tone map from log signal to video signal, shaped by black gamma
// and knee (each 0..1, 0.5 the default shape).
class VestaToneMapCurve : public LutFunc {
 public:
  // Rejected values are reported and give the default shape.
  VestaToneMapCurve(double blackGamma, double knee);
  ~VestaToneMapCurve() override;

  // Raises CicSignal 3 for a value outside [0, 1] and then changes nothing.
  void set(double blackGamma, double knee);
  double eval(double x) const override;

 private:
  Spline spline_;
};

}  // namespace CameraImageCore
