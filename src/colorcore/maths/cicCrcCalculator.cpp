#include "colorcore/maths/cicCrcCalculator.h"

namespace CameraImageCore {

CrcCalculator::CrcCalculator() {
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1u) != 0 ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    table_[i] = c;
  }
}

CrcCalculator::~CrcCalculator() = default;

uint32_t CrcCalculator::update(uint32_t crc, const void* data, size_t length) const {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < length; ++i) crc = (crc >> 8) ^ table_[(crc ^ bytes[i]) & 0xFFu];
  return crc;
}

uint32_t CrcCalculator::compute(const void* data, size_t length) const {
  return update(0xFFFFFFFFu, data, length) ^ 0xFFFFFFFFu;
}

}  // namespace CameraImageCore
