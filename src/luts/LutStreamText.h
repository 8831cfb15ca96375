#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

// Everything an input stream still holds. An in-memory string stream is
// looked at in place; any other stream is read into storage in large blocks.
// Either way the stream is left at its end.
std::string_view remainingText(std::istream& in, std::string& storage);
