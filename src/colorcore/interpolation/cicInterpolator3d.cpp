/*
 * Turns a table's size and layout into the strides, channel starts and corner offsets from which
 * lookups form their element positions.
 */
#include "colorcore/interpolation/cicInterpolator3d.h"

namespace CameraImageCore {

Interpolator3d::Interpolator3d(const uint16_t* table, int n, int planar)
    : size_(n),
      cellScale_(n - 1),
      lastCell_(n - 2),
      blueStride_(planar != 0 ? 1 : 3),
      greenStride_(planar != 0 ? n : 3 * n),
      redStride_(planar != 0 ? n * n : 3 * n * n),
      channelOffset_(planar != 0 ? n * n * n : 1),
      channels_{table, table + channelOffset_, table + 2 * channelOffset_} {
  // With n = 33 interleaved, corner 5 is red plus blue: 3267 + 3 = 3270.
  for (int c = 0; c < 8; ++c) {
    cornerStep_[c] = ((c & 4) != 0 ? redStride_ : 0) + ((c & 2) != 0 ? greenStride_ : 0) +
                     ((c & 1) != 0 ? blueStride_ : 0);
  }
}

Interpolator3d::~Interpolator3d() = default;

}  // namespace CameraImageCore
