#pragma once

#include <cstdint>

namespace Kova {

// Float to integer truncation toward zero with the x86 result where a plain
// cast is undefined: NaN and values outside the target range give the
// target's minimum. Every float-to-integer conversion of outside or computed
// values that may be out of range goes through these.
inline int32_t truncateToInt32(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(v);
}

inline int64_t truncateToInt64(double v) {
  if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) return INT64_MIN;
  return static_cast<int64_t>(v);
}

}  // namespace Kova
