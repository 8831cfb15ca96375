/*
 * Turns a text into a whole rate by trimming blanks, parsing all that is left, choosing the unit
 * by size and rounding.
 */
#include "clips/qtmeta/ProjectRate.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace Clips {

namespace {

constexpr double kLowestPerThousand = 500.0;
constexpr double kHighestPerThousand = 1000000.0;

bool blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::optional<uint32_t> readProjectRate(const std::string& text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin != end && blank(*begin)) ++begin;
  while (end != begin && blank(end[-1])) --end;
  // from_chars takes no leading plus sign.
  if (begin != end && *begin == '+') ++begin;
  double value = 0.0;
  const auto [stop, error] = std::from_chars(begin, end, value);
  if (begin == end || error != std::errc() || stop != end || !std::isfinite(value) || value <= 0.0) return std::nullopt;
  // "29.97" is below 500 and becomes 29970.
  const double perThousand = value < kLowestPerThousand ? value * 1000.0 : value;
  const long rounded = std::lround(perThousand);
  // A tiny value such as 0.0001 scales to 0.1, rounds to 0 and is refused.
  if (rounded <= 0 || perThousand > kHighestPerThousand) return std::nullopt;
  return static_cast<uint32_t>(rounded);
}

}  // namespace Clips
