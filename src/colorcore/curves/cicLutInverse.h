#pragma once

#include "colorcore/curves/cicLutFuncInv.h"

namespace CameraImageCore {

// A curve and its inverse given by two borrowed 16-bit tables of one size and
// divisor, interpolated like Lut. A missing table makes its direction the
// identity.
class LutInverse : public LutFuncInv {
 public:
  LutInverse();
  LutInverse(const uint16_t* forward, const uint16_t* inverse, int size, int maxValue);
  ~LutInverse() override;

  double eval(double x) const override;
  double inverse(double y) const override;
  void setTables(const uint16_t* forward, const uint16_t* inverse, int size, int maxValue);

 private:
  const uint16_t* forward_ = nullptr;
  const uint16_t* inverse_ = nullptr;
  int size_ = 0;
  int maxValue_ = 1;
};

}  // namespace CameraImageCore
