#pragma once
// The byte patterns that mark a camera's metadata in an MXF file, and a
// search for them in a file read window by window.
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace MxfPatterns {

// Marks the static XML block; a 4-byte BER length and the text follow.
extern const std::string_view staticXmlKey;
// First marker of a frame's dynamic metadata.
extern const std::string_view frameSetKey;
// Directly in front of a frame's 256-byte dynamic metadata block.
extern const std::string_view frameItemPrefix;

// The file offset of the first occurrence of pattern at or after start, or
// -1. Windows of `window` bytes overlap by the pattern's length so that no
// occurrence is lost at an edge; the short last window is searched as well.
int64_t findInFile(std::FILE* file, int64_t start, std::string_view pattern, size_t window);

}  // namespace MxfPatterns
