#include "colorcore/maths/cicByteOrder.h"

#include <cstring>

namespace CameraImageCore {

namespace {

template <class T>
const uint8_t* readBig(const uint8_t* p, T& v) {
  T value = 0;
  for (size_t i = 0; i < sizeof(T); ++i) value = static_cast<T>((value << 8) | p[i]);
  v = value;
  return p + sizeof(T);
}

template <class T>
const uint8_t* readLittle(const uint8_t* p, T& v) {
  T value = 0;
  for (size_t i = sizeof(T); i > 0; --i) value = static_cast<T>((value << 8) | p[i - 1]);
  v = value;
  return p + sizeof(T);
}

template <class T>
uint8_t* writeBig(uint8_t* p, T v) {
  for (size_t i = sizeof(T); i > 0; --i) {
    p[i - 1] = static_cast<uint8_t>(v & 0xFFu);
    v = static_cast<T>(v >> 8);
  }
  return p + sizeof(T);
}

template <class T>
uint8_t* writeLittle(uint8_t* p, T v) {
  for (size_t i = 0; i < sizeof(T); ++i) {
    p[i] = static_cast<uint8_t>(v & 0xFFu);
    v = static_cast<T>(v >> 8);
  }
  return p + sizeof(T);
}

}  // namespace

const uint8_t* readBE8(const uint8_t* p, uint8_t& v) { return readBig(p, v); }
const uint8_t* readBE16(const uint8_t* p, uint16_t& v) { return readBig(p, v); }
const uint8_t* readBE32(const uint8_t* p, uint32_t& v) { return readBig(p, v); }
const uint8_t* readBE64(const uint8_t* p, uint64_t& v) { return readBig(p, v); }
const uint8_t* readLE8(const uint8_t* p, uint8_t& v) { return readLittle(p, v); }
const uint8_t* readLE16(const uint8_t* p, uint16_t& v) { return readLittle(p, v); }
const uint8_t* readLE32(const uint8_t* p, uint32_t& v) { return readLittle(p, v); }
const uint8_t* readLE64(const uint8_t* p, uint64_t& v) { return readLittle(p, v); }

const uint8_t* readLE32Float(const uint8_t* p, float& v) {
  uint32_t bits = 0;
  const uint8_t* next = readLittle(p, bits);
  std::memcpy(&v, &bits, sizeof v);
  return next;
}

uint8_t* writeBE8(uint8_t* p, uint8_t v) { return writeBig(p, v); }
uint8_t* writeBE16(uint8_t* p, uint16_t v) { return writeBig(p, v); }
uint8_t* writeBE32(uint8_t* p, uint32_t v) { return writeBig(p, v); }
uint8_t* writeBE64(uint8_t* p, uint64_t v) { return writeBig(p, v); }
uint8_t* writeLE8(uint8_t* p, uint8_t v) { return writeLittle(p, v); }
uint8_t* writeLE16(uint8_t* p, uint16_t v) { return writeLittle(p, v); }
uint8_t* writeLE32(uint8_t* p, uint32_t v) { return writeLittle(p, v); }
uint8_t* writeLE64(uint8_t* p, uint64_t v) { return writeLittle(p, v); }

uint8_t* writeLE32Float(uint8_t* p, float v) {
  uint32_t bits = 0;
  std::memcpy(&bits, &v, sizeof v);
  return writeLittle(p, bits);
}

}  // namespace CameraImageCore
