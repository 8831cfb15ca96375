#pragma once

#include "colorcore/curves/cicLutFunc.h"

namespace CameraImageCore {

class LutFuncInv;

// The inverse direction of a LutFuncInv as a plain function: turns a decoding
// curve into the encoding one and back.
class InverseLutFunc : public LutFunc {
 public:
  explicit InverseLutFunc(const LutFuncInv* function);
  ~InverseLutFunc() override;

  double eval(double x) const override;
  void setFunction(const LutFuncInv* function) { function_ = function; }
  const LutFuncInv* function() const { return function_; }

 private:
  const LutFuncInv* function_;
};

}  // namespace CameraImageCore
