#pragma once

#include "colorcore/maths/cicSpline.h"

namespace CameraImageCore {

// Luminance curve for HDR targets, chosen by peak luminance (1000, 2000 or
// 4000 cd/m2) and level (100 or 200).
class LumaCurve {
 public:
  LumaCurve();

  // clamp(spline(luma), 0, 1)
  double eval(double luma) const;
  // Each stores its value and rebuilds. An unknown peak keeps the knots; an
  // unknown level with a known peak raises CicSignal 3 and keeps the knots.
  void setLevel(double level);
  void setPeakLuminance(double peak);

 private:
  void rebuild();

  Spline spline_;
  double level_ = 100.0;
  double peakLuminance_ = 1000.0;
};

}  // namespace CameraImageCore
