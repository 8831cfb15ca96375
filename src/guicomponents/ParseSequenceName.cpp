/*
 * Rewrites a bracketed frame range into the numbered form with '#' padding, working on the last
 * '[' and the last ']' and returning the name unchanged when a part is missing or a number
 * overflows.
 */
#include "guicomponents/ParseSequenceName.h"

#include <charconv>
#include <optional>

namespace GuiComponents {
namespace {

// The leading decimal number of text, 0 when it has none; nothing when it
// does not fit an int.
std::optional<int> leadingNumber(const std::string& text) {
  // std::from_chars skips neither blanks nor a plus sign, so both are stepped over by hand.
  size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
  if (start < text.size() && text[start] == '+') ++start;
  int value = 0;
  const char* first = text.data() + start;
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) return std::nullopt;
  if (end == first) return 0;
  return value;
}

}  // namespace

std::string parseSequenceName(const std::string& displayName) {
  const size_t open = displayName.rfind('[');
  if (open == std::string::npos) return displayName;
  const size_t close = displayName.rfind(']');
  if (close == std::string::npos || close < open) return displayName;
  // The closing bracket stays in the range, as in "0001-0100]"; number parsing stops at it.
  const std::string range = displayName.substr(open + 1, close - open);
  const size_t dash = range.find('-');
  if (dash == std::string::npos) return displayName;
  const std::optional<int> first = leadingNumber(range.substr(0, dash));
  const std::optional<int> last = leadingNumber(range.substr(dash + 1));
  if (!first || !last) return displayName;
  // dash is also the width of the first number: 4 for "0001", which gives "1-100####".
  return displayName.substr(0, open) + std::to_string(*first) + "-" + std::to_string(*last) + std::string(dash, '#') +
         displayName.substr(close + 1);
}

}  // namespace GuiComponents
