/*
 * Collects result rows and prints them as a padded text table. Each result becomes finished text
 * as it is added, with the failures counted alongside, so printing only pads the look and path
 * names and writes the rows out. The header and the number columns line up only because both use
 * the same widths in the same order; change them together.
 */
#include "FidelityTable.h"

#include <cstdio>
#include <iomanip>
#include <sstream>

namespace LookFidelity {

namespace {

constexpr int kLookWidth = 15;
constexpr int kPathWidth = 22;
constexpr int kNumberWidth = 10;
constexpr int kWorstWidth = 11;

// Pads to the width but does not cut to it: 1234.5 becomes 1234.50 after three spaces, while
// anything above 9999999.99 pushes its row out of line.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%*.2f", kNumberWidth, value);
  return text;
}

// Max, 99th percentile, mean, the largest excess over the allowance and
// where it is.
std::string columns(const PictureDifference& difference) {
  char worst[32];
  // The channel indexes the letters, so it must be 0 to 2; x 12, y 7, channel 1 reads "12,7 G".
  std::snprintf(worst, sizeof worst, "%d,%d %c", difference.worstX, difference.worstY, "RGB"[difference.worstChannel]);
  std::ostringstream text;
  text << number(difference.max) << " | " << number(difference.p99) << " | " << number(difference.mean) << " | "
       << number(difference.over) << " | " << std::left << std::setw(kWorstWidth) << worst;
  return text.str();
}

std::string header(const std::string& against) {
  std::ostringstream text;
  // "viewer max" fills the ten characters exactly; a longer name would shift the header.
  text << std::right << std::setw(kNumberWidth) << against + " max"
       << " | " << std::setw(kNumberWidth) << "p99"
       << " | " << std::setw(kNumberWidth) << "mean"
       << " | " << std::setw(kNumberWidth) << "over"
       << " | " << std::left << std::setw(kWorstWidth) << "worst at";
  return text.str();
}

// The last column needs no padding.
std::string withoutTrailingSpaces(std::string text) {
  // For text of spaces alone the search gives npos, and adding 1 wraps to 0, so everything is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

void FidelityTable::add(const std::string& look, const std::string& path, const PictureDifference& fromLook,
                        const PictureDifference& fromViewer) {
  mRows.push_back({look, path, withoutTrailingSpaces(columns(fromLook) + " | " + columns(fromViewer))});
  // A row over on both sides still counts as one failure.
  if (fromLook.over > 0 || fromViewer.over > 0) ++mFailures;
}

void FidelityTable::addFailure(const std::string& look, const std::string& path, const std::string& reason) {
  std::string oneLine = reason;
  for (char& c : oneLine) {
    // A line break or '|' in the reason would split the row or add a column.
    if (c == '\n' || c == '\r' || c == '|') c = ' ';
  }
  mRows.push_back({look, path, "error: " + oneLine});
  ++mFailures;
}

void FidelityTable::print(std::ostream& out) const {
  out << std::left << std::setw(kLookWidth) << "look"
      << " | " << std::setw(kPathWidth) << "path"
      << " | " << withoutTrailingSpaces(header("look") + " | " + header("viewer")) << '\n';
  for (const Row& row : mRows) {
    out << std::left << std::setw(kLookWidth) << row.look << " | " << std::setw(kPathWidth) << row.path << " | "
        << row.values << '\n';
  }
}

}  // namespace LookFidelity
