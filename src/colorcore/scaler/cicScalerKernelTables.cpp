/*
 * Computes the prototype low-pass kernels and hands out the set that fits a sensor and tap count.
 * Each set starts as computed rows, a soft and a sharp one per cutoff key; some sets then have
 * single rows overwritten with literal coefficients. The sets are built together on the first
 * request and stay unchanged, so returned references remain valid until the program ends. Support
 * lists and row indices refer to positions in the key list, so a change to the keys affects them
 * too.
 */
#include "colorcore/scaler/cicScalerKernelTables.h"

#include <algorithm>
#include <cmath>

#include "colorcore/errors/cicSignal.h"
#include "colorcore/scaler/cicScalerSinc.h"

namespace CameraImageCore {

namespace {

// The kernels are windowed sincs: the soft row a Blackman-windowed low pass at
// the key, the sharp row that low pass with an unsharp mask against a wider
// blur, which deepens its side lobes. A few rows are fixed reference rows.

std::vector<double> lowPass(int taps, double cutoff) {
  std::vector<double> row(taps);
  double centre = (taps - 1) / 2.0;
  double sum = 0.0;
  for (int n = 0; n < taps; ++n) {
    // Counting n + 1 over taps + 1 puts the window's zeros just outside the row; with n over taps
    // - 1 the outermost taps would get 0.42 - 0.5 + 0.08 = 0 and be wasted.
    double w = 0.42 - 0.5 * std::cos(2.0 * kScalerPi * (n + 1) / (taps + 1)) +
               0.08 * std::cos(4.0 * kScalerPi * (n + 1) / (taps + 1));
    row[n] = scalerSinc(cutoff * (n - centre)) * w;
    sum += row[n];
  }
  for (double& v : row) v /= sum;
  // Exact symmetry whatever the rounding of the window.
  for (int n = 0; n < taps / 2; ++n) row[taps - 1 - n] = row[n] = (row[n] + row[taps - 1 - n]) / 2.0;
  return row;
}

// Computes 1.6 times soft minus 0.6 times a blur at 0.7 of the cutoff. Both inputs sum to 1, so
// the result does too without another normalisation.
std::vector<double> sharpened(const std::vector<double>& soft, double cutoff) {
  constexpr double kAmount = 0.6;
  std::vector<double> blur = lowPass(static_cast<int>(soft.size()), 0.7 * cutoff);
  std::vector<double> row(soft.size());
  for (size_t n = 0; n < soft.size(); ++n) row[n] = (1.0 + kAmount) * soft[n] - kAmount * blur[n];
  return row;
}

// The half runs from the outer tap inwards and includes the middle one for odd counts: five values
// for 9 taps, three for 6.
std::vector<double> mirrored(std::initializer_list<double> half, int taps) {
  std::vector<double> row(taps);
  std::copy(half.begin(), half.end(), row.begin());
  for (int n = 0; n < taps / 2; ++n) row[taps - 1 - n] = row[n];
  return row;
}

std::vector<double> keysFrom(double first, double last) {
  std::vector<double> keys;
  for (int k = static_cast<int>(std::lround(first * 20)); k <= std::lround(last * 20); ++k) {
    keys.push_back(k / 20.0);
  }
  return keys;
}

// The keys passed in must end below 2/3, or the list would no longer ascend as bracketCutoff
// needs.
std::vector<double> withUpperKeys(std::vector<double> keys, double twoThirds) {
  for (double k : {twoThirds, 0.7, 0.75, 0.8}) keys.push_back(k);
  return keys;
}

// Rows for the keys; the first `equalRows` rows have identical soft and sharp
// variants; supports of fewer than `taps` entries sit in the middle.
KernelTableSet buildSet(int taps, std::vector<double> keys, int equalRows,
                        const std::vector<int>& supports = {}) {
  KernelTableSet set;
  set.taps = taps;
  set.keys = std::move(keys);
  for (int r = 0; r < set.rows(); ++r) {
    int support = supports.empty() ? taps : supports[r];
    std::vector<double> soft = lowPass(support, set.keys[r]);
    std::vector<double> sharp = r < equalRows ? soft : sharpened(soft, set.keys[r]);
    // Centres a short row: 9 taps in a row of 51 start at index 21. Both counts need the same
    // parity, or the row would sit off centre.
    int pad = (taps - support) / 2;
    set.soft.emplace_back(taps, 0.0);
    set.sharp.emplace_back(taps, 0.0);
    std::copy(soft.begin(), soft.end(), set.soft.back().begin() + pad);
    std::copy(sharp.begin(), sharp.end(), set.sharp.back().begin() + pad);
  }
  set.tapCounts = supports;
  return set;
}

// Clears both rows first so that nothing of the computed ones remains beside a shorter
// replacement. tapCounts is not updated, so in the automatic set a replacement must fit the row's
// existing count.
void placeRow(KernelTableSet& set, int row, const std::vector<double>& soft,
              const std::vector<double>& sharp) {
  int pad = (set.taps - static_cast<int>(soft.size())) / 2;
  std::fill(set.soft[row].begin(), set.soft[row].end(), 0.0);
  std::fill(set.sharp[row].begin(), set.sharp[row].end(), 0.0);
  std::copy(soft.begin(), soft.end(), set.soft[row].begin() + pad);
  std::copy(sharp.begin(), sharp.end(), set.sharp[row].begin() + pad);
}

std::vector<double> nineTapSoft08() {
  return mirrored({-0.0157956, 0.0591684, -0.127040, 0.192359, 0.782618}, 9);
}

std::vector<double> nineTapSharp08() {
  return mirrored({-0.0132164, 0.0667279, -0.308717, 0.208963, 1.09248}, 9);
}

KernelTableSet defaultSet() {
  // These are 13 + 4 = 17 keys, one per support entry below; buildSet indexes the supports by row,
  // so both lists must change together. Low cutoffs get the wide supports: 51 taps at 0.05, 9 from
  // 0.6 upwards.
  std::vector<double> keys = withUpperKeys(keysFrom(0.05, 0.65), 0.66667);
  KernelTableSet set = buildSet(51, keys, 1,
                                {51, 47, 45, 41, 35, 31, 23, 19, 15, 13, 11, 9, 9, 9, 9, 9, 9});
  placeRow(set, set.rows() - 1, nineTapSoft08(), nineTapSharp08());
  return set;
}

KernelTableSet genericNineTapSet() {
  KernelTableSet set = buildSet(9, withUpperKeys(keysFrom(0.3, 0.65), 2.0 / 3.0), 3);
  std::vector<double> row03 = mirrored({0.0313780, 0.0761935, 0.128369, 0.170620, 0.186878}, 9);
  placeRow(set, 0, row03, row03);
  placeRow(set, 4, mirrored({-0.0243498, -0.0323107, 0.0754300, 0.283385, 0.395691}, 9),
           mirrored({-0.0499730, -0.0604475, 0.0764044, 0.315002, 0.438028}, 9));
  placeRow(set, set.rows() - 1, nineTapSoft08(), nineTapSharp08());
  return set;
}

KernelTableSet sharedSixTapSet() {
  // Only row 0, at key 0.4, will differ from sixAlternative, so the choice between the two sets
  // matters just for cutoffs below 0.45.
  KernelTableSet set = buildSet(6, keysFrom(0.4, 0.8), 0);
  placeRow(set, 0, mirrored({0.0347998, 0.188904, 0.276296}, 6),
           mirrored({-0.920294, 0.301128, 1.11917}, 6));
  return set;
}

KernelTableSet fifteenTapSet() {
  std::vector<double> keys = {0.2927, 0.3125};
  for (double k : keysFrom(0.35, 0.8)) keys.push_back(k);
  return buildSet(15, keys, 0);
}

struct AllSets {
  KernelTableSet automatic = defaultSet();
  KernelTableSet sixShared = sharedSixTapSet();
  KernelTableSet sixAlternative = buildSet(6, keysFrom(0.4, 0.8), 0);
  KernelTableSet nine = genericNineTapSet();
  KernelTableSet eleven = buildSet(11, keysFrom(0.25, 0.8), 2);
  KernelTableSet thirteen = buildSet(13, keysFrom(0.15, 0.8), 4);
  KernelTableSet fifteen = fifteenTapSet();
  KernelTableSet tarnNine = buildSet(9, withUpperKeys(keysFrom(0.25, 0.65), 2.0 / 3.0), 0);
  KernelTableSet tarnEleven = buildSet(11, withUpperKeys(keysFrom(0.25, 0.65), 2.0 / 3.0), 2);
};

const AllSets& allSets() {
  static const AllSets sets;
  return sets;
}

[[noreturn]] void unknownTaps() {
  throw CicSignal(3, CIC_WHERE("cicScalerKernelTables", 212), "Unknown Tap parameter for TARN4");
}

}  // namespace

const KernelTableSet& loadKernelTables(int sensorId, int& numberOfTaps, double sixTapSelector) {
  const AllSets& sets = allSets();
  // This sensor is handled first and ignores sixTapSelector; a count of 0 throws here instead of
  // selecting the automatic set.
  if (sensorId == 3) {
    switch (numberOfTaps) {
      case 6: return sets.sixShared;
      case 9: return sets.tarnNine;
      case 11: return sets.tarnEleven;
      default: unknownTaps();
    }
  }
  switch (numberOfTaps) {
    case 0:
      numberOfTaps = 51;
      return sets.automatic;
    case 6: return std::fabs(sixTapSelector) <= 1e-10 ? sets.sixAlternative : sets.sixShared;
    case 9: return sets.nine;
    case 11: return sets.eleven;
    case 13: return sets.thirteen;
    case 15: return sets.fifteen;
    default:
      throw CicSignal(3, CIC_WHERE("cicScalerKernelTables", 240), "Unknown number of taps");
  }
}

}  // namespace CameraImageCore
