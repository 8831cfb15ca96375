#pragma once

#include "colorcore/curves/cicLutFuncInv.h"

namespace CameraImageCore {

// x^gamma for x > 0, else 0; the inverse takes the 1/gamma power.
class PowerFunc : public LutFuncInv {
 public:
  explicit PowerFunc(double gamma);
  ~PowerFunc() override;

  double eval(double x) const override;
  double inverse(double y) const override;
  double gamma() const { return gamma_; }

 private:
  double gamma_;
  // Derived once: the inverse encodes every lattice point of a look.
  double inverseGamma_;
};

}  // namespace CameraImageCore
