/*
 * Finds the lattice cell around a colour for the interpolators derived from this class. locate
 * splits the three coordinates with cellOf and passes the cell to lookUpCell, which keeps the
 * corner offsets until another cell is asked for.
 */
#include "colorcore/cicInterpolator3d.h"

#include <cmath>

#include "colorcore/cicMath.h"

namespace CameraImageCore {

// For n = 17 the planar strides are 1, 17 and 289 with channels 4913 apart; interleaved they are
// 3, 51 and 867 with channels 1 apart.
Interpolator3d::Interpolator3d(const uint16_t* table, int n, int planar)
    : size_(n),
      blueStride_(planar != 0 ? 1 : 3),
      greenStride_(planar != 0 ? n : 3 * n),
      redStride_(planar != 0 ? n * n : 3 * n * n),
      channelOffset_(planar != 0 ? n * n * n : 1),
      channels_{table, table + channelOffset_, table + 2 * channelOffset_} {}

Interpolator3d::~Interpolator3d() = default;

void Interpolator3d::cellOf(double x, int& cell, double& fraction) const {
  // Far enough out to keep any extrapolation finite, near enough for an int.
  constexpr double kLimit = 1.0e6;
  double t = x * (size_ - 1);
  if (std::isnan(t)) t = 0.0;
  t = clampValue(t, -kLimit, kLimit);
  int i = truncateToInt(std::floor(t));
  if (i < 0) i = 0;
  // The last lattice point belongs to the cell before it, so corner i + 1 exists: with n = 17, x =
  // 1 gives t = 16, cell 15 and fraction 1.
  if (i > size_ - 2) i = size_ - 2;
  cell = i;
  fraction = t - i;
}

void Interpolator3d::lookUpCell(int i, int j, int k) const {
  if (i == cachedCell_[0] && j == cachedCell_[1] && k == cachedCell_[2]) return;
  cachedCell_[0] = i;
  cachedCell_[1] = j;
  cachedCell_[2] = k;
  int base = i * redStride_ + j * greenStride_ + k * blueStride_;
  for (int c = 0; c < 8; ++c) {
    corner_[c] = base + ((c & 4) != 0 ? redStride_ : 0) + ((c & 2) != 0 ? greenStride_ : 0) +
                 ((c & 1) != 0 ? blueStride_ : 0);
  }
}

void Interpolator3d::locate(double r, double g, double b, double& fr, double& fg,
                            double& fb) const {
  int i, j, k;
  cellOf(r, i, fr);
  cellOf(g, j, fg);
  cellOf(b, k, fb);
  lookUpCell(i, j, k);
}

}  // namespace CameraImageCore
