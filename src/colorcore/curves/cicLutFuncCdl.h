#pragma once

#include "colorcore/curves/cicLutFuncInv.h"

namespace CameraImageCore {

// The per-channel slope, offset and power of the ASC CDL, clamped to [0, 1]
// before the power.
class LutFuncCdl : public LutFuncInv {
 public:
  LutFuncCdl(double slope, double offset, double power);
  ~LutFuncCdl() override;

  double eval(double x) const override;
  void evalMany(const double* x, int count, double* out) const override;
  // Takes inputs in [0, 1].
  double inverse(double y) const override;

  void setSlope(double slope) { slope_ = slope; }
  void setOffset(double offset) { offset_ = offset; }
  void setPower(double power) { power_ = power; }
  double slope() const { return slope_; }
  double offset() const { return offset_; }
  double power() const { return power_; }

 private:
  double slope_;
  double offset_;
  double power_;
};

}  // namespace CameraImageCore
