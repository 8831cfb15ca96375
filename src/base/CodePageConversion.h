#pragma once

#include <string>

// Conversion between the narrow encoding of file calls and the command line
// and UTF-8. Both are UTF-8 on this system, so the text (up to its first NUL)
// keeps its bytes; a text that is not well-formed UTF-8 is reported as a
// warning in the log.
std::string toUtf8(const std::string& text);
std::string fromUtf8(const std::string& text);
// The text for a place that shows it, which takes well-formed UTF-8 only:
// each byte outside a well-formed sequence becomes U+FFFD, and such a text
// is reported as above.
std::string wellFormedUtf8(const std::string& text);
