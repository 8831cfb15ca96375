#pragma once

#include "colorcore/curves/cicLutFunc.h"

namespace CameraImageCore {

// function(gain x x); the identity with gain 1 by default.
class LutFuncGain : public LutFunc {
 public:
  LutFuncGain();
  LutFuncGain(const LutFunc* function, double gain);
  ~LutFuncGain() override;

  double eval(double x) const override;
  void setFunction(const LutFunc* function) { function_ = function; }
  void setGain(double gain) { gain_ = gain; }
  double gain() const { return gain_; }

 private:
  const LutFunc* function_;
  double gain_;
};

}  // namespace CameraImageCore
