#pragma once

#include "colorcore/curves/cicLutFunc.h"

namespace CameraImageCore {

// A curve with an inverse.
class LutFuncInv : public LutFunc {
 public:
  ~LutFuncInv() override;
  // The base is the identity.
  virtual double inverse(double y) const;
};

const LutFuncInv* identityLutFuncInv();

}  // namespace CameraImageCore
