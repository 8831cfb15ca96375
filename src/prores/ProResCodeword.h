#pragma once

// The slice coefficients' codeword rule (adaptive Rice / exponential-Golomb
// codes chosen by a parameter byte) and the codebook choices, shared by the
// decoder and the encoder so that both sides always read one rule.

#include <cstdint>

namespace ProResCodebook {

constexpr uint8_t kFirstDc = 0xB8;
constexpr uint8_t kDc[4] = {0x04, 0x28, 0x4D, 0x70};
// Codebooks of the run by the previous run (0-1, 2-3, 4, 5-8, 9-14, 15+) and
// of the level by the previous magnitude (1, 2, 3, 4, 5-8, 9+).
constexpr uint8_t kRun[6] = {0x06, 0x05, 0x04, 0x29, 0x28, 0x4C};
constexpr uint8_t kLevel[6] = {0x0A, 0x05, 0x06, 0x04, 0x28, 0x4C};

constexpr int32_t runBook(int32_t run) {
  if (run <= 1) return 0;
  if (run <= 3) return 1;
  if (run == 4) return 2;
  if (run <= 8) return 3;
  if (run <= 14) return 4;
  return 5;
}

constexpr int32_t levelBook(int32_t magnitude) {
  if (magnitude <= 4) return magnitude <= 1 ? 0 : magnitude - 1;
  return magnitude <= 8 ? 4 : 5;
}

constexpr int32_t dcBook(int32_t previousDifference) {
  const int32_t magnitude = previousDifference < 0 ? -previousDifference : previousDifference;
  return magnitude < 3 ? magnitude : 3;
}

}  // namespace ProResCodebook

// Decodes the codeword at the top of 32 bits; returns its length, or 0 when
// it is longer than 32 bits, which only damaged data produces. Values are
// capped at 2^30 so that later sums cannot overflow.
inline int32_t proResDecodeCodeword(uint32_t bits, uint8_t codebook, int32_t* value) {
  const int32_t switchBits = codebook & 3;
  const int32_t expOrder = (codebook >> 2) & 7;
  const int32_t riceOrder = codebook >> 5;
  const int32_t q = bits == 0 ? 32 : __builtin_clz(bits);
  if (q <= switchBits) {
    if (riceOrder == 0) {
      *value = q;
      return q + 1;
    }
    const uint32_t rest = (bits << (q + 1)) >> (32 - riceOrder);
    *value = (q << riceOrder) + int32_t(rest);
    return q + 1 + riceOrder;
  }
  const int32_t length = 2 * q - switchBits + expOrder;
  if (length > 32) return 0;
  constexpr int64_t cap = int64_t(1) << 30;
  const int64_t decoded =
      int64_t(uint64_t(bits) >> (32 - length)) - (int64_t(1) << expOrder) + ((switchBits + 1) << riceOrder);
  *value = int32_t(decoded < cap ? decoded : cap);
  return length;
}

// A codeword as written: its bits right-aligned and its length.
struct ProResCodeword {
  uint64_t bits;
  int32_t length;
};

// The codeword of a value x >= 0, the inverse of proResDecodeCodeword; up to
// 2 * 31 + 8 bits for the largest values.
inline ProResCodeword proResEncodeCodeword(uint32_t x, uint8_t codebook) {
  const int32_t riceOrder = codebook >> 5;
  const int32_t expOrder = (codebook >> 2) & 7;
  const uint32_t switchValue = uint32_t((codebook & 3) + 1) << riceOrder;
  if (x < switchValue) {
    const int32_t prefix = int32_t(x >> riceOrder);
    const uint64_t low = x & ((1u << riceOrder) - 1);
    return {(uint64_t(1) << riceOrder) | low, prefix + 1 + riceOrder};
  }
  const uint64_t y = uint64_t(x) + (uint64_t(1) << expOrder) - switchValue;
  const int32_t log2y = 63 - __builtin_clzll(y);
  return {y, 2 * log2y - expOrder + 1 + (codebook & 3) + 1};
}
