#pragma once

#include <string>

// The value of the text as the C library's decimal conversion reads it:
// leading white space and a sign accepted, reading stops at the first other
// character, 0 when no digit follows. Values beyond int saturate, so a
// hostile text never overflows.
int decimalValue(const std::string& text);
