/*
 * Formats printf-style text into strings or malloc buffers, and replaces, splits, trims, copies
 * and parses text. Formatting takes two passes: a dry run finds the length, then the text is
 * written into storage of that size, each pass working on its own copy of the argument list.
 */
#include "base/StringFunctions.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The cast is needed because std::isspace is undefined for negative values other than EOF, and a
// plain char may be negative.
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The formatted length of format with args, or -1 when it cannot be formatted.
int measure(const char* format, va_list args) {
  if (format == nullptr) return -1;
  va_list copy;
  // vsnprintf leaves the list it walks indeterminate, so it gets a copy and the caller can still
  // format with args.
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  return length;
}

}  // namespace

std::string formatStringV(const char* format, va_list args) {
  int length = measure(format, args);
  if (length < 0) return {};
  std::string out;
  try {
    out.resize(static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
    return {};
  }
  va_list copy;
  va_copy(copy, args);
  // The extra byte is the terminator, which lands on the null that the string already keeps past
  // its last character.
  std::vsnprintf(out.data(), out.size() + 1, format, copy);
  va_end(copy);
  return out;
}

std::string formatString(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = formatStringV(format, args);
  va_end(args);
  return out;
}

int formatAlloc(char** out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int length = formatAllocV(out, format, args);
  va_end(args);
  return length;
}

int formatAllocV(char** out, const char* format, va_list args) {
  if (out == nullptr) return -1;
  *out = nullptr;
  int length = measure(format, args);
  char* buffer = length < 0 ? nullptr : static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
  if (buffer == nullptr) return -1;
  va_list copy;
  va_copy(copy, args);
  std::vsnprintf(buffer, static_cast<size_t>(length) + 1, format, copy);
  va_end(copy);
  *out = buffer;
  return length;
}

int replaceAll(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return 0;
  int count = 0;
  for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos)) {
    text.replace(pos, from.size(), to);
    // Stepping over the inserted text stops a replacement that contains from being matched again
    // for ever: a to aa turns "aba" into "aabaa" with a count of 2.
    pos += to.size();
    ++count;
  }
  return count;
}

std::vector<std::string> splitString(const std::string& separator, const std::string& text) {
  std::vector<std::string> pieces;
  if (separator.empty()) {
    pieces.push_back(text);
    return pieces;
  }
  size_t p = 0;
  // The <= lets a final separator yield an empty last piece: splitting "a,b," at commas brings p
  // to 4, the text size, and adds "". Then p becomes 5 and the loop ends.
  while (p <= text.size()) {
    size_t f = text.find(separator, p);
    if (f == std::string::npos) f = text.size();
    pieces.push_back(text.substr(p, f - p));
    p = f + separator.size();
  }
  return pieces;
}

void trimRight(std::string& text) {
  size_t end = text.size();
  while (end > 0 && isSpace(text[end - 1])) --end;
  text.erase(end);
}

void trimLeft(std::string& text) {
  size_t begin = 0;
  while (begin < text.size() && isSpace(text[begin])) ++begin;
  text.erase(0, begin);
}

void trim(std::string& text) {
  trimRight(text);
  trimLeft(text);
}

char* copyPrefix(const char* source, size_t n) {
  if (source == nullptr) return nullptr;
  size_t length = strnlen(source, n);
  char* copy = static_cast<char*>(std::calloc(length + 1, 1));
  if (copy != nullptr) std::memcpy(copy, source, length);
  return copy;
}

uint32_t parseNumber(const std::string& text) {
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    return static_cast<uint32_t>(std::strtoul(text.c_str() + 2, nullptr, 16));
  }
  // A negative number wraps modulo 2^32 in the cast, so "-1" gives 4294967295.
  return static_cast<uint32_t>(std::strtol(text.c_str(), nullptr, 10));
}

int floorLog2(int n) {
  if (n <= 0) return 0;
  float value = static_cast<float>(n);
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  // Bits 23 to 30 of the float hold the exponent plus 127: 10 is 1.25 * 2^3, stored as 130, which
  // gives 3.
  return static_cast<int>((bits >> 23) & 0xFF) - 127;
}
