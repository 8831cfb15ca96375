#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "colorcore/cicIds.h"
#include "colorcore/maths/cicByteOrder.h"
#include "colorcore/display/cicCalibratedDisplayLut.h"
#include "colorcore/spaces/cicColorSpaces.h"
#include "colorcore/maths/cicCrcCalculator.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"
#include "colorcore/display/cicDisplayCalibrationV3.h"
#include "colorcore/curves/cicLutFunc.h"
#include "colorcore/errors/cicSignal.h"

using namespace CameraImageCore;

namespace {

constexpr size_t kCrcOffset = 923;

bool sameRecord(const DisplayCalibrationV3& a, const DisplayCalibrationV3& b) {
  if (a.version != b.version || a.type != b.type || a.dataType != b.dataType) return false;
  for (int i = 0; i < DisplayCalibrationV3::kLevels; ++i) {
    const DisplayLevelCalibration& x = a.levels[i];
    const DisplayLevelCalibration& y = b.levels[i];
    if (x.level != y.level || std::memcmp(x.matrix, y.matrix, sizeof x.matrix) != 0 ||
        std::memcmp(x.curves, y.curves, sizeof x.curves) != 0) {
      return false;
    }
  }
  return true;
}

// Reads the buffer into a record; a refused buffer must leave it as it was.
// An accepted one drives a display LUT at every level: whatever it says, a
// calibration it takes must give finite values.
void readChecked(const std::vector<uint8_t>& buffer, int expectedSize) {
  DisplayCalibrationV3 record;
  const DisplayCalibrationV3 before;
  try {
    record.read(buffer.data(), buffer.size(), expectedSize);
  } catch (const CicSignal&) {
    if (!sameRecord(record, before)) __builtin_trap();
    return;
  }
  static const std::unique_ptr<DisplayColorSpace> source =
      ColorSpaces::createEntry(ColorSpaceIndex::kRec1886);
  CalibratedDisplayLut lut(source.get());
  lut.clearTarget();
  for (int level = 0; level < DisplayCalibrationV3::kLevels; ++level) {
    try {
      if (level == 0) {
        lut.setCalibration(&record);
      } else {
        lut.setLuminanceLevel(level);
      }
    } catch (const CicSignal&) {
      continue;
    }
    double m[9];
    lut.conversionMatrix(1.0, m);
    for (double v : m) {
      if (!std::isfinite(v)) __builtin_trap();
    }
    for (int c = 0; c < 3; ++c) {
      for (double x : {-0.5, 0.0, 0.25, 0.5, 1.0, 2.0}) {
        if (!std::isfinite(lut.channelFunction(c)->eval(x))) __builtin_trap();
      }
    }
  }
}

}  // namespace

// The input as a buffer as it is, then with its CRC made right so that the
// checks behind the CRC are reached.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> buffer(data, data + size);
  readChecked(buffer, 0);
  if (buffer.size() >= kCrcOffset + 4) {
    writeLE32(buffer.data() + kCrcOffset, CrcCalculator().compute(buffer.data(), kCrcOffset));
    readChecked(buffer, 0);
    readChecked(buffer, static_cast<int>(DisplayCalibrationV3::kBufferSize));
  }
  return 0;
}
