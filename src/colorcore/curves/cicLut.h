#pragma once

#include "colorcore/curves/cicLutFunc.h"

namespace CameraImageCore {

// A curve given by a borrowed table of 16-bit values, linearly interpolated
// over [0, 1] and divided by maxValue. Without a table it is the identity.
class Lut : public LutFunc {
 public:
  Lut();
  Lut(const uint16_t* table, int size, int maxValue);
  ~Lut() override;

  double eval(double x) const override;
  void setTable(const uint16_t* table, int size, int maxValue);

  // The interpolation shared by every table-driven curve: below 0 the first
  // entry, from 1 on (and for NaN) the last one.
  static double interpolate(const uint16_t* table, int size, int maxValue, double x);

 private:
  const uint16_t* table_ = nullptr;
  int size_ = 0;
  int maxValue_ = 1;
};

}  // namespace CameraImageCore
