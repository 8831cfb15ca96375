/*
 * Gives the QuickTime code its big-endian reads and writes by forwarding to the shared byte-order
 * helpers. The caller must supply a buffer of at least the number's width, or four bytes for a
 * character code, as nothing here checks lengths.
 */
#pragma once

#include <cstdint>
#include <string>

#include "base/ByteOrder.h"

// Big-endian numbers as QuickTime stores them.
inline uint16_t readBigEndian16(const void* bytes) { return Kova::loadBig16(bytes); }
inline uint32_t readBigEndian32(const void* bytes) { return Kova::loadBig32(bytes); }
inline uint64_t readBigEndian64(const void* bytes) { return Kova::loadBig64(bytes); }
inline void writeBigEndian16(void* bytes, uint16_t value) { Kova::storeBig16(bytes, value); }
inline void writeBigEndian32(void* bytes, uint32_t value) { Kova::storeBig32(bytes, value); }
inline void writeBigEndian64(void* bytes, uint64_t value) { Kova::storeBig64(bytes, value); }

// Exactly the four bytes given, zero bytes included.
inline std::string fourCharCodeToString(const void* bytes) { return std::string(static_cast<const char*>(bytes), 4); }
