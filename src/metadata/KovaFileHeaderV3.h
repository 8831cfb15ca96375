#pragma once

#include <cstdint>

namespace KovaRawMeta {

// The camera's 4096-byte raw file header, version 3, as a plain block of
// bytes in the header's own (little-endian) byte order.
struct KovaFileHeaderV3 {
  static constexpr int kSize = 4096;
  uint8_t bytes[kSize];
};

static_assert(sizeof(KovaFileHeaderV3) == KovaFileHeaderV3::kSize);

}  // namespace KovaRawMeta
