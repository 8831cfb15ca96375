#pragma once

#include "colorcore/curves/cicLutFuncInv.h"

namespace CameraImageCore {

// Fixed piecewise-linear companding of 16-bit linear codes into 12-bit codes
// (seven segments, each coarser by a factor two): eval maps a 16-bit
// normalised value to a 12-bit normalised one, inverse maps back to the middle
// of the 16-bit codes a 12-bit code stands for. Values outside the table pass
// unchanged.
class QMapper : public LutFuncInv {
 public:
  static constexpr int kSegments = 7;

  QMapper();
  ~QMapper() override;

  double eval(double x) const override;
  double inverse(double y) const override;

 private:
  // Every value pre-divided by its full scale (65535 or 4095).
  double lower16_[kSegments];
  double upper16_[kSegments];
  double lower12_[kSegments];
  double upper12_[kSegments];
  double start16_[kSegments];
  double slope_[kSegments];         // 12-bit per 16-bit, normalised
  double inverseSlope_[kSegments];  // 16-bit per 12-bit, normalised
};

}  // namespace CameraImageCore
