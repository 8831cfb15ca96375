#pragma once

#include <cstdint>
#include <vector>

#include "colorcore/interpolation/cicInterpolator3d.h"

namespace CameraImageCore {

// Tricubic interpolation after Lekien and Marsden (2005): per cell a cubic in
// each axis matching the values and the estimated derivatives (per grid step)
// at the eight corners. Smooth, at the price of seven derivative tables and a
// 64 x 64 product per channel and call.
class TricubicInterpolator : public Interpolator3d {
 public:
  TricubicInterpolator(const uint16_t* table, int n, int planar);
  ~TricubicInterpolator() override;

  void interpolate(double r, double g, double b, double out[3]) const override;

 private:
  enum Derivative { kDR, kDG, kDB, kDRG, kDRB, kDGB, kDRGB, kDerivativeCount };

  // Estimates the derivative along one axis of a table laid out like the
  // lattice: the half difference of the neighbours inside, the one-sided
  // difference at the ends.
  template <class T>
  void estimate(const T* source, int axis, std::vector<int32_t>& out) const;
  double interpolateChannel(int channel, int base, double fr, double fg, double fb) const;

  std::vector<int32_t> derivatives_[kDerivativeCount];
};

}  // namespace CameraImageCore
