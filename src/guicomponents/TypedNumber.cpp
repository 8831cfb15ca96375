/*
 * Turns typed text into a double or an int without regard to the locale. Both public readers share
 * one template, which first normalises the text and then lets std::from_chars judge it.
 */
#include "guicomponents/TypedNumber.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <type_traits>

namespace GuiComponents {

namespace {

bool isTypedBlank(char c) { return c == ' ' || c == '\t'; }

// The text as the standard conversions take it, whatever the locale: no
// leading blanks, no plus sign (they refuse one), the point as decimal mark.
std::string conversionText(std::string_view text) {
  while (!text.empty() && isTypedBlank(text.front())) text.remove_prefix(1);
  // The plus stays when another sign follows, so "+-5" is refused and not read as -5.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  std::string converted(text);
  for (char& c : converted) {
    if (c == ',') c = '.';
  }
  return converted;
}

template <typename T>
std::optional<T> readTyped(std::string_view typed, TypedExtent extent) {
  const std::string text = conversionText(typed);
  const char* const last = text.data() + text.size();
  T value{};
  const std::from_chars_result read = std::from_chars(text.data(), last, value);
  // Covers both text without a number and a number too large for T.
  if (read.ec != std::errc()) return std::nullopt;
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(value)) return std::nullopt;
  }
  // "1,2,3" becomes "1.2.3" and stops at the second point: refused as a whole, but read as 1.2
  // when only the beginning counts.
  if (extent == TypedExtent::kWhole) {
    for (const char* rest = read.ptr; rest != last; ++rest) {
      if (!isTypedBlank(*rest)) return std::nullopt;
    }
  }
  return value;
}

}  // namespace

std::optional<double> readTypedDouble(std::string_view text, TypedExtent extent) {
  return readTyped<double>(text, extent);
}

std::optional<int> readTypedInt(std::string_view text, TypedExtent extent) { return readTyped<int>(text, extent); }

}  // namespace GuiComponents
