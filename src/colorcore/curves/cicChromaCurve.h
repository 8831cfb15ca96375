#pragma once

#include "colorcore/maths/cicSpline.h"

namespace CameraImageCore {

// Chroma compression chosen by the size of the target gamut: presets 0, 1 and
// 2 limit a full chroma to 0.5, 0.7 and 1; preset 3 is nearly the identity.
class ChromaCurve {
 public:
  ChromaCurve();

  // max(0, spline(chroma) x gain)
  double eval(double chroma) const;
  void setGain(double gain) { gain_ = gain; }
  double gain() const { return gain_; }
  // Presets other than 1, 2 and 3 give preset 0.
  void setPreset(int preset);
  void reset();

 private:
  Spline spline_;
  double gain_ = 1.0;
};

}  // namespace CameraImageCore
