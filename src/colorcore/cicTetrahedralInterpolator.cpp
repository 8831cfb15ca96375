#include "colorcore/cicTetrahedralInterpolator.h"

namespace CameraImageCore {

TetrahedralInterpolator::TetrahedralInterpolator(const uint16_t* table, int n, int planar)
    : Interpolator3d(table, n, planar) {}

TetrahedralInterpolator::~TetrahedralInterpolator() = default;

void TetrahedralInterpolator::interpolate(double r, double g, double b, double out[3]) const {
  double fr, fg, fb;
  locate(r, g, b, fr, fg, fb);
  for (int c = 0; c < 3; ++c) out[c] = channels_[c][corner_[0]];
  // Adds (corner a - corner b) x f on every channel, the difference of the
  // two 16-bit values taken as a signed integer.
  auto step = [&](int a, int b, double f) {
    for (int c = 0; c < 3; ++c) {
      const uint16_t* v = channels_[c];
      out[c] += (static_cast<int>(v[corner_[a]]) - static_cast<int>(v[corner_[b]])) * f;
    }
  };
  // The comparisons are strict and in this order, which settles the ties.
  if (fr > fg) {
    if (fg > fb) {
      step(4, 0, fr); step(6, 4, fg); step(7, 6, fb);
    } else if (fb > fr) {
      step(5, 1, fr); step(7, 5, fg); step(1, 0, fb);
    } else {
      step(4, 0, fr); step(7, 5, fg); step(5, 4, fb);
    }
  } else if (fr > fb) {
    step(6, 2, fr); step(2, 0, fg); step(7, 6, fb);
  } else if (fb > fg) {
    step(7, 3, fr); step(3, 1, fg); step(1, 0, fb);
  } else {
    step(7, 3, fr); step(2, 0, fg); step(3, 2, fb);
  }
}

}  // namespace CameraImageCore
