#include "sefra/GlslNumber.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace sefra {

std::string glslNumber(double value) {
  const double largest = std::numeric_limits<float>::max();
  if (std::isnan(value)) value = largest;
  if (std::isinf(value)) value = value > 0 ? largest : -largest;
  const bool whole = std::fmod(value, 1.0) == 0.0;
  // A negative zero prints as 0.0, as the integer conversion of "%ld" would.
  if (value == 0.0) value = 0.0;
  char text[512];
  const std::to_chars_result end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, whole ? 0 : 6);
  std::string result(text, end.ptr);
  if (whole) result += ".0";
  return result;
}

}  // namespace sefra
