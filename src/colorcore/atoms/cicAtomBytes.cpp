/*
 * Reads numbers and text from a metadata buffer with bounds checks. The readers get their pointer
 * from at(), which calls require() first, so one test guards them all. The bytes are borrowed, not
 * copied, and must outlive the object.
 */
#include "colorcore/atoms/cicAtomBytes.h"

#include <bit>
#include <cstring>

#include "colorcore/errors/cicSignal.h"
#include "colorcore/maths/cicByteOrder.h"

namespace CameraImageCore {

namespace {

constexpr const char* kAtomBytesWhere = CIC_WHERE("cicKova2MetaDataHandler", 41);

}  // namespace

AtomBytes::AtomBytes(const void* data, unsigned size)
    : data_(static_cast<const uint8_t*>(data)), size_(size) {
  if (data_ == nullptr || size_ == 0) throw CicSignal(3, kAtomBytesWhere, "Illegal size of metadata buffer!");
}

void AtomBytes::require(uint64_t offset, uint64_t length) const {
  // Comparing length with the remaining bytes avoids the overflow that offset + length could have.
  // With size 10, offset 8 and length 4, 4 > 2 refuses. The first test keeps the subtraction from
  // wrapping.
  if (offset > size_ || length > size_ - offset) {
    throw CicSignal(3, kAtomBytesWhere, "Illegal size of metadata buffer!");
  }
}

const uint8_t* AtomBytes::at(uint64_t offset, uint64_t length) const {
  require(offset, length);
  return data_ + offset;
}

uint16_t AtomBytes::be16(unsigned offset) const {
  uint16_t v = 0;
  readBE16(at(offset, 2), v);
  return v;
}

uint32_t AtomBytes::be32(unsigned offset) const {
  uint32_t v = 0;
  readBE32(at(offset, 4), v);
  return v;
}

float AtomBytes::beFloat(unsigned offset) const { return std::bit_cast<float>(be32(offset)); }

uint16_t AtomBytes::le16(unsigned offset) const {
  uint16_t v = 0;
  readLE16(at(offset, 2), v);
  return v;
}

uint32_t AtomBytes::le32(unsigned offset) const {
  uint32_t v = 0;
  readLE32(at(offset, 4), v);
  return v;
}

std::string AtomBytes::text(unsigned offset, unsigned field) const {
  const auto* start = reinterpret_cast<const char*>(at(offset, field));
  // A field filled to its end without a NUL gives all its bytes.
  return std::string(start, strnlen(start, field));
}

// Nothing is checked here: p must have room for four bytes.
uint8_t* AtomBytes::writeBeFloat(uint8_t* p, float v) { return writeBE32(p, std::bit_cast<uint32_t>(v)); }

}  // namespace CameraImageCore
