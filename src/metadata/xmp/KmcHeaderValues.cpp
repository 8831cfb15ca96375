/*
 * Recognises header fields that hold no value and converts BCD digits and frame rates in both
 * directions. The conversions back to header form answer with an all-ones pattern or -1 when a
 * number has no such form.
 */
#include "metadata/xmp/KmcHeaderValues.h"

#include <cmath>
#include <cstdlib>

namespace Kmc {

namespace {

// The NTSC rates: the header's thousandths and the numerator over 1001.
struct NtscRate {
  int32_t thousandths;
  int32_t numerator;
};

// Both directions of the rate conversion search this table, so a rate added here is known to both.
constexpr NtscRate kNtscRates[] = {{23976, 24000}, {29970, 30000}, {47952, 48000},
                                   {59940, 60000}, {89910, 90000}, {119880, 120000}};

}  // namespace

// A count of 0 gives true, as no byte contradicts it.
bool isUnsetBytes(const uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i)
    if (bytes[i] != 0xFF) return false;
  return true;
}

bool isUnset8(uint8_t value) { return value == 0xFF; }
bool isUnset8(int8_t value) { return static_cast<uint8_t>(value) == 0xFF; }
bool isUnset16(uint16_t value) { return value == 0xFFFF; }
bool isUnset16(int16_t value) { return static_cast<uint16_t>(value) == 0xFFFF; }
bool isUnset32(uint32_t value) { return value == 0xFFFFFFFFu; }
bool isUnset32(int32_t value) { return static_cast<uint32_t>(value) == 0xFFFFFFFFu; }
bool isUnset32(const uint32_t* value) { return isUnset32(*value); }
bool isUnset64(uint64_t value) { return value == ~uint64_t{0}; }
bool isUnset64(int64_t value) { return static_cast<uint64_t>(value) == ~uint64_t{0}; }
bool isUnsetFloat(float value) { return std::isnan(value); }
bool isUnsetFloat3(const float* xyz) { return isUnsetFloat(xyz[0]) || isUnsetFloat(xyz[1]) || isUnsetFloat(xyz[2]); }
bool isUnsetPair16(const uint16_t* pair) { return isUnset16(pair[0]) || isUnset16(pair[1]); }
bool isUnsetPair32(const uint32_t* pair) { return isUnset32(pair[1]) || isUnset32(pair[0]); }

// 0x1234 gives 1 * 1000 + 2 * 100 + 34 = 1234. Bits above the lowest sixteen are ignored.
int32_t bcd16ToDecimal(uint32_t value) {
  return int32_t((value >> 12) & 0xF) * 1000 + int32_t((value >> 8) & 0xF) * 100 + bcd8ToDecimal(value & 0xFF);
}

int32_t bcd8ToDecimal(uint32_t value) { return int32_t((value >> 4) & 0xF) * 10 + int32_t(value & 0xF); }

// 1234 becomes 0x1234. A negative n turns into a huge unsigned number, so the one comparison
// rejects it too.
uint16_t decimalToBcd16(int32_t n) {
  const uint32_t u = static_cast<uint32_t>(n);
  if (u > 9999) return 0xFFFF;
  return static_cast<uint16_t>((u / 1000) << 12 | (u / 100 % 10) << 8 | (u / 10 % 10) << 4 | u % 10);
}

uint8_t decimalToBcd8(int32_t n) {
  const uint32_t u = static_cast<uint32_t>(n);
  if (u > 99) return 0xFF;
  return static_cast<uint8_t>((u / 10) << 4 | u % 10);
}

// 23975 is 1 away from 23976 and gives 24000/1001; 25000 is near no table entry and gives
// 25000/1000. The 64-bit difference cannot overflow for extreme v.
Rational frameRateFromThousandths(int32_t v) {
  for (const NtscRate& rate : kNtscRates)
    if (std::llabs(int64_t{v} - rate.thousandths) <= 2) return Rational(rate.numerator, 1001);
  return Rational(v, 1000);
}

// 25/1 gives 25000 and 30000/1001 gives 29970. Over 1, n may reach 2147483 before the product
// would leave 32 bits.
int32_t thousandthsFromFrameRate(const Rational& rate) {
  if (rate.n < 0) return -1;
  switch (rate.d) {
    case 1001:
      for (const NtscRate& ntsc : kNtscRates)
        if (rate.n == ntsc.numerator) return ntsc.thousandths;
      return -1;
    case 1000: return rate.n;
    case 1: return rate.n <= INT32_MAX / 1000 ? rate.n * 1000 : -1;
    default: return -1;
  }
}

}  // namespace Kmc
