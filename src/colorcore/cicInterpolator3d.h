#pragma once

#include <cstdint>

namespace CameraImageCore {

// Interpolates a borrowed n x n x n lattice of 16-bit RGB entries (red index
// slowest, blue fastest; planar or interleaved). Results are in table units.
// The current cell is cached, so one interpolator serves one thread at a time.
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
  // Points the corner offsets at cell (i, j, k) unless it is the cached one.
  void lookUpCell(int i, int j, int k) const;
  // Locates the cell of (r, g, b) and gives the three fractions.
  void locate(double r, double g, double b, double& fr, double& fg, double& fb) const;

  int size_;
  int blueStride_;
  int greenStride_;
  int redStride_;
  int channelOffset_;
  const uint16_t* channels_[3];  // red, green, blue values of entry 0
  // Corner c adds the red stride for bit 2, green for bit 1, blue for bit 0.
  mutable int corner_[8] = {};
  mutable int cachedCell_[3] = {-1, -1, -1};
};

}  // namespace CameraImageCore
