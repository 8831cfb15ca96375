#pragma once

#include "colorcore/cicInterpolator3d.h"

namespace CameraImageCore {

namespace tetrahedral {

// One tetrahedron of a cell: the path 0 -> a -> c -> 7 along the cell's edges
// and the axis (0 red, 1 green, 2 blue) of each of its three steps.
struct Tetrahedron {
  int a, c;
  int axis[3];
};

constexpr Tetrahedron kTetrahedra[6] = {
    {4, 6, {0, 1, 2}},  // fr > fg > fb
    {1, 5, {2, 0, 1}},  // fb > fr > fg
    {4, 5, {0, 2, 1}},  // fr >= fb >= fg, fr > fg
    {2, 6, {1, 0, 2}},  // fg >= fr > fb
    {1, 3, {2, 1, 0}},  // fb > fg >= fr
    {2, 3, {1, 2, 0}},  // fg >= fb >= fr
};

// The tetrahedron for an outcome of the five comparisons (bit 0 fr > fg,
// 1 fg > fb, 2 fb > fr, 3 fr > fb, 4 fb > fg), decided by the nested strict
// tests so that ties always go the same way, and then looked up without
// branching on the data.
constexpr int tetrahedronFor(int bits) {
  bool rg = bits & 1, gb = bits & 2, br = bits & 4, rb = bits & 8, bg = bits & 16;
  if (rg) return gb ? 0 : (br ? 1 : 2);
  return rb ? 3 : (bg ? 4 : 5);
}

struct Selection {
  int index[32];
  constexpr Selection() : index{} {
    for (int bits = 0; bits < 32; ++bits) index[bits] = tetrahedronFor(bits);
  }
};

constexpr Selection kSelection{};

}  // namespace tetrahedral

// Splits each cell into six tetrahedra along its black-white diagonal; exact
// at the lattice points and continuous across cells. Defined inline: the 3D
// LUT calls it once per lookup.
class TetrahedralInterpolator final : public Interpolator3d {
 public:
  TetrahedralInterpolator(const uint16_t* table, int n, int planar);
  ~TetrahedralInterpolator() override;

  void interpolate(double r, double g, double b, double out[3]) const override;

};

inline void TetrahedralInterpolator::interpolate(double r, double g, double b,
                                                 double out[3]) const {
  double f[3];
  const int base = locate(r, g, b, f[0], f[1], f[2]);
  const int bits = (f[0] > f[1]) | (f[1] > f[2]) << 1 | (f[2] > f[0]) << 2 |
                   (f[0] > f[2]) << 3 | (f[2] > f[1]) << 4;
  const tetrahedral::Tetrahedron& t = tetrahedral::kTetrahedra[tetrahedral::kSelection.index[bits]];
  const double f1 = f[t.axis[0]], f2 = f[t.axis[1]], f3 = f[t.axis[2]];
  const int o0 = base, oa = base + cornerStep_[t.a], oc = base + cornerStep_[t.c],
            o7 = base + cornerStep_[7];
  for (int ch = 0; ch < 3; ++ch) {
    const uint16_t* v = channels_[ch];
    // The differences of two 16-bit values are taken as signed integers.
    const int v0 = v[o0], va = v[oa], vc = v[oc], v7 = v[o7];
    out[ch] = v0 + (va - v0) * f1 + (vc - va) * f2 + (v7 - vc) * f3;
  }
}

}  // namespace CameraImageCore
