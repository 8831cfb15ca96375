/*
 * Reads and writes big-endian numbers one byte at a time, so neither the host's byte order nor the
 * pointer's alignment matters. Two loops do the work for all three widths.
 */
#include "clips/qtmeta/BigEndian.h"

namespace {

// Each step shifts the earlier bytes up: 12 34 gives 0x12, then 0x1234. Eight bytes at most fit.
uint64_t readBytes(const void* bytes, int count) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  uint64_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | p[i];
  return value;
}

// Fills from the last byte back, lowest bits first.
void writeBytes(void* bytes, uint64_t value, int count) {
  auto* p = static_cast<unsigned char*>(bytes);
  for (int i = count - 1; i >= 0; --i) {
    p[i] = static_cast<unsigned char>(value & 0xFF);
    value >>= 8;
  }
}

}  // namespace

uint16_t readBigEndian16(const void* bytes) { return static_cast<uint16_t>(readBytes(bytes, 2)); }
uint32_t readBigEndian32(const void* bytes) { return static_cast<uint32_t>(readBytes(bytes, 4)); }
uint64_t readBigEndian64(const void* bytes) { return readBytes(bytes, 8); }
void writeBigEndian16(void* bytes, uint16_t value) { writeBytes(bytes, value, 2); }
void writeBigEndian32(void* bytes, uint32_t value) { writeBytes(bytes, value, 4); }
void writeBigEndian64(void* bytes, uint64_t value) { writeBytes(bytes, value, 8); }

std::string fourCharCodeToString(const void* bytes) { return std::string(static_cast<const char*>(bytes), 4); }
