#pragma once

#include <cstdint>

namespace CameraImageCore {

// One luminance level of a measured display: the level it was measured at,
// its primaries matrix (row-major, display RGB to XYZ) and per channel a
// response curve of 21 knots (positions 0..4095, values 0..255).
class DisplayLevelCalibration {
 public:
  static constexpr int kKnots = 21;

  struct Curve {
    uint16_t x[kKnots];
    uint8_t y[kKnots];
  };

  // Level 0, all knots 0, identity matrix.
  DisplayLevelCalibration();
  DisplayLevelCalibration(const DisplayLevelCalibration&) = default;
  DisplayLevelCalibration& operator=(const DisplayLevelCalibration&) = default;
  virtual ~DisplayLevelCalibration();

  int level;
  double matrix[9];
  Curve curves[3];
};

}  // namespace CameraImageCore
