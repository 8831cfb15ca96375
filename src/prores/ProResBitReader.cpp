/*
 * Starts a reader with its cache already filled, so callers can peek at once.
 */
#include "prores/ProResBitReader.h"

void proResBitReaderInit(ProResBitReader* reader, const uint8_t* data, uint64_t length) {
  reader->cache = 0;
  reader->valid = 0;
  reader->next = data;
  reader->end = data + length;
  proResBitReaderRefill(reader);
}
