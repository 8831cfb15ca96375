#pragma once

// Numbers stored in a fixed byte order, read from and written to bytes at any
// alignment. Each access is one memcpy and at most one byte reversal, which the
// compiler turns into a single load or store, so these serve hot loops as well
// as header fields.

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Kova {

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
              "mixed-endian hosts are not supported");

template <class T>
constexpr T byteSwap(T value) {
  static_assert(std::is_unsigned_v<T>, "byte reversal of an unsigned integer");
  if constexpr (sizeof(T) == 1) {
    return value;
  } else if constexpr (sizeof(T) == 2) {
    return __builtin_bswap16(value);
  } else if constexpr (sizeof(T) == 4) {
    return __builtin_bswap32(value);
  } else {
    static_assert(sizeof(T) == 8, "byte reversal of 1, 2, 4 or 8 bytes");
    return __builtin_bswap64(value);
  }
}

// The value in the host's order; reversed when swap is set (a file written on
// a host of the other byte order).
template <class T>
inline T loadSwapped(const void* bytes, bool swap) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return swap ? byteSwap(value) : value;
}

template <class T>
inline T loadBig(const void* bytes) {
  return loadSwapped<T>(bytes, std::endian::native == std::endian::little);
}

template <class T>
inline T loadLittle(const void* bytes) {
  return loadSwapped<T>(bytes, std::endian::native == std::endian::big);
}

template <class T>
inline void storeSwapped(void* bytes, T value, bool swap) {
  if (swap) value = byteSwap(value);
  std::memcpy(bytes, &value, sizeof value);
}

template <class T>
inline void storeBig(void* bytes, T value) {
  storeSwapped(bytes, value, std::endian::native == std::endian::little);
}

template <class T>
inline void storeLittle(void* bytes, T value) {
  storeSwapped(bytes, value, std::endian::native == std::endian::big);
}

inline uint16_t loadBig16(const void* bytes) { return loadBig<uint16_t>(bytes); }
inline uint32_t loadBig32(const void* bytes) { return loadBig<uint32_t>(bytes); }
inline uint64_t loadBig64(const void* bytes) { return loadBig<uint64_t>(bytes); }
inline uint16_t loadLittle16(const void* bytes) { return loadLittle<uint16_t>(bytes); }
inline uint32_t loadLittle32(const void* bytes) { return loadLittle<uint32_t>(bytes); }
inline uint64_t loadLittle64(const void* bytes) { return loadLittle<uint64_t>(bytes); }
inline uint16_t loadSwapped16(const void* bytes, bool swap) { return loadSwapped<uint16_t>(bytes, swap); }
inline uint32_t loadSwapped32(const void* bytes, bool swap) { return loadSwapped<uint32_t>(bytes, swap); }

inline void storeBig16(void* bytes, uint16_t value) { storeBig(bytes, value); }
inline void storeBig32(void* bytes, uint32_t value) { storeBig(bytes, value); }
inline void storeBig64(void* bytes, uint64_t value) { storeBig(bytes, value); }
inline void storeLittle16(void* bytes, uint16_t value) { storeLittle(bytes, value); }
inline void storeLittle32(void* bytes, uint32_t value) { storeLittle(bytes, value); }
inline void storeLittle64(void* bytes, uint64_t value) { storeLittle(bytes, value); }

// The count (at most 8) lowest bytes of value, for fields whose width is
// itself a parameter.
inline void storeBigBytes(void* bytes, uint64_t value, unsigned count) {
  auto* out = static_cast<unsigned char*>(bytes);
  for (unsigned i = count; i > 0; --i, value >>= 8) out[i - 1] = static_cast<unsigned char>(value);
}

inline void storeLittleBytes(void* bytes, uint64_t value, unsigned count) {
  auto* out = static_cast<unsigned char*>(bytes);
  for (unsigned i = 0; i < count; ++i, value >>= 8) out[i] = static_cast<unsigned char>(value);
}

// IEEE 754 single precision in a fixed byte order.
inline float loadBigFloat(const void* bytes) { return std::bit_cast<float>(loadBig32(bytes)); }
inline float loadLittleFloat(const void* bytes) { return std::bit_cast<float>(loadLittle32(bytes)); }
inline float loadSwappedFloat(const void* bytes, bool swap) { return std::bit_cast<float>(loadSwapped32(bytes, swap)); }
inline void storeBigFloat(void* bytes, float value) { storeBig32(bytes, std::bit_cast<uint32_t>(value)); }
inline void storeLittleFloat(void* bytes, float value) { storeLittle32(bytes, std::bit_cast<uint32_t>(value)); }

// A four-character code as a big-endian number: "moov" is 0x6D6F6F76, the
// value loadBig32 gives for those four bytes.
constexpr uint32_t fourCharCode(const char (&text)[5]) {
  uint32_t code = 0;
  for (int i = 0; i < 4; ++i) code = code << 8 | static_cast<unsigned char>(text[i]);
  return code;
}

}  // namespace Kova
