#pragma once

#include <cstdint>
#include <memory>

#include "colorcore/functions3d/cicLutFunc3D.h"

namespace CameraImageCore {

class Interpolator3d;
class TetrahedralInterpolator;

// A sampled 3D LUT of 16-bit values as a 3D function: interpolated (tetrahedral
// unless tricubic was chosen) and divided by the table's full scale. Without a
// table it is the identity. The table is borrowed: it must stay alive and
// unchanged while the LUT is evaluated. Inputs outside [0, 1] extrapolate the
// edge cells; nothing is clamped here.
class Lut3D : public LutFunc3D {
 public:
  explicit Lut3D(bool tricubic = false);
  Lut3D(int n, const uint16_t* table, int planar, int scale, bool tricubic = false);
  ~Lut3D() override;

  // Replaces the interpolator. CicSignal 3 "illegal size for 3DLUT" for an n
  // outside 2..65 or a missing table, CicSignal 5 "illegal value for scaling
  // factor" for a scale outside 1..65535; the previous table then stays.
  void setTable(int n, const uint16_t* table, int planar, int scale);
  bool hasTable() const { return interpolator_ != nullptr; }
  double scale() const { return scale_; }

  void eval(double r, double g, double b, double& outR, double& outG,
            double& outB) const override;
  void evalMany(int count, double* r, double* g, double* b) const override;

 private:
  // Interpolates in place and divides by the full scale; needs a table.
  void lookup(double& r, double& g, double& b) const;

  double scale_ = 1.0;
  double inverseScale_ = 1.0;
  std::unique_ptr<Interpolator3d> interpolator_;
  // The same object when it is tetrahedral, called directly on the hot path.
  const TetrahedralInterpolator* tetrahedral_ = nullptr;
  bool tricubic_;
};

}  // namespace CameraImageCore
