#include "FidelityTable.h"

#include <cstdio>
#include <iomanip>

namespace LookFidelity {

namespace {

constexpr int kLookWidth = 12;
constexpr int kPathWidth = 22;

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%9.2f", value);
  return text;
}

}  // namespace

void FidelityTable::add(const std::string& look, const std::string& path, const PictureDifference& difference) {
  const std::string worst = std::to_string(difference.worstX) + "," + std::to_string(difference.worstY) + " " +
                            "RGB"[difference.worstChannel];
  mRows.push_back(
      {look, path,
       number(difference.max) + " | " + number(difference.p99) + " | " + number(difference.mean) + " | " + worst});
}

void FidelityTable::addFailure(const std::string& look, const std::string& path, const std::string& reason) {
  std::string oneLine = reason;
  for (char& c : oneLine) {
    if (c == '\n' || c == '\r' || c == '|') c = ' ';
  }
  mRows.push_back({look, path, "error: " + oneLine});
  ++mFailures;
}

void FidelityTable::print(std::ostream& out) const {
  out << std::left << std::setw(kLookWidth) << "look"
      << " | " << std::setw(kPathWidth) << "path"
      << " | " << std::right << std::setw(9) << "max"
      << " | " << std::setw(9) << "p99"
      << " | " << std::setw(9) << "mean"
      << " | worst at\n";
  for (const Row& row : mRows) {
    out << std::left << std::setw(kLookWidth) << row.look << " | " << std::setw(kPathWidth) << row.path << " | "
        << row.values << '\n';
  }
}

}  // namespace LookFidelity
