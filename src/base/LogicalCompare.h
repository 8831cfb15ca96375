#pragma once

#include <string_view>

// The order a file manager lists names in: runs of decimal digits compare by
// their numeric value (leading zeros ignored, no limit on length), everything
// else compares character by character without regard to ASCII case, and
// digits sort before every other character. Names that are still equal
// (differing only in case or leading zeros) are ordered by their bytes, so
// the result is a total order. Negative when a comes first, 0 only for equal
// bytes, positive otherwise.
int logicalCompare(std::string_view a, std::string_view b);
