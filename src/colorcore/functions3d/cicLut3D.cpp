/*
 * Interpolates in a 16-bit lattice and rescales the result by the table's full scale. The
 * interpolator kind is fixed at construction and built in setTable; eval and evalMany both go
 * through lookup, and leave values as they are until a table is set.
 */
#include "colorcore/functions3d/cicLut3D.h"

#include "colorcore/errors/cicSignal.h"
#include "colorcore/interpolation/cicTetrahedralInterpolator.h"
#include "colorcore/interpolation/cicTricubicInterpolator.h"

namespace CameraImageCore {

Lut3D::Lut3D(bool tricubic) : tricubic_(tricubic) {}

Lut3D::Lut3D(int n, const uint16_t* table, int planar, int scale, bool tricubic)
    : tricubic_(tricubic) {
  setTable(n, table, planar, scale);
}

Lut3D::~Lut3D() = default;

void Lut3D::setTable(int n, const uint16_t* table, int planar, int scale) {
  // A 2-point lattice is a valid table even though no sampling produces one.
  if (n < 2 || n > kMaxGridSize || table == nullptr) {
    throw CicSignal(3, CIC_WHERE("cicLut3D", __LINE__), "illegal size for 3DLUT");
  }
  // Throws before any member is touched, so the old interpolator and the old scale stay a matching
  // pair.
  checkFullScale(scale);
  if (tricubic_) {
    interpolator_ = std::make_unique<TricubicInterpolator>(table, n, planar);
    tetrahedral_ = nullptr;
  } else {
    auto tetrahedral = std::make_unique<TetrahedralInterpolator>(table, n, planar);
    // Taken before the move empties the local pointer. The object itself stays where it is, so
    // this remains valid for as long as interpolator_ owns it.
    tetrahedral_ = tetrahedral.get();
    interpolator_ = std::move(tetrahedral);
  }
  scale_ = scale;
  inverseScale_ = 1.0 / scale;
}

[[gnu::always_inline]] inline void Lut3D::lookup(double& r, double& g, double& b) const {
  double out[3];
  if (tetrahedral_ != nullptr) {
    tetrahedral_->lookup(r, g, b, out);
  } else {
    interpolator_->interpolate(r, g, b, out);
  }
  // The interpolated values are still in table units: with a scale of 65535, an entry of 65535
  // comes out as about 1.0.
  r = out[0] * inverseScale_;
  g = out[1] * inverseScale_;
  b = out[2] * inverseScale_;
}

void Lut3D::eval(double r, double g, double b, double& outR, double& outG,
                 double& outB) const {
  if (interpolator_) lookup(r, g, b);
  outR = r;
  outG = g;
  outB = b;
}

void Lut3D::evalMany(int count, double* r, double* g, double* b) const {
  if (!interpolator_) return;
  for (int k = 0; k < count; ++k) lookup(r[k], g[k], b[k]);
}

}  // namespace CameraImageCore
