/*
 * Decodes one character forward with utf8Next, which the length query and the backward step both
 * reuse, so all three agree on what is malformed.
 */
#include "gui/Utf8.h"

namespace Gui {

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

bool utf8IsLeadByte(char byte) { return !isContinuation(static_cast<unsigned char>(byte)); }

int utf8Next(const char* text, size_t length, unsigned int& byteCount) {
  byteCount = 1;
  if (length == 0) return -1;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const unsigned char b0 = bytes[0];
  if (b0 < 0x80) return b0;
  if (b0 < 0xC0) return -1;
  if (length < 2 || !isContinuation(bytes[1])) return -1;
  if (b0 < 0xE0) {
    const int c = (b0 & 0x1F) << 6 | (bytes[1] & 0x3F);
    // An overlong form is refused with byteCount still 1: C1 BF would give 0x7F, which fits in one
    // byte.
    if (c < 0x80) return -1;
    byteCount = 2;
    return c;
  }
  if (length < 3 || !isContinuation(bytes[2])) return -1;
  if (b0 < 0xF0) {
    const int c = (b0 & 0x0F) << 12 | (bytes[1] & 0x3F) << 6 | (bytes[2] & 0x3F);
    if (c < 0x800) return -1;
    byteCount = 3;
    return c;
  }
  if (length < 4 || !isContinuation(bytes[3]) || b0 >= 0xF8) return -1;
  const int c = (b0 & 0x07) << 18 | (bytes[1] & 0x3F) << 12 | (bytes[2] & 0x3F) << 6 | (bytes[3] & 0x3F);
  if (c < 0x10000) return -1;
  // Only byteCount tells this valid character from a bad byte, as both return -1.
  byteCount = 4;
  return -1;
}

unsigned int utf8Length(const char* text, size_t length) {
  unsigned int byteCount = 1;
  utf8Next(text, length, byteCount);
  return byteCount;
}

int utf8Previous(const char* text, size_t index, unsigned int& byteCount) {
  byteCount = 1;
  if (index == 0) return -1;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  if (bytes[index - 1] < 0x80) return bytes[index - 1];
  if (index < 2) return -1;
  // The last byte is not ASCII, so a character ending there must start at least one byte earlier.
  size_t i = index - 2;
  while (isContinuation(bytes[i])) {
    if (i == 0) return -1;
    --i;
  }
  const int c = utf8Next(text + i, index - i, byteCount);
  // The character must end exactly at index: for 'a' then a lone C3, decoding 'a' ends at 1, not
  // 2.
  if (i + byteCount != index) return -1;
  return c;
}

}  // namespace Gui
