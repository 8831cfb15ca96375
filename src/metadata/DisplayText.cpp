/*
 * Makes raw text displayable by walking it once, copying printable ASCII and whole UTF-8 sequences
 * and putting '?' for the rest. Header fields are first cut at their NUL and then take the same
 * path.
 */
#include "metadata/DisplayText.h"

#include "metadata/HeaderFormatters.h"

namespace KovaRawMeta {

namespace {

// Length of the valid UTF-8 sequence that starts at i, 0 when there is none.
size_t sequenceLength(const std::string& text, size_t i) {
  const auto lead = static_cast<uint8_t>(text[i]);
  size_t length = 0;
  uint32_t minimum = 0;
  uint32_t code = 0;
  // C0 and C1 are left out as leads because they could only start overlong forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, minimum = 0x80, code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, minimum = 0x800, code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, minimum = 0x10000, code = lead & 0x07u;
  } else {
    return 0;
  }
  // Keeps the loop below from reading past the end when the text stops inside a sequence.
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<uint8_t>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    code = code << 6 | (next & 0x3Fu);
  }
  // C1 control characters count as control bytes too.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code < 0xA0) return 0;
  return length;
}

}  // namespace

std::string displayText(const std::string& text) {
  std::string shown;
  shown.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (byte < 0x80) {
      shown += byte < 0x20 || byte == 0x7F ? '?' : text[i];
      ++i;
      continue;
    }
    const size_t length = sequenceLength(text, i);
    if (length == 0) {
      shown += '?';
      // Only one byte is skipped, so a valid character right after a broken lead still shows.
      ++i;
    } else {
      shown.append(text, i, length);
      i += length;
    }
  }
  return shown;
}

std::string fieldText(const uint8_t* bytes, int size) {
  if (!hasData(bytes, size)) return "--";
  int length = 0;
  while (length < size && bytes[length] != 0) ++length;
  return displayText(std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length)));
}

}  // namespace KovaRawMeta
