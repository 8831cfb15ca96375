/*
 * Parses with strtol as long, then clamps, so the final narrowing cannot change the value.
 */
#include "metadata/DecimalText.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

int decimalValue(const std::string& text) {
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}
