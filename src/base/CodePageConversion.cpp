/*
 * Passes text to the platform's conversions after logging a warning about the first invalid UTF-8
 * byte. The check only reports: conversion goes ahead either way.
 */
#include "base/CodePageConversion.h"

#include "base/LogFrontEnds.h"
#include "platform/CodePage.h"

#include <string_view>

namespace {

// The text up to its first NUL, as the conversion reads it.
std::string_view untilNul(const std::string& text) { return std::string_view(text.c_str()); }

// The cast to unsigned char keeps a byte such as 0xE9 from being sign-extended and printed as
// 0xffffffe9.
void reportInvalid(const char* direction, std::string_view text) {
  size_t offset = Platform::invalidUtf8Offset(text);
  if (offset == std::string_view::npos) return;
  logWarning("%s: text is not valid UTF-8 (byte 0x%02x at offset %zu).", direction,
             static_cast<unsigned char>(text[offset]), offset);
}

}  // namespace

std::string toUtf8(const std::string& text) {
  std::string_view view = untilNul(text);
  reportInvalid("toUtf8", view);
  return Platform::ansiToUtf8(view);
}

std::string fromUtf8(const std::string& text) {
  std::string_view view = untilNul(text);
  reportInvalid("fromUtf8", view);
  return Platform::utf8ToAnsi(view);
}

// Unlike the two conversions above, this takes the whole string, including anything after a NUL.
// The replacement bytes are U+FFFD in UTF-8.
std::string wellFormedUtf8(const std::string& text) {
  reportInvalid("wellFormedUtf8", text);
  return Platform::replaceInvalidUtf8(text, "\xEF\xBF\xBD");
}
