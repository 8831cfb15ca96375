/*
 * Checksums a look file image, leaving bytes 0 to 11, which include the stored CRC, out of the
 * sum.
 */
#include "colorcore/lookfile/cicLookFile.h"

#include "colorcore/maths/cicByteOrder.h"

namespace CameraImageCore {

LookFile::LookFile() = default;
LookFile::~LookFile() = default;

uint32_t LookFile::computeCrc(const void* buffer, unsigned size) const {
  if (size < kCrcStart) return crc(buffer, 0);
  return crc(static_cast<const uint8_t*>(buffer) + kCrcStart, size - kCrcStart);
}

bool LookFile::checkCrc(const void* buffer, unsigned size) const {
  // The stored value ends at byte 12; an image of exactly 12 bytes passes with a stored 0.
  if (size < kCrcStart) return false;
  uint32_t stored = 0;
  readLE32(static_cast<const uint8_t*>(buffer) + kCrcOffset, stored);
  return stored == computeCrc(buffer, size);
}

}  // namespace CameraImageCore
