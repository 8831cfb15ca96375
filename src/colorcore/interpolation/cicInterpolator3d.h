#pragma once

#include <algorithm>
#include <cstdint>

namespace CameraImageCore {

// Interpolates a borrowed n x n x n lattice of 16-bit RGB entries (red index
// slowest, blue fastest; planar or interleaved). Results are in table units.
// The corner offsets of a cell are fixed steps from its first corner, so a
// lookup finds its cell with two multiply-adds and keeps no state: a cache of
// the last cell would cost more than it saves.
class Interpolator3d {
 public:
  Interpolator3d(const uint16_t* table, int n, int planar);
  virtual ~Interpolator3d();
  Interpolator3d(const Interpolator3d&) = delete;
  Interpolator3d& operator=(const Interpolator3d&) = delete;

  virtual void interpolate(double r, double g, double b, double out[3]) const = 0;

  int size() const { return size_; }

 protected:
  // Cell index and fraction of one coordinate: the cell is limited to
  // 0..n-2, so coordinates outside [0, 1] extrapolate the edge cell. NaN
  // counts as 0 and the position is held to a finite range before it becomes
  // an integer.
  void cellOf(double x, int& cell, double& fraction) const;
  // Locates the cell of (r, g, b): the element offset of its first corner
  // and the three fractions.
  int locate(double r, double g, double b, double& fr, double& fg, double& fb) const;

  int size_;
  double cellScale_;  // n - 1: a coordinate in cell units
  double lastCell_;   // n - 2: the index of the last cell
  int blueStride_;
  int greenStride_;
  int redStride_;
  int channelOffset_;
  const uint16_t* channels_[3];  // red, green, blue values of entry 0
  // Offset of corner c from a cell's corner 0: the red stride for bit 2,
  // green for bit 1, blue for bit 0.
  int cornerStep_[8];
};

// Inline: these run for every lookup.
inline void Interpolator3d::cellOf(double x, int& cell, double& fraction) const {
  // Far enough out to keep any extrapolation finite, near enough for an int.
  constexpr double kLimit = 1.0e6;
  double t = x * cellScale_;
  t = t == t ? std::min(std::max(t, -kLimit), kLimit) : 0.0;
  // Held to the cells first, so truncation is the floor and the cast is
  // always defined.
  cell = static_cast<int>(std::min(std::max(t, 0.0), lastCell_));
  fraction = t - cell;
}

inline int Interpolator3d::locate(double r, double g, double b, double& fr, double& fg,
                                  double& fb) const {
  int i, j, k;
  cellOf(r, i, fr);
  cellOf(g, j, fg);
  cellOf(b, k, fb);
  return i * redStride_ + j * greenStride_ + k * blueStride_;
}

}  // namespace CameraImageCore
