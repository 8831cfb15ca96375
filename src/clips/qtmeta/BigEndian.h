#pragma once

#include <cstdint>
#include <string>

// Big-endian numbers as QuickTime stores them.
uint16_t readBigEndian16(const void* bytes);
uint32_t readBigEndian32(const void* bytes);
uint64_t readBigEndian64(const void* bytes);
void writeBigEndian16(void* bytes, uint16_t value);
void writeBigEndian32(void* bytes, uint32_t value);
void writeBigEndian64(void* bytes, uint64_t value);

// Exactly the four bytes given, zero bytes included.
std::string fourCharCodeToString(const void* bytes);
