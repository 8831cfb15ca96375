#pragma once

#include "colorcore/curves/cicLutFunc.h"
#include "colorcore/maths/cicSpline.h"

namespace CameraImageCore {

// The second-generation tone map, shaped by black gamma and knee (each 0..1,
// 0.5 the default shape), with the saturation term the video look derives
// its saturation factor from.
class Kova2ToneMapCurve : public LutFunc {
 public:
  // Rejected values are reported and give the default shape.
  Kova2ToneMapCurve(double blackGamma, double knee);
  ~Kova2ToneMapCurve() override;

  // Raises CicSignal 3 for a value outside [0, 1] and then changes nothing.
  void set(double blackGamma, double knee);
  double eval(double x) const override;
  // How far black gamma and knee lie below 0.5, added up.
  double saturationTerm() const { return saturationTerm_; }

 private:
  double saturationTerm_ = 0.0;
  Spline spline_;
};

}  // namespace CameraImageCore
