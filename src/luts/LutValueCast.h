#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

// Converts a computed value to a LUT component or element type: truncation
// toward zero for the integer types, limited to the type's range (NaN gives
// 0), so that a value from a file can never cause an undefined conversion or
// wrap around; floating-point types take the value as it is.
template <typename C>
C lutValueCast(double value) {
  if constexpr (std::is_floating_point_v<C>) {
    return static_cast<C>(value);
  } else {
    if (std::isnan(value)) return C{0};
    constexpr double lowest = static_cast<double>(std::numeric_limits<C>::lowest());
    constexpr double highest = static_cast<double>(std::numeric_limits<C>::max());
    if (value <= lowest) return std::numeric_limits<C>::lowest();
    if (value >= highest) return std::numeric_limits<C>::max();
    return static_cast<C>(value);
  }
}
