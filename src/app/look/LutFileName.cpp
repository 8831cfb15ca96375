#include "app/look/LutFileName.h"

#include <string_view>

namespace LMR {

namespace {

// At most `bytes` bytes of text, never ending inside a UTF-8 sequence.
std::string utf8Prefix(const std::string& text, size_t bytes) {
  if (text.size() <= bytes) return text;
  size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

std::string LutFileName::shortened(const std::string& name) {
  if (fits(name)) return name;
  std::string_view view(name);
  for (std::string_view extension : {std::string_view(".lut"), std::string_view(".cube")}) {
    if (view.ends_with(extension)) {
      // 58 characters before ".lut", 57 before ".cube": 62 bytes and the zero.
      return utf8Prefix(name, kFieldBytes - 2 - extension.size()) + std::string(extension);
    }
  }
  return utf8Prefix(name, kFieldBytes - 4);
}

}  // namespace LMR
