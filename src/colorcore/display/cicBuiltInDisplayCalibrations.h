#pragma once

namespace CameraImageCore {

class DisplayCalibration;
class DisplayCalibrationV2;
class DisplayCalibrationV3;

// The calibrations of the camera's own viewfinders and monitors, at hand
// without a calibration file: four matrix-and-gamma records and one record of
// four luminance levels. Built once, read-only, shared by every core.
class BuiltInDisplayCalibrations {
 public:
  static constexpr int kMatrixRecords = 4;

  // Evf type 2 (the first record), 3 (the second) or 7 (the luminance
  // levels); null for any other type.
  static const DisplayCalibration* forEvfType(int evfType);
  // Record 0 to 3.
  static const DisplayCalibrationV2& matrixRecord(int index);
  static const DisplayCalibrationV3& levelRecord();
};

}  // namespace CameraImageCore
