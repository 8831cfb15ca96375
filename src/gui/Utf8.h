#pragma once

#include <cstddef>

namespace Gui {

// Strict UTF-8 stepping over byte strings. A result of -1 means no character
// can be decoded at that position; byteCount is always at least 1 so callers
// can step over the bad byte. Characters beyond U+FFFF are stepped over whole
// but reported as -1 (the fonts have no glyphs there).
bool utf8IsLeadByte(char byte);
int utf8Next(const char* text, size_t length, unsigned int& byteCount);
unsigned int utf8Length(const char* text, size_t length);
int utf8Previous(const char* text, size_t index, unsigned int& byteCount);

}  // namespace Gui
