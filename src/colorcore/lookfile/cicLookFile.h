#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "colorcore/maths/cicCrcCalculator.h"

namespace CameraImageCore {

// One record of a look file's parameter table.
struct LookParameter {
  int id = 0;
  float value = 0.0f;
};

// What a look file stores of an image core's look: the parameter records in
// table order and the user 3D LUT (meshSize points per axis, interleaved,
// full scale 65535; none when the table is null).
struct LookValues {
  std::vector<LookParameter> parameters;
  int meshSize = 0;
  const uint16_t* lut = nullptr;
};

// A look file codec: read checks a file image and keeps its values for the
// core to apply, write stores the values a core hands over. Failures are
// CicSignal.
class LookFile {
 public:
  LookFile();
  virtual ~LookFile();
  LookFile(const LookFile&) = delete;
  LookFile& operator=(const LookFile&) = delete;

  virtual void read(const void* buffer, unsigned size) = 0;
  virtual void write(void* buffer, const LookValues& values) = 0;
  // CRC-32 of bytes 12 to size - 1.
  virtual uint32_t computeCrc(const void* buffer, unsigned size) const;
  // The u32 at offset 8 equals computeCrc.
  virtual bool checkCrc(const void* buffer, unsigned size) const;

  uint32_t crc(const void* data, size_t length) const { return calculator_.compute(data, length); }

  static constexpr unsigned kCrcOffset = 8;
  static constexpr unsigned kCrcStart = 12;

 private:
  CrcCalculator calculator_;
};

}  // namespace CameraImageCore
