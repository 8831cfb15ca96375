#pragma once

#include "colorcore/cicInterpolator3d.h"

namespace CameraImageCore {

// Splits each cell into six tetrahedra along its black-white diagonal; exact
// at the lattice points and continuous across cells.
class TetrahedralInterpolator : public Interpolator3d {
 public:
  TetrahedralInterpolator(const uint16_t* table, int n, int planar);
  ~TetrahedralInterpolator() override;

  void interpolate(double r, double g, double b, double out[3]) const override;
};

}  // namespace CameraImageCore
