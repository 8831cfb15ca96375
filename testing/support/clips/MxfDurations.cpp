/*
 * Finds the items by a plain byte search for tag, length and old value, without parsing the MXF,
 * and overwrites them with the same number of bytes, so every offset stays valid.
 */
#include "support/clips/MxfDurations.h"

namespace ClipTests {

namespace {

// Component duration, container duration, index duration.
constexpr uint16_t kDurationTags[] = {0x0202, 0x3002, 0x3f0d};

std::string bigEndian64(uint64_t value) {
  std::string text(8, '\0');
  for (size_t k = 0; k < 8; ++k) text[k] = char(value >> (8 * (7 - k)));
  return text;
}

}  // namespace

int setMxfDurations(std::string& bytes, uint64_t from, uint64_t to) {
  int changed = 0;
  for (const uint16_t tag : kDurationTags) {
    // Tag 0x3002 gives the bytes 30 02 00 08: the tag, then the length 8, both big-endian.
    const std::string head = {char(tag >> 8), char(tag & 0xFF), '\0', '\x08'};
    const std::string item = head + bigEndian64(from);
    // The search goes on behind the replaced item, so it ends even when from equals to.
    for (size_t at = bytes.find(item); at != std::string::npos; at = bytes.find(item, at + item.size()), ++changed)
      bytes.replace(at, item.size(), head + bigEndian64(to));
  }
  return changed;
}

}  // namespace ClipTests
