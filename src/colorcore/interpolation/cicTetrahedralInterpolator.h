#pragma once

#include <algorithm>

#include "colorcore/interpolation/cicInterpolator3d.h"

namespace CameraImageCore {

// Splits each cell into six tetrahedra along its black-white diagonal; exact
// at the lattice points and continuous across cells. Defined inline: the 3D
// LUT calls it once per lookup.
class TetrahedralInterpolator final : public Interpolator3d {
 public:
  TetrahedralInterpolator(const uint16_t* table, int n, int planar);
  ~TetrahedralInterpolator() override;

  void interpolate(double r, double g, double b, double out[3]) const override;
  // The same, for callers that hold the concrete type: inlined into them.
  [[gnu::always_inline]] void lookup(double r, double g, double b, double out[3]) const;

 private:
  // The outcome of the five fraction comparisons (bit 0 fr > fg, 1 fg > fb,
  // 2 fb > fr, 3 fr > fb, 4 fb > fg) as an index, so the tetrahedron is
  // looked up instead of branched to.
  static int comparisonsOf(double fr, double fg, double fb);

  // Per comparison outcome: the offsets from a cell's first corner of the
  // two inner corners a and c of the path 0 -> a -> c -> 7.
  int cornerA_[32];
  int cornerC_[32];
};

inline int TetrahedralInterpolator::comparisonsOf(double fr, double fg, double fb) {
  return (fr > fg) | (fg > fb) << 1 | (fb > fr) << 2 | (fr > fb) << 3 | (fb > fg) << 4;
}

inline void TetrahedralInterpolator::lookup(double r, double g, double b,
                                           double out[3]) const {
  double fr, fg, fb;
  const int base = locate(r, g, b, fr, fg, fb);
  const int bits = comparisonsOf(fr, fg, fb);
  // The path steps along the axes from the largest fraction to the smallest;
  // where two fractions are equal either serves, as they are the same value.
  const double f1 = std::max(std::max(fr, fg), fb);
  const double f2 = std::max(std::min(fr, fg), std::min(std::max(fr, fg), fb));
  const double f3 = std::min(std::min(fr, fg), fb);
  const int oa = base + cornerA_[bits], oc = base + cornerC_[bits], o7 = base + cornerStep_[7];
#pragma GCC unroll 3
  for (int ch = 0; ch < 3; ++ch) {
    const uint16_t* v = channels_[ch];
    // The differences of two 16-bit values are taken as signed integers.
    const int v0 = v[base], va = v[oa], vc = v[oc], v7 = v[o7];
    out[ch] = v0 + (va - v0) * f1 + (vc - va) * f2 + (v7 - vc) * f3;
  }
}

inline void TetrahedralInterpolator::interpolate(double r, double g, double b,
                                                 double out[3]) const {
  lookup(r, g, b, out);
}

}  // namespace CameraImageCore
