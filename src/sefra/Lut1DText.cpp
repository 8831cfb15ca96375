/*
 * Builds a lookup table from text. parse starts from an identity table, cuts each line at its
 * first blank and hands that token to readInteger, so entries past the last line keep their own
 * index. Lines after the 65536th are ignored.
 */
#include "sefra/Lut1DText.h"

#include <limits>

namespace sefra {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

int32_t Lut1DText::readInteger(const char* begin, const char* end) {
  while (begin != end && isSpace(*begin)) ++begin;
  bool negative = false;
  if (begin != end && (*begin == '+' || *begin == '-')) negative = *begin++ == '-';
  // The negative side reaches one further: 2147483648 against 2147483647.
  const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                 : std::numeric_limits<int32_t>::max();
  int64_t value = 0;
  for (; begin != end && *begin >= '0' && *begin <= '9'; ++begin) {
    value = value * 10 + (*begin - '0');
    // Clamping after each digit keeps the next multiplication by ten within 64 bits, however many
    // digits follow.
    if (value > limit) value = limit;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

std::vector<uint16_t> Lut1DText::parse(const std::string& text) {
  std::vector<uint16_t> table(kEntries);
  for (size_t i = 0; i < kEntries; ++i) table[i] = static_cast<uint16_t>(i);
  size_t entry = 0;
  size_t lineStart = 0;
  // The empty rest after a final line feed is no line.
  while (entry < kEntries && lineStart < text.size()) {
    size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = text.size();
    size_t tokenEnd = text.find(' ', lineStart);
    if (tokenEnd == std::string::npos || tokenEnd > lineEnd) tokenEnd = lineEnd;
    const char* data = text.data();
    // An empty line, or one that begins with a blank, stores 0; 65537 is cut to 1 and -1 to 65535.
    table[entry++] = static_cast<uint16_t>(readInteger(data + lineStart, data + tokenEnd));
    lineStart = lineEnd + 1;
  }
  return table;
}

}  // namespace sefra
