/*
 * Collects bits in an accumulator and stores them as big-endian 64-bit words; the flush stores the
 * rest byte by byte. A writer goes through init, puts and one flush before its byte count is read.
 * A window shorter than 64 bits occurs only when nothing remains beyond it, which keeps whole-word
 * stores inside the capacity.
 */
#include "prores/ProResBitWriter.h"

#include "prores/ProResByteOrder.h"

void proResBitWriterInit(ProResBitWriter* writer, uint8_t* out, int64_t capacity) {
  if (capacity < 0) capacity = 0;
  writer->window = int32_t(8 * (capacity < 8 ? capacity : 8));
  writer->free = writer->window;
  writer->remaining = 8 * capacity - writer->window;
  writer->bitsWritten = 0;
  writer->accumulator = 0;
  writer->cursor = out;
}

bool proResBitWriterPut(ProResBitWriter* writer, uint64_t value, int32_t n) {
  if (n < writer->free) {
    writer->accumulator = (writer->accumulator << n) | value;
    writer->free -= n;
    return true;
  }
  // With 5 bits free, a 12-bit value ends this word with its top 5 bits and starts the next with
  // its low 7.
  const int32_t spill = n - writer->free;
  if (writer->remaining < 64) {
    if (int64_t(writer->free) + writer->remaining < n) {
      proResBitWriterFlush(writer);
      return false;
    }
    if (writer->remaining == 0) {
      // The value exactly fills the last word, which may be under 8 bytes, so it waits for the
      // bytewise flush.
      writer->accumulator = (writer->accumulator << n) | value;
      writer->free = 0;
      return true;
    }
  }
  const uint64_t head = writer->free == 0 ? 0 : writer->accumulator << writer->free;
  proResPutBig64(writer->cursor, head | (value >> spill));
  writer->cursor += 8;
  writer->bitsWritten += 64;
  if (writer->remaining < 64) {
    writer->window = int32_t(writer->remaining);
    writer->remaining = 0;
  } else {
    writer->window = 64;
    writer->remaining -= 64;
  }
  writer->free = writer->window - spill;
  writer->accumulator = spill == 0 ? 0 : value & ((uint64_t(1) << spill) - 1);
  return true;
}

bool proResBitWriterPutLong(ProResBitWriter* writer, uint64_t value, int32_t n) {
  if (n > 32) {
    // Checked for the whole value, so that its first part is not written without the second.
    if (!proResBitWriterHasRoom(writer, n)) {
      proResBitWriterFlush(writer);
      return false;
    }
    if (!proResBitWriterPut(writer, value >> 32, n - 32)) return false;
    return proResBitWriterPut(writer, value & 0xFFFFFFFFu, 32);
  }
  return proResBitWriterPut(writer, value, n);
}

void proResBitWriterFlush(ProResBitWriter* writer) {
  const int32_t used = writer->window - writer->free;
  if (used > 0) {
    const uint64_t aligned = writer->accumulator << (64 - used);
    const int32_t bytes = (used + 7) / 8;
    for (int32_t i = 0; i < bytes; ++i) writer->cursor[i] = uint8_t(aligned >> (56 - 8 * i));
    writer->cursor += bytes;
    writer->bitsWritten += uint64_t(8 * bytes);
  }
  // With no room left, later puts fail and another flush stores nothing.
  writer->window = 0;
  writer->remaining = 0;
  writer->free = 0;
  writer->accumulator = 0;
}
