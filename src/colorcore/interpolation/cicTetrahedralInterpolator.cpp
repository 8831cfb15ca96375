#include "colorcore/interpolation/cicTetrahedralInterpolator.h"

namespace CameraImageCore {

namespace {

// The inner corners a and c of the six tetrahedra, each path 0 -> a -> c -> 7
// stepping along the axes in falling order of their fractions.
struct Tetrahedron {
  int a, c;
};

constexpr Tetrahedron kTetrahedra[6] = {
    {4, 6},  // fr > fg > fb
    {1, 5},  // fb > fr > fg
    {4, 5},  // fr >= fb >= fg, fr > fg
    {2, 6},  // fg >= fr > fb
    {1, 3},  // fb > fg >= fr
    {2, 3},  // fg >= fb >= fr
};

// The tetrahedron for an outcome of the five comparisons, decided by the
// nested strict tests so that ties always go the same way.
int tetrahedronFor(int bits) {
  bool rg = bits & 1, gb = bits & 2, br = bits & 4, rb = bits & 8, bg = bits & 16;
  if (rg) return gb ? 0 : (br ? 1 : 2);
  return rb ? 3 : (bg ? 4 : 5);
}

}  // namespace

TetrahedralInterpolator::TetrahedralInterpolator(const uint16_t* table, int n, int planar)
    : Interpolator3d(table, n, planar) {
  for (int bits = 0; bits < 32; ++bits) {
    const Tetrahedron& t = kTetrahedra[tetrahedronFor(bits)];
    cornerA_[bits] = cornerStep_[t.a];
    cornerC_[bits] = cornerStep_[t.c];
  }
}

TetrahedralInterpolator::~TetrahedralInterpolator() = default;

}  // namespace CameraImageCore
