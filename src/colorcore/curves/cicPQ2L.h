#pragma once

#include "colorcore/curves/cicLutFuncInv.h"

namespace CameraImageCore {

// The SMPTE ST 2084 perceptual quantiser: eval decodes a PQ signal to linear
// light (1 = 10000 cd/m2), inverse encodes. Both directions are odd functions.
class PQ2L : public LutFuncInv {
 public:
  PQ2L();
  ~PQ2L() override;

  double eval(double x) const override;
  double inverse(double y) const override;

 private:
  double m1_ = 0.1593017578125;
  double m2_ = 78.84375;
  double invM1_ = 6.277394636015326;
  double invM2_ = 0.012683313515655966;
  double c1_ = 0.8359375;
  double c2_ = 18.8515625;
  double c3_ = 18.6875;
};

}  // namespace CameraImageCore
