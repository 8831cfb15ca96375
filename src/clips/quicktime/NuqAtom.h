#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/ByteOrder.h"

namespace Nuq {

// One atom of the movie writer: a template record, owning its payload when
// owned is set.
struct t_atom {
  uint32_t size;       // total size with the 8-byte header; 1 for the 64-bit form
  uint64_t largeSize;  // total size with the 16-byte header of the 64-bit form, else 0
  uint32_t type;
  unsigned char* payload;
  uint8_t owned;
};

constexpr uint32_t fourCC(const char (&text)[5]) { return Kova::fourCharCode(text); }

// Total size of a record: the large size when set, else the size.
uint64_t atomTotalSize(const t_atom& atom);
// Bytes of payload behind the header.
uint64_t atomPayloadSize(const t_atom& atom);

// Reads exactly n bytes at offset; 0, or -1 after "Unable to seek file" /
// "Unable to read file".
int readAt(int fd, uint64_t offset, void* destination, size_t n);

}  // namespace Nuq
