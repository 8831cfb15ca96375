/*
 * Passes narrow text through unchanged and finds or replaces bytes that are not UTF-8. Both scans
 * walk the text with sequenceLength, advancing by the length it returns; 0 marks a bad byte, at
 * which one scan stops and the other substitutes.
 */
#include "platform/CodePage.h"

namespace Platform {

namespace {

// Length of the well-formed UTF-8 sequence at the start of text, 0 when the
// bytes there are not one (overlong forms, surrogates and values above
// U+10FFFF included).
size_t sequenceLength(std::string_view text) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  auto continuation = [&](size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
  // Reads without a size check, so text must not be empty; both callers loop only while i is
  // inside the text.
  unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!continuation(1) || !continuation(2)) return 0;
    // E0 80 80 would be an overlong U+0000; ED A0 80 would be the surrogate U+D800.
    if (lead == 0xE0 && byte(1) < 0xA0) return 0;
    if (lead == 0xED && byte(1) >= 0xA0) return 0;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
    if (lead == 0xF0 && byte(1) < 0x90) return 0;
    if (lead == 0xF4 && byte(1) >= 0x90) return 0;
    return 4;
  }
  return 0;
}

}  // namespace

std::string ansiToUtf8(std::string_view text) { return std::string(text); }

std::string utf8ToAnsi(std::string_view text) { return std::string(text); }

size_t invalidUtf8Offset(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    size_t n = sequenceLength(text.substr(i));
    if (n == 0) return i;
    i += n;
  }
  return std::string_view::npos;
}

std::string replaceInvalidUtf8(std::string_view text, std::string_view replacement) {
  std::string result;
  result.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    size_t n = sequenceLength(text.substr(i));
    if (n == 0) {
      result += replacement;
      // Skips a single byte, so a valid character after a broken lead survives: E2 41 gives one
      // replacement, then "A".
      ++i;
    } else {
      result += text.substr(i, n);
      i += n;
    }
  }
  return result;
}

}  // namespace Platform
