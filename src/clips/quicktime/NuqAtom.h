#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Nuq {

// One atom: a view into a moov buffer for the reader (payload points into the
// buffer, owned clear), or a template record with its own payload for the
// writer.
struct t_atom {
  uint32_t size;       // total size with the 8-byte header; 1 for the 64-bit form
  uint64_t largeSize;  // total size with the 16-byte header of the 64-bit form, else 0
  uint32_t type;
  unsigned char* payload;
  uint8_t owned;
};

constexpr uint32_t fourCC(const char (&text)[5]) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(text[3]));
}

// The atom's total size and header form. The header must lie before limit.
// Throws VestaLib::ErrorValue "Invalid atom size: %d" for a size below 8
// other than 1, and for a header that does not fit before limit.
uint64_t atomSize(const unsigned char* atom, const unsigned char* limit, bool* largeHeader = nullptr);

// File offset of the first top-level atom of that type (its size through
// size when given), or -1 after logging why. Reads only the atoms' headers.
int64_t findTopLevelAtom(int fd, uint32_t type, uint64_t* size);

// Walks siblings from start below limit along a zero-terminated FourCC path,
// descending into each match; returns the atom the path names. Every atom met
// stays inside its parent; throws "atom %s not found" otherwise.
const unsigned char* findAtomPath(const unsigned char* start, const unsigned char* limit, const uint32_t* path);

// The first child of that type inside a view; throws "atom %s not found" or
// "Invalid atom size: %d".
const unsigned char* findChildAtom(const t_atom& parent, uint32_t type);

// A new view over the atom when it has that type and lies wholly before
// limit; null (logged) otherwise.
t_atom* makeAtomView(const unsigned char* atom, const unsigned char* limit, uint32_t type);
void deleteAtomView(t_atom* view);

// Total size of a record: the large size when set, else the size.
uint64_t atomTotalSize(const t_atom& atom);
// Bytes of payload behind the header.
uint64_t atomPayloadSize(const t_atom& atom);

std::string fourCCToString(uint32_t type);

// Reads exactly n bytes at offset; 0, or -1 after "Unable to seek file" /
// "Unable to read file".
int readAt(int fd, uint64_t offset, void* destination, size_t n);

}  // namespace Nuq
