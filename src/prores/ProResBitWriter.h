#pragma once

// Writes bits most-significant first into a byte area of fixed capacity,
// whole 64-bit words at a time; it never stores a byte past the capacity.

#include <cstdint>

struct ProResBitWriter {
  uint64_t bitsWritten;  // bits already stored
  int32_t window;        // usable bits of the current word: 64, or fewer for the last word of the capacity
  int64_t remaining;     // bits of capacity beyond the current word
  uint8_t* cursor;       // where the current word will be stored
  uint64_t accumulator;  // pending bits, right-aligned
  int32_t free;          // bits of the current word not yet filled
};

// A capacity of zero or less gives a writer that accepts nothing.
void proResBitWriterInit(ProResBitWriter* writer, uint8_t* out, int64_t capacity);
// Puts the n low bits of value (1 <= n <= 32). On failure the writer is
// flushed and stopped, and every later put fails.
bool proResBitWriterPut(ProResBitWriter* writer, uint64_t value, int32_t n);
// Puts up to 64 bits, as two puts of at most 32.
bool proResBitWriterPutLong(ProResBitWriter* writer, uint64_t value, int32_t n);
// Whether n more bits fit.
inline bool proResBitWriterHasRoom(const ProResBitWriter* writer, int32_t n) {
  return int64_t(writer->free) + writer->remaining >= n;
}
// Stores the pending bits (whole bytes, the last one padded with zero bits)
// and stops the writer.
void proResBitWriterFlush(ProResBitWriter* writer);
// Bytes stored after the flush.
inline int32_t proResBitWriterBytes(const ProResBitWriter* writer) { return int32_t(writer->bitsWritten / 8); }
