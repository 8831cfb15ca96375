#pragma once

#include "colorcore/display/cicDisplayCalibration.h"

namespace CameraImageCore {

// A display described by its primaries matrix (display RGB to XYZ, row-major),
// per-channel gains and a gamma: type 14 (power 1.4), 22, 24 or 26 (the
// built-in power curves with linear segment) or 101 (one power per channel).
class DisplayCalibrationV2 : public DisplayCalibration {
 public:
  DisplayCalibrationV2(uint16_t version, uint16_t type, const double matrix[9],
                       const double gains[3], int gammaType, const double gammas[3]);
  ~DisplayCalibrationV2() override;

  double matrix[9];
  double gains[3];
  int gammaType;
  double gammas[3];
};

}  // namespace CameraImageCore
