/*
 * Lists the reduced ratios up to a phase limit and picks a replacement from such a list for a
 * ratio with too long a period. The six lists are built together on the first load and then shared
 * by reference until the program ends. A caller loads the list for its limit first and hands it to
 * the proposal, which relies on the ascending order.
 */
#include "colorcore/scaler/cicRatioTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "colorcore/errors/cicSignal.h"

namespace CameraImageCore {

namespace {

constexpr std::array<unsigned, 6> kPhaseLimits = {8, 16, 32, 64, 128, 256};
constexpr double kRatioTableMinimumCutoff = 0.2;

std::vector<RatioRow> buildRatioTable(int limit) {
  std::vector<RatioRow> rows;
  for (int q = 1; q <= limit; ++q) {
    for (int p = 1; p <= q; ++p) {
      if (std::gcd(p, q) == 1) rows.push_back({0.0, q, p});
    }
  }
  // Cross multiplication compares the fractions exactly, and coprime pairs are distinct ratios, so
  // no two rows tie.
  std::sort(rows.begin(), rows.end(), [](const RatioRow& a, const RatioRow& b) {
    return static_cast<long long>(a.out) * b.in < static_cast<long long>(b.out) * a.in;
  });
  // Six decimals as printf rounds them: halves to even (1/128 is 0.007812).
  for (RatioRow& row : rows) {
    row.key = std::nearbyint(static_cast<double>(row.out) / row.in * 1e6) / 1e6;
  }
  return rows;
}

[[noreturn]] void beyondTable() {
  throw CicSignal(3, CIC_WHERE("cicRatioTable", 71),
                  "Rescaling ratio lies beyond the ratio table of the max phase number!");
}

}  // namespace

const std::vector<RatioRow>& loadRatioTable(unsigned maxPhaseNumber, double& minimumCutoff) {
  static const std::array<std::vector<RatioRow>, kPhaseLimits.size()> tables = [] {
    std::array<std::vector<RatioRow>, kPhaseLimits.size()> built;
    for (size_t i = 0; i < kPhaseLimits.size(); ++i) built[i] = buildRatioTable(kPhaseLimits[i]);
    return built;
  }();
  for (size_t i = 0; i < kPhaseLimits.size(); ++i) {
    if (kPhaseLimits[i] == maxPhaseNumber) {
      minimumCutoff = kRatioTableMinimumCutoff;
      return tables[i];
    }
  }
  throw CicSignal(3, CIC_WHERE("cicRatioTable", 38), "Unknown Number of max phases");
}

bool proposeRatio(int inReduced, int outReduced, unsigned maxPhaseNumber,
                  const std::vector<RatioRow>& table, int& proposedIn, int& proposedOut) {
  // The sign test comes first, since a negative size cast to unsigned would look huge.
  if (outReduced <= 0 || maxPhaseNumber >= static_cast<unsigned>(outReduced)) return false;
  if (table.empty()) beyondTable();
  // Takes the smallest key not below out/in: 11 to 9 at limit 8 gives r = 0.818182, between 4/5
  // and 5/6, and proposes 6 to 5.
  if (inReduced > outReduced) {
    double r = static_cast<double>(outReduced) / inReduced;
    size_t i = table.size();
    while (i > 0 && !(table[i - 1].key < r)) --i;
    if (i == 0) beyondTable();
    // Row i - 1 is the first below r: the proposal is the row after it.
    proposedIn = table[i].in;
    proposedOut = table[i].out;
  } else {
    // Works on in/out, so the row is read with its parts swapped: 7 to 10 at limit 8 gives r = 0.7
    // and row 2/3, proposing 2 to 3.
    double r = static_cast<double>(inReduced) / outReduced;
    if (table.front().key > r) beyondTable();
    size_t i = 0;
    while (i + 1 < table.size() && !(table[i + 1].key > r)) ++i;
    proposedIn = table[i].out;
    proposedOut = table[i].in;
  }
  return true;
}

}  // namespace CameraImageCore
