/*
 * Turns text into nine floats, row by row. parse splits the text with splitRows, and readRow walks
 * each row with one cursor that readNumber moves past each number and toFloat brings into float
 * range. The first misshapen row ends the work with an error that names it, counted from 1.
 */
#include "sefra/MatrixText.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "base/ErrorValue.h"

namespace sefra {

namespace {

std::vector<std::string> splitRows(const std::string& text) {
  // One line feed anywhere makes "|" an ordinary character, which readRow then rejects.
  const char separator = text.find('\n') != std::string::npos ? '\n' : '|';
  std::vector<std::string> rows;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    rows.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // A final separator ends the last row; it starts no further one.
  if (rows.size() > 1 && rows.back().empty()) rows.pop_back();
  return rows;
}

// NaN is tested first because it fails both comparisons below. The limits are applied before the
// cast, since casting a double outside the float range is undefined; 1e39 becomes the largest
// float.
float toFloat(double value) {
  const double largest = std::numeric_limits<float>::max();
  if (std::isnan(value)) return std::numeric_limits<float>::max();
  if (value > largest) return std::numeric_limits<float>::max();
  if (value < -largest) return -std::numeric_limits<float>::max();
  return static_cast<float>(value);
}

// strtod in the classic locale, whatever the process's locale is.
bool readNumber(const char*& cursor, double& value) {
  // Made on the first call and kept for the life of the process. Under a locale with a decimal
  // comma, plain strtod would stop at the point in "0.5".
  static const locale_t classic = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  char* end = nullptr;
  value = strtod_l(cursor, &end, classic);
  if (end == cursor) return false;
  cursor = end;
  return true;
}

bool readRow(const std::string& row, float* values) {
  const char* cursor = row.c_str();
  while (*cursor == ' ') ++cursor;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (*cursor != ' ') return false;
      ++cursor;
    }
    // strtod would skip further blanks; a second blank is misshapen.
    if (*cursor == ' ' || *cursor == '\t' || *cursor == '\0') return false;
    double value = 0.0;
    if (!readNumber(cursor, value)) return false;
    values[i] = toFloat(value);
  }
  // Accepts rows that end in CR LF. Anything else after the third number, even a blank, fails the
  // row.
  if (*cursor == '\r') ++cursor;
  return *cursor == '\0';
}

}  // namespace

ErrorValue MatrixText::parse(const std::string& text, float (&values)[9]) {
  const std::vector<std::string> rows = splitRows(text);
  // "1 0 0|0 1 0|0 0 1|" splits into four pieces, the empty last one is dropped and 3 remain; an
  // empty text gives one row.
  if (rows.size() != 3) return ErrorValue("The text holds %zu rows instead of 3.", rows.size());
  // Numbers collect here first, so a bad third row leaves the caller's values untouched.
  float read[9];
  for (int row = 0; row < 3; ++row) {
    if (!readRow(rows[row], read + row * 3)) {
      return ErrorValue("Row %d does not hold three numbers separated by single blanks.", row + 1);
    }
  }
  for (int i = 0; i < 9; ++i) values[i] = read[i];
  return ErrorValue();
}

}  // namespace sefra
