#pragma once

#include <cstdint>
#include <vector>

namespace CameraImageCore {

// White balance of the camera at one colour temperature: gains of red and
// blue (green 1) and the slope of the line of constant temperature in the
// red/blue chromaticity plane.
struct WhiteBalanceEntry {
  int cct = 0;  // kelvin
  float gainR = 1.0f;
  float gainB = 1.0f;
  float tintSlope = 0.0f;
};

// A white-balance entry with the camera matrix for its temperature.
struct CalibrationEntry : WhiteBalanceEntry {
  double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // row-major
};

// Calibration of one optical configuration; entries in ascending colour
// temperature. The cores read only the entries.
struct CameraCalibration {
  int version = 0;
  int64_t date = 0;  // calendar time in seconds
  int headerValue = 0;
  int valid = 1;
  std::vector<CalibrationEntry> entries;
};

// A white-balance table that replaces the calibration's for the conversions
// between gains and temperature (not for the matrix).
struct AlternativeCalibration {
  std::vector<WhiteBalanceEntry> entries;
};

}  // namespace CameraImageCore
