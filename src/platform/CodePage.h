#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Platform {

// The narrow encoding of file names and the command line is UTF-8 here, so
// conversion between it and UTF-8 keeps the bytes.
std::string ansiToUtf8(std::string_view text);
std::string utf8ToAnsi(std::string_view text);

// Offset of the first byte that does not belong to a well-formed UTF-8
// sequence, or std::string_view::npos when the whole text is well formed.
size_t invalidUtf8Offset(std::string_view text);

// The text with each byte that does not belong to a well-formed UTF-8
// sequence replaced by replacement.
std::string replaceInvalidUtf8(std::string_view text, std::string_view replacement);

}  // namespace Platform
