/*
 * Gives each width and byte order its own named function over four private templates, which
 * convert through the base layer and return the pointer behind the value. Feeding that pointer
 * into the next call walks a buffer field by field. Nothing here knows where the buffer ends, so
 * the caller must have checked its size first.
 */
#include "colorcore/maths/cicByteOrder.h"

#include "base/ByteOrder.h"

namespace CameraImageCore {

namespace {

// T follows from the type of v, so a uint16_t moves the pointer by 2 bytes and a uint64_t by 8.
template <class T>
const uint8_t* readBig(const uint8_t* p, T& v) {
  v = Kova::loadBig<T>(p);
  return p + sizeof(T);
}

template <class T>
const uint8_t* readLittle(const uint8_t* p, T& v) {
  v = Kova::loadLittle<T>(p);
  return p + sizeof(T);
}

template <class T>
uint8_t* writeBig(uint8_t* p, T v) {
  Kova::storeBig(p, v);
  return p + sizeof(T);
}

// The wrappers' parameter types fix how many bytes are stored; an int literal passed straight to
// this template would write four.
template <class T>
uint8_t* writeLittle(uint8_t* p, T v) {
  Kova::storeLittle(p, v);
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
  v = Kova::loadLittleFloat(p);
  // sizeof a reference is the size of the float, 4, not that of a pointer.
  return p + sizeof v;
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
  Kova::storeLittleFloat(p, v);
  return p + sizeof v;
}

}  // namespace CameraImageCore
