/*
 * Runs zlib's crc32 over data of any length and exposes the bare register, so a checksum can be
 * carried from one chunk to the next.
 */
#include "colorcore/maths/cicCrcCalculator.h"

#include <algorithm>
#include <climits>

#include <zlib.h>

namespace CameraImageCore {

CrcCalculator::CrcCalculator() = default;

CrcCalculator::~CrcCalculator() = default;

uint32_t CrcCalculator::update(uint32_t crc, const void* data, size_t length) const {
  // zlib inverts on entry and exit; undoing both leaves the bare table steps.
  uLong running = ~crc & 0xFFFFFFFFu;
  const auto* bytes = static_cast<const Bytef*>(data);
  while (length > 0) {
    // zlib's length is a uInt, so longer data goes in several pieces.
    const uInt chunk = static_cast<uInt>(std::min<size_t>(length, UINT_MAX));
    running = crc32(running, bytes, chunk);
    bytes += chunk;
    length -= chunk;
  }
  return ~static_cast<uint32_t>(running);
}

uint32_t CrcCalculator::compute(const void* data, size_t length) const {
  // Empty data gives 0, as the register is still 0xFFFFFFFF here.
  return update(0xFFFFFFFFu, data, length) ^ 0xFFFFFFFFu;
}

}  // namespace CameraImageCore
