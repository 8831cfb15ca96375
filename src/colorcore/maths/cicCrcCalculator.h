#pragma once

#include <cstddef>
#include <cstdint>

namespace CameraImageCore {

// CRC-32 of ISO-HDLC (zlib, PNG): reflected polynomial 0xEDB88320, initial
// value and final XOR 0xFFFFFFFF. The 1 KB table is built once per object.
class CrcCalculator {
 public:
  CrcCalculator();
  virtual ~CrcCalculator();

  uint32_t compute(const void* data, size_t length) const;
  // The table steps alone, without the initial and final inversion, so that a
  // checksum can run over several pieces.
  uint32_t update(uint32_t crc, const void* data, size_t length) const;

 private:
  uint32_t table_[256];
};

}  // namespace CameraImageCore
