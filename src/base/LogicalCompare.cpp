/*
 * Orders two names in two passes: compareLogically walks both in step, by digit run or single
 * character, and a plain byte comparison settles what it finds equal.
 */
#include "base/LogicalCompare.h"

#include <algorithm>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

unsigned char foldCase(char c) {
  const auto u = static_cast<unsigned char>(c);
  // Folding to upper case puts '_' (0x5F) after the letters; folding to lower case would put it
  // before them.
  return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

size_t digitRunEnd(std::string_view s, size_t i) {
  while (i < s.size() && isDigit(s[i])) ++i;
  return i;
}

// Compares two digit runs by value without converting them to numbers.
int compareNumbers(std::string_view a, std::string_view b) {
  // A run of zeros gives npos, which min turns into the run's size, so "000" becomes empty and
  // equals "0".
  a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
  b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
  // With leading zeros gone the longer run is the larger number ("10" against "9"), and runs of
  // equal length compare correctly as text.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int compareLogically(std::string_view a, std::string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const bool digitA = isDigit(a[i]);
    const bool digitB = isDigit(b[j]);
    if (digitA && digitB) {
      const size_t endA = digitRunEnd(a, i);
      const size_t endB = digitRunEnd(b, j);
      if (const int c = compareNumbers(a.substr(i, endA - i), b.substr(j, endB - j))) return c;
      i = endA;
      j = endB;
      continue;
    }
    if (digitA != digitB) return digitA ? -1 : 1;
    const unsigned char ca = foldCase(a[i]);
    const unsigned char cb = foldCase(b[j]);
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace

int logicalCompare(std::string_view a, std::string_view b) {
  // "x7" and "x007" tie here, and the byte comparison then puts "x007" first.
  if (const int c = compareLogically(a, b)) return c;
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
