/*
 * Holds binary byte patterns and a search that reads a file in overlapping windows and returns a
 * pattern's absolute offset, or -1.
 */
#include "clips/mxfmeta/BytePattern.h"

#include <algorithm>
#include <vector>

namespace MxfPatterns {

using namespace std::string_view_literals;

// The sv suffix keeps the zero bytes in the length; conversion from a plain literal would stop at
// the first one.
const std::string_view staticXmlKey = "\x06\x0e\x2b\x34\x01\x01\x01\x05\x03\x01\x02\x20\x01\x00\x00\x00"sv;
const std::string_view frameSetKey = "\x06\x0e\x2b\x34\x02\x43\x01\x01\x0d\x01\x03\x01\x04\x01\x03\x02"sv;
const std::string_view frameItemPrefix =
    "\x88\x01\x18\x06\x0e\x2b\x34\x02\x53\x01\x01\x0c\x02\x01\x01\x01\x01\x00\x00\x83\x00\x01\x04\x82\x00\x01\x00"sv;

int64_t findInFile(std::FILE* file, int64_t start, std::string_view pattern, size_t window) {
  // At least one byte larger than the pattern, so each step forward is at least 1.
  window = std::max(window, pattern.size() + 1);
  std::vector<char> buffer(window);
  int64_t at = start;
  while (fseeko(file, at, SEEK_SET) == 0) {
    const size_t got = std::fread(buffer.data(), 1, window, file);
    if (got < pattern.size()) return -1;
    const std::string_view view(buffer.data(), got);
    const size_t hit = view.find(pattern);
    if (hit != std::string_view::npos) return at + int64_t(hit);
    if (got < window) return -1;
    // Overlap catches matches straddling two windows: window 64 and pattern 16 advance by 48.
    at += int64_t(window - pattern.size());
  }
  return -1;
}

}  // namespace MxfPatterns
