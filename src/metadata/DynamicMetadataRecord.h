#pragma once

#include <cstdint>
#include <cstring>

// One frame's dynamic metadata record of a QuickTime clip: the frame's "admd"
// atom in a 268-byte block first filled with 0xFF. The size word (0 when the
// frame has none) and every word from byte 12 on are in host order.
struct DynamicMetadataRecord {
  static constexpr int kSize = 268;
  uint8_t bytes[kSize];

  uint32_t word(int offset) const {
    uint32_t value;
    std::memcpy(&value, bytes + offset, 4);
    return value;
  }
  float real(int offset) const {
    float value;
    std::memcpy(&value, bytes + offset, 4);
    return value;
  }
  bool present() const { return word(0) != 0; }
};
