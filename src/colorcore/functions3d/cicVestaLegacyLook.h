#pragma once

#include "colorcore/functions3d/cicLutFunc3D.h"
#include "colorcore/curves/cicVestaNormToneMapCurve.h"
#include "colorcore/curves/cicVestaToneMapCurve.h"

namespace CameraImageCore {

// The older camera's fixed look: the normalised default tone map per channel,
// a fixed matrix, and the gamma-2.4 display encoding.
class VestaLegacyLook : public LutFunc3D {
 public:
  VestaLegacyLook();
  ~VestaLegacyLook() override;

  void eval(double r, double g, double b, double& outR, double& outG,
            double& outB) const override;
  // The log-signal range the tone map is normalised over.
  void setInputRange(double low, double high);

 private:
  VestaToneMapCurve toneMap_;
  VestaNormToneMapCurve normToneMap_;
};

}  // namespace CameraImageCore
