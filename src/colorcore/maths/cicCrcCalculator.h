#pragma once

#include <cstddef>
#include <cstdint>

namespace CameraImageCore {

// CRC-32 of ISO-HDLC (zlib, PNG): reflected polynomial 0xEDB88320, initial
// value and final XOR 0xFFFFFFFF. zlib computes it: the same bytes as a
// table-driven loop, several times faster.
class CrcCalculator {
 public:
  CrcCalculator();
  virtual ~CrcCalculator();

  uint32_t compute(const void* data, size_t length) const;
  // The table steps alone, without the initial and final inversion, so that a
  // checksum can run over several chunks.
  uint32_t update(uint32_t crc, const void* data, size_t length) const;
};

}  // namespace CameraImageCore
