/*
 * Holds a four-level display record and fills it from a binary buffer. read() checks length and
 * CRC before it looks at the header, then parses into local levels and copies them over at the
 * end. Knot count and scales are not part of the buffer and keep the values the record had.
 */
#include "colorcore/display/cicDisplayCalibrationV3.h"

#include <algorithm>

#include "colorcore/maths/cicByteOrder.h"
#include "colorcore/maths/cicCrcCalculator.h"
#include "colorcore/errors/cicSignal.h"

namespace CameraImageCore {

namespace {

// The header takes 7 bytes and a level 229: 4 for its number, 36 for nine floats and 189 for 21
// knots of three channels at 3 bytes each. 7 + 4 * 229 = 923, where the CRC of the preceding bytes
// begins.
constexpr size_t kCrcOffset = 923;
constexpr uint16_t kHighestVersion = 10;
constexpr const char* kWhere = CIC_WHERE("cicKova2CameraImageCore", 402);

}  // namespace

DisplayCalibrationV3::DisplayCalibrationV3()
    : DisplayCalibration(2, 1, kLevelRecord), knotCount(21), positionScale(4095), valueScale(255) {}

DisplayCalibrationV3::DisplayCalibrationV3(int type, const DisplayLevelCalibration given[kLevels])
    : DisplayCalibration(10, static_cast<uint16_t>(type), kLevelRecord),
      knotCount(21),
      positionScale(4095),
      valueScale(255) {
  std::copy(given, given + kLevels, levels);
}

DisplayCalibrationV3::~DisplayCalibrationV3() = default;

void DisplayCalibrationV3::read(const unsigned char* buffer, size_t size, int expectedSize) {
  // A longer buffer passes, but only its first 927 bytes are read.
  if (buffer == nullptr || size < kBufferSize) throw CicSignal(3, kWhere, "Illegal size of buffer!");
  uint32_t stored = 0;
  readLE32(buffer + kCrcOffset, stored);
  if (CrcCalculator().compute(buffer, kCrcOffset) != stored) {
    throw CicSignal(10, kWhere, "The CRC value does not match!");
  }
  uint16_t total = 0;
  uint16_t bufferVersion = 0;
  uint16_t displayType = 0;
  uint8_t levelCount = 0;
  const uint8_t* p = readLE16(buffer, total);
  p = readLE16(p, bufferVersion);
  p = readLE16(p, displayType);
  p = readLE8(p, levelCount);
  if (expectedSize != 0 && total != expectedSize) throw CicSignal(3, kWhere, "Illegal size of buffer!");
  if (bufferVersion > kHighestVersion) {
    throw CicSignal(9, kWhere, "Unknown display calibration version!");
  }
  if (levelCount != kLevels) throw CicSignal(3, kWhere, "Illegal number of luminance levels");

  DisplayLevelCalibration parsed[kLevels];
  for (DisplayLevelCalibration& entry : parsed) {
    uint32_t level = 0;
    p = readLE32(p, level);
    entry.level = static_cast<int>(level);
    for (double& m : entry.matrix) {
      float value = 0.0f;
      p = readLE32Float(p, value);
      m = value;
    }
    // The knots are interleaved: each one gives position and value for all three channels before
    // the next begins, so swapping the two loops would misread the data.
    for (int knot = 0; knot < DisplayLevelCalibration::kKnots; ++knot) {
      for (DisplayLevelCalibration::Curve& curve : entry.curves) {
        p = readLE16(p, curve.x[knot]);
        p = readLE8(p, curve.y[knot]);
      }
    }
  }
  version = bufferVersion;
  type = displayType;
  std::copy(parsed, parsed + kLevels, levels);
}

}  // namespace CameraImageCore
