/*
 * Helpers for debugging and tests: aligned allocation, shortening of paths and signatures, hex
 * dumps and test patterns. The three dump functions differ only in the grouping they pass to
 * printHex, which clamps the request, picks a window and prints it line by line. The three fills
 * share one template that counts in an unsigned type. No state is kept between calls.
 */
#include "base/DiagnosticUtilities.h"

#include "base/ErrorValue.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Bounds the search in functionNameOnly; a '(' further on is not found and the text comes back
// whole.
constexpr size_t kSignatureScanLimit = 10000;
constexpr size_t kBytesPerLine = 16;
constexpr size_t kBytesPerGroup = 4;

// How the four bytes of a group are spaced: a blank before every byte after
// the first, before the third only, or none.
enum class HexGrouping { Bytes, Words, Longs };

// For bytes 01 02 03 04 the groupings give "01 02 03 04", "0102 0304" and "01020304".
bool blankBefore(HexGrouping grouping, size_t byteInGroup) {
  switch (grouping) {
    case HexGrouping::Bytes:
      return byteInGroup > 0;
    case HexGrouping::Words:
      return byteInGroup == 2;
    case HexGrouping::Longs:
      return false;
  }
  return false;
}

// First byte of the window of count bytes placed around offset p of a buffer
// of size bytes (count <= size).
size_t windowStart(size_t p, size_t size, size_t count) {
  if (p < (count + 1) / 2) return 0;
  if (p > size - count) return size - count;
  return p - count / 2;
}

void printHexLine(const unsigned char* data, size_t size, size_t offset, HexGrouping grouping) {
  std::printf("%p [+%4.4x]: ", static_cast<const void*>(data + offset),
              static_cast<unsigned>(offset));
  for (size_t group = 0; group < kBytesPerLine / kBytesPerGroup; ++group) {
    std::fputs("  ", stdout);
    for (size_t b = 0; b < kBytesPerGroup; ++b) {
      if (blankBefore(grouping, b)) std::fputc(' ', stdout);
      const size_t index = offset + group * kBytesPerGroup + b;
      // The bound is the buffer's size, not the window's end. Two blanks stand in for the two
      // digits of a missing byte and keep the columns aligned.
      if (index < size) {
        std::printf("%2.2x", data[index]);
      } else {
        std::fputs("  ", stdout);
      }
    }
  }
  std::fputc('\n', stdout);
}

void printHex(const unsigned char* data, size_t size, size_t count,
              const unsigned char* position, HexGrouping grouping) {
  if (data == nullptr) return;
  count = std::min(count, size);
  if (count == 0) return;
  // Compared as integers because position may lie outside the buffer, where ordering pointers is
  // not defined. A position before data, or null, counts as offset 0; one past the end shows the
  // last window.
  const auto base = reinterpret_cast<uintptr_t>(data);
  const auto at = reinterpret_cast<uintptr_t>(position);
  const size_t p = at > base ? at - base : 0;
  const size_t start = windowStart(p, size, count);
  for (size_t offset = start; offset < start + count; offset += kBytesPerLine) {
    printHexLine(data, size, offset, grouping);
  }
}

template <class Element, class Unsigned>
size_t fillTestPattern(Element* buffer, size_t count, unsigned increment, unsigned start,
                       int verbose) {
  // Both values are narrowed before they are printed, so an increment of 257 in an 8-bit fill
  // shows, and acts, as 1.
  const auto step = static_cast<Unsigned>(increment);
  const auto first = static_cast<Unsigned>(start);
  if (verbose > 0) {
    std::printf("FillTstPatB:  Buff = %p,  Size = %zu,  Inc = %u,  Start = %u\n",
                static_cast<void*>(buffer), count, static_cast<unsigned>(step),
                static_cast<unsigned>(first));
  }
  if (buffer == nullptr) return 0;
  // Counting in the unsigned type makes overflow wrap; for int32_t elements signed addition would
  // be undefined. In 8 bits, start 250 with increment 3 gives 250, 253, 0, 3.
  Unsigned value = first;
  for (size_t i = 0; i < count; ++i) {
    buffer[i] = static_cast<Element>(value);
    value = static_cast<Unsigned>(value + step);
  }
  return count;
}

}  // namespace

ErrorValue allocateAligned(void** block, void** aligned, size_t size, size_t alignment) {
  if (block == nullptr || aligned == nullptr) {
    return ErrorValue("allocateAligned: no place for the result pointers.");
  }
  *block = nullptr;
  *aligned = nullptr;
  // A power of two has a single bit set, so ANDing it with itself minus one gives 0: 16 & 15 is 0,
  // while 24 & 23 is 16. The mask below works only for such values.
  if (alignment == 0 || (alignment & (alignment - 1)) != 0) {
    return ErrorValue("Failed to allocate aligned mem: alignment %zu is not a power of two.",
                      alignment);
  }
  // The test keeps size + alignment from wrapping round to a small request that malloc would
  // grant.
  void* raw = size <= SIZE_MAX - alignment ? std::malloc(size + alignment) : nullptr;
  if (raw == nullptr) {
    return ErrorValue("Failed to allocate aligned mem ((size = %d) + (align = %d)).",
                      static_cast<int>(size), static_cast<int>(alignment));
  }
  // Adds a full alignment and then rounds down: with alignment 16, 0x1008 becomes 0x1010 and
  // 0x1000 also becomes 0x1010. At most alignment bytes are skipped, so size bytes remain after
  // the result.
  const uintptr_t address = (reinterpret_cast<uintptr_t>(raw) + alignment) & ~(alignment - 1);
  *block = raw;
  *aligned = reinterpret_cast<void*>(address);
  return ErrorValue();
}

std::string fileNameOnly(const char* path) {
  if (path == nullptr) return {};
  const std::string text(path);
  const size_t cut = text.find_last_of("/\\");
  // A path that ends in a separator gives an empty name.
  return cut == std::string::npos ? text : text.substr(cut + 1);
}

// nameStart moves past each blank until the first '('. In "void __cdecl Gui::Object::update(int)"
// it goes from 0 to 5 to 13, and the result is "Gui::Object::update".
std::string functionNameOnly(const char* signature) {
  if (signature == nullptr) return {};
  size_t nameStart = 0;
  for (size_t i = 0; i < kSignatureScanLimit && signature[i] != '\0'; ++i) {
    if (signature[i] == '(') return std::string(signature + nameStart, signature + i);
    if (signature[i] == ' ') nameStart = i + 1;
  }
  return signature;
}

void printHexBytes(const unsigned char* data, size_t size, size_t count,
                   const unsigned char* position) {
  printHex(data, size, count, position, HexGrouping::Bytes);
}

void printHexWords(const unsigned char* data, size_t size, size_t count,
                   const unsigned char* position) {
  printHex(data, size, count, position, HexGrouping::Words);
}

void printHexLongs(const unsigned char* data, size_t size, size_t count,
                   const unsigned char* position) {
  printHex(data, size, count, position, HexGrouping::Longs);
}

size_t fillTestPattern8(uint8_t* buffer, size_t count, unsigned increment, unsigned start,
                        int verbose) {
  return fillTestPattern<uint8_t, uint8_t>(buffer, count, increment, start, verbose);
}

size_t fillTestPattern16(uint16_t* buffer, size_t count, unsigned increment, unsigned start,
                         int verbose) {
  return fillTestPattern<uint16_t, uint16_t>(buffer, count, increment, start, verbose);
}

// Stores int32_t but counts in uint32_t, so values past the signed maximum continue from the
// negative end.
size_t fillTestPattern32(int32_t* buffer, size_t count, unsigned increment, unsigned start,
                         int verbose) {
  return fillTestPattern<int32_t, uint32_t>(buffer, count, increment, start, verbose);
}
