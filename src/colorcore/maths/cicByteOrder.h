#pragma once

#include <cstdint>

namespace CameraImageCore {

// Fixed byte-order reads and writes of one value at a byte pointer; each
// returns the pointer advanced past the value.
const uint8_t* readBE8(const uint8_t* p, uint8_t& v);
const uint8_t* readBE16(const uint8_t* p, uint16_t& v);
const uint8_t* readBE32(const uint8_t* p, uint32_t& v);
const uint8_t* readBE64(const uint8_t* p, uint64_t& v);
const uint8_t* readLE8(const uint8_t* p, uint8_t& v);
const uint8_t* readLE16(const uint8_t* p, uint16_t& v);
const uint8_t* readLE32(const uint8_t* p, uint32_t& v);
const uint8_t* readLE32Float(const uint8_t* p, float& v);
const uint8_t* readLE64(const uint8_t* p, uint64_t& v);

uint8_t* writeBE8(uint8_t* p, uint8_t v);
uint8_t* writeBE16(uint8_t* p, uint16_t v);
uint8_t* writeBE32(uint8_t* p, uint32_t v);
uint8_t* writeBE64(uint8_t* p, uint64_t v);
uint8_t* writeLE8(uint8_t* p, uint8_t v);
uint8_t* writeLE16(uint8_t* p, uint16_t v);
uint8_t* writeLE32(uint8_t* p, uint32_t v);
uint8_t* writeLE32Float(uint8_t* p, float v);
uint8_t* writeLE64(uint8_t* p, uint64_t v);

}  // namespace CameraImageCore
