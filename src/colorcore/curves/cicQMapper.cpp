/*
 * Compands normalised 16-bit values to 12-bit ones and back by a linear search through seven
 * segments, whose bounds and slopes the constructor scales once.
 */
#include "colorcore/curves/cicQMapper.h"

namespace CameraImageCore {

namespace {

constexpr double kFull16 = 65535.0;
constexpr double kFull12 = 4095.0;

// For steps above 1, start16 is lower16 + step / 2 - 1, the lower of the two middle codes.
// Example: 3000 maps to 1536 + 952 / 4 = 1774, and 1774 maps back to 2049 + 238 * 4 = 3001.
struct Segment {
  int lower16, upper16, lower12, upper12, step, start16;
};

constexpr Segment kTable[QMapper::kSegments] = {
    {0, 1024, 0, 1024, 1, 0},
    {1024, 2048, 1024, 1536, 2, 1024},
    {2048, 4096, 1536, 2048, 4, 2049},
    {4096, 8192, 2048, 2560, 8, 4099},
    {8192, 16384, 2560, 3072, 16, 8199},
    {16384, 32768, 3072, 3584, 32, 16399},
    {32768, 65535, 3584, 4096, 64, 32799},
};

}  // namespace

QMapper::QMapper() {
  for (int k = 0; k < kSegments; ++k) {
    const Segment& s = kTable[k];
    lower16_[k] = s.lower16 / kFull16;
    upper16_[k] = s.upper16 / kFull16;
    lower12_[k] = s.lower12 / kFull12;
    upper12_[k] = s.upper12 / kFull12;
    start16_[k] = s.start16 / kFull16;
    slope_[k] = kFull16 / (kFull12 * s.step);
    inverseSlope_[k] = kFull12 * s.step / kFull16;
  }
}

QMapper::~QMapper() = default;

double QMapper::eval(double x) const {
  for (int k = 0; k < kSegments; ++k) {
    // The intervals are half open, so a shared bound belongs to the upper segment, and 1.0 lies
    // outside the table.
    if (lower16_[k] <= x && x < upper16_[k]) return lower12_[k] + (x - lower16_[k]) * slope_[k];
  }
  return x;
}

double QMapper::inverse(double y) const {
  for (int k = 0; k < kSegments; ++k) {
    // The last upper bound is 4096 / 4095, so here 1.0 is still inside and gives 65503 / 65535.
    if (lower12_[k] <= y && y < upper12_[k]) {
      return start16_[k] + (y - lower12_[k]) * inverseSlope_[k];
    }
  }
  return y;
}

}  // namespace CameraImageCore
