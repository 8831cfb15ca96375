#pragma once

#include <cstddef>

#include "colorcore/display/cicDisplayCalibration.h"
#include "colorcore/display/cicDisplayLevelCalibration.h"

namespace CameraImageCore {

// A measured display at four luminance settings, each a complete calibration.
class DisplayCalibrationV3 : public DisplayCalibration {
 public:
  static constexpr int kLevels = 4;
  // The little-endian calibration buffer: header, four levels, CRC-32.
  static constexpr size_t kBufferSize = 927;

  // Version 2, type 1, four default levels.
  DisplayCalibrationV3();
  // Version 10 with the given type and levels.
  DisplayCalibrationV3(int type, const DisplayLevelCalibration levels[kLevels]);
  ~DisplayCalibrationV3() override;

  // Fills a record from a calibration buffer of `size` bytes. Everything is
  // checked before anything is stored, so a refused buffer leaves the record
  // as it was: CicSignal 3 for a short buffer, a size field other than a
  // non-zero expectedSize or a level count other than 4, 10 for a CRC
  // mismatch, 9 for a version above 10.
  void read(const unsigned char* buffer, size_t size, int expectedSize);

  DisplayLevelCalibration levels[kLevels];
  int knotCount;
  int positionScale;
  int valueScale;
};

}  // namespace CameraImageCore
