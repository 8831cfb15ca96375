#pragma once

// Reads a slice component most-significant bit first; past the end of its
// bytes it supplies zero bits for ever.

#include <cstdint>

#include "prores/ProResByteOrder.h"

struct ProResBitReader {
  uint64_t cache;  // next bits, first bit highest; bits below the valid ones are zero
  int32_t valid;   // valid bits in the cache
  const uint8_t* next;
  const uint8_t* end;
};

void proResBitReaderInit(ProResBitReader* reader, const uint8_t* data, uint64_t length);

// Keeps at least 32 valid bits in the cache while bytes remain.
inline void proResBitReaderRefill(ProResBitReader* reader) {
  if (reader->valid >= 32) return;
  if (reader->end - reader->next >= 8) {
    const uint64_t word = proResBig64(reader->next);
    const int32_t take = (63 - reader->valid) >> 3;
    reader->cache |= (word >> reader->valid) & ~(~uint64_t(0) >> (reader->valid + take * 8));
    reader->next += take;
    reader->valid += take * 8;
    return;
  }
  while (reader->valid <= 56 && reader->next < reader->end) {
    reader->cache |= uint64_t(*reader->next++) << (56 - reader->valid);
    reader->valid += 8;
  }
  // Past the end the cache holds zeros, which stand for any number of valid bits.
  if (reader->next == reader->end) reader->valid = 64;
}

inline uint32_t proResBitReaderPeek(const ProResBitReader* reader) { return uint32_t(reader->cache >> 32); }

// Consumes n bits, 1 <= n <= 32.
inline void proResBitReaderSkip(ProResBitReader* reader, int32_t n) {
  reader->cache <<= n;
  reader->valid -= n;
  proResBitReaderRefill(reader);
}

// The next n bits (1 <= n <= 32) as an unsigned number, consumed.
inline uint32_t proResBitReaderGet(ProResBitReader* reader, int32_t n) {
  const uint32_t value = proResBitReaderPeek(reader) >> (32 - n);
  proResBitReaderSkip(reader, n);
  return value;
}
