#pragma once

#include <cstdint>

namespace sefra {

// IEEE 754 binary16 to binary32: subnormals become normal floats, zeros keep
// their sign, infinities stay infinite, NaNs keep sign and mantissa bits.
float halfToFloat(uint16_t half);

}  // namespace sefra
