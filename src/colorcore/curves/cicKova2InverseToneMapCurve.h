#pragma once

#include "colorcore/curves/cicLutFunc.h"
#include "colorcore/maths/cicSpline.h"

namespace CameraImageCore {

// A fixed curve that undoes the default second-generation tone map.
class Kova2InverseToneMapCurve : public LutFunc {
 public:
  Kova2InverseToneMapCurve();
  ~Kova2InverseToneMapCurve() override;

  double eval(double x) const override;

 private:
  Spline spline_;
};

}  // namespace CameraImageCore
