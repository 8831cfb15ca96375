#pragma once

#include <cstdint>

namespace CameraImageCore {

// Common header of a display calibration record: version, display type and
// the record kind (1 matrix and gamma, 2 luminance levels).
class DisplayCalibration {
 public:
  static constexpr uint32_t kMatrixRecord = 1;
  static constexpr uint32_t kLevelRecord = 2;

  DisplayCalibration(uint16_t version, uint16_t type, uint32_t dataType);
  virtual ~DisplayCalibration();

  uint16_t version;
  uint16_t type;
  uint32_t dataType;
};

}  // namespace CameraImageCore
