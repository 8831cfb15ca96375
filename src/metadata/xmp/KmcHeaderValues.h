#pragma once

#include <cstdint>

#include "metadata/xmp/KmcTypes.h"

// Raw header values on the container side: unset tests (a header field whose
// bits are all set holds no value), BCD digits and frame rates in thousandths
// of a frame per second.
namespace Kmc {

bool isUnsetBytes(const uint8_t* bytes, int count);
bool isUnset8(uint8_t value);
bool isUnset8(int8_t value);
bool isUnset16(uint16_t value);
bool isUnset16(int16_t value);
bool isUnset32(uint32_t value);
bool isUnset32(int32_t value);
bool isUnset32(const uint32_t* value);
bool isUnset64(uint64_t value);
bool isUnset64(int64_t value);
bool isUnsetFloat(float value);
// x, y or z is NaN.
bool isUnsetFloat3(const float* xyz);
bool isUnsetPair16(const uint16_t* pair);
bool isUnsetPair32(const uint32_t* pair);

// Digit groups above 9 are taken as they are: 0xFFFF gives 16665.
int32_t bcd16ToDecimal(uint32_t value);
int32_t bcd8ToDecimal(uint32_t value);
// 0xFFFF (0xFF) when n, taken as unsigned, has more than four (two) digits.
uint16_t decimalToBcd16(int32_t n);
uint8_t decimalToBcd8(int32_t n);

// The rational a header rate stands for: within 0.002 fps of one of the NTSC
// rates its exact fraction over 1001, otherwise v/1000.
Rational frameRateFromThousandths(int32_t v);
// The header's thousandths for a rate over 1001 (exactly an NTSC rate), 1000
// or 1; -1 when the rate has no such form.
int32_t thousandthsFromFrameRate(const Rational& rate);

}  // namespace Kmc
