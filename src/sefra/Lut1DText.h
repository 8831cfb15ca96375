#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sefra {

// The text form of a 1D LUT table: one decimal integer per line (the text up
// to the first blank), read with the rules of atoi and stored truncated to 16
// bits, over an identity table of 65536 entries. Numbers beyond the int range
// saturate first.
class Lut1DText {
 public:
  static constexpr size_t kEntries = 65536;

  static std::vector<uint16_t> parse(const std::string& text);
  // Leading white space, an optional sign and digits; no digits give 0.
  static int32_t readInteger(const char* begin, const char* end);
};

}  // namespace sefra
