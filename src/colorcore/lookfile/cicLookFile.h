#pragma once

#include <cstddef>
#include <cstdint>

#include "colorcore/maths/cicCrcCalculator.h"

namespace CameraImageCore {

// A look file codec bound to an image core: read applies a file image to the
// core, write stores the core's look. Failures are CicSignal.
class LookFile {
 public:
  LookFile();
  virtual ~LookFile();
  LookFile(const LookFile&) = delete;
  LookFile& operator=(const LookFile&) = delete;

  virtual void read(const void* buffer, unsigned size) = 0;
  virtual void write(void* buffer, bool withSettings) = 0;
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
