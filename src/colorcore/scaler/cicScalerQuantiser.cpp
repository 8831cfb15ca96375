/*
 * Designs the 32 filter sets of a scaling ratio in floating point and converts coefficient sets
 * and offsets to fixed-point integers. designPhaseBank loads the kernel tables, blends one
 * prototype kernel for the reduced ratio, finds which accumulator slots occur and at which
 * fractional offset, then lets phaseFilter build a set for each of them. quantiseSet and
 * quantiseOffset are separate steps that designPhaseBank does not call. The functions here keep no
 * state between calls.
 */
#include "colorcore/scaler/cicScalerQuantiser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "colorcore/maths/cicMath.h"
#include "colorcore/scaler/cicScalerKernelTables.h"
#include "colorcore/scaler/cicScalerPhases.h"

namespace CameraImageCore {

namespace {

constexpr int kBankSlots = 32;
constexpr int64_t kAccumulatorRange = int64_t{1} << 24;
// The top five bits of the 24-bit accumulator are the slot: 2^24 >> 19 = 32, so this shift, the
// range and kBankSlots have to change together.
constexpr int kSlotShift = 19;
constexpr int kAccumulatorCycle = 1 << 16;
// The offset search halves its step at each change of direction; after this
// many rounds the step is far below any fraction that can still matter.
constexpr int kMaxSearchRounds = 200;

long long sumOf(const std::vector<int>& q) { return std::accumulate(q.begin(), q.end(), 0LL); }

// An offset of 0.5 rounds to nearest. Raising u never lowers an entry, so the sum follows u in one
// direction, which the search in quantiseSet relies on.
void roundWithOffset(const std::vector<double>& scaled, double u, std::vector<int>& q) {
  for (size_t i = 0; i < q.size(); ++i) q[i] = static_cast<int>(std::floor(scaled[i] + u));
}

long long roundHalfAwayToInt(double v) {
  return static_cast<long long>(v >= 0.0 ? std::floor(v + 0.5) : std::ceil(v - 0.5));
}

}  // namespace

// Scales the set to the target sum, so the input need not be normalised. Three equal values at 12
// bits scale to 1365.33 each and round to 1365; their sum of 4095 is within one of 4096, so no
// search runs and the first entry becomes 1366.
std::vector<int> quantiseSet(const std::vector<double>& set, int precisionInBit) {
  std::vector<int> q(set.size(), 0);
  double total = std::accumulate(set.begin(), set.end(), 0.0);
  if (std::fabs(total) <= 0.0001 || q.empty()) return q;
  const long long target = 1LL << precisionInBit;
  std::vector<double> scaled(set.size());
  for (size_t i = 0; i < set.size(); ++i) scaled[i] = static_cast<double>(target) * (set[i] / total);

  double u = 0.5;
  double step = 0.1;
  int direction = 0;
  roundWithOffset(scaled, u, q);
  long long s = sumOf(q);
  // Equal entries cross a rounding boundary together, so the sum can jump over the target. Six
  // equal values at 12 bits give either 4098 or 4092; the round limit ends such a search and the
  // correction below takes up the rest.
  for (int round = 0; round < kMaxSearchRounds && (s > target + 1 || s < target - 1); ++round) {
    if (s > target) {
      u -= step;
      if (direction > 0) step /= 2.0;
      direction = -1;
    } else {
      u += step;
      if (direction < 0) step /= 2.0;
      direction = 1;
    }
    roundWithOffset(scaled, u, q);
    s = sumOf(q);
  }
  if (s != target) {
    auto largest = std::max_element(q.begin(), q.end());
    *largest += static_cast<int>(target - s);
  }
  return q;
}

// At 12 bits an offset of 0.3 becomes 1228.8 + 0.5 and truncates to 1229.
int quantiseOffset(double offset, int precisionInBit) {
  double scale = precisionInBit == 16 ? 65536.0 : 4096.0;
  return truncateToInt32(offset * scale + 0.5);
}

std::vector<std::vector<double>> designPhaseBank(int in, int out, double sharpeningValue,
                                                 double frequencyValue, int sensorId,
                                                 int numberOfTaps, double taperWeight,
                                                 double sixTapSelector) {
  // A local copy, because blendKernel takes the tap count by reference; the parity test, the
  // filters and the row length of the bank use its value after that call.
  int taps = numberOfTaps;
  const KernelTableSet& set = loadKernelTables(sensorId, taps, sixTapSelector);
  int g = std::gcd(in, out);
  int inReduced = in / g;
  int outReduced = out / g;
  // Enlarging keeps the ratio at 1; reducing 1920 to 1280 gives 3:2 and a ratio of 2/3.
  double ratio = inReduced > outReduced ? static_cast<double>(outReduced) / inReduced : 1.0;
  std::vector<double> kernel =
      blendKernel(ratio, 0.2, frequencyValue, sharpeningValue, taps, set, false);

  // Accumulator arithmetic in 64 bits: 256 x step leaves the int range for
  // ratios of 128 and more.
  const int64_t step = roundHalfAwayToInt(65536.0 * (static_cast<double>(in) / out));
  const int64_t stepJ = roundHalfAwayToInt(static_cast<double>(in) * 65536.0 / out);
  int64_t start = 0;
  // Odd tap counts start half a step in, plus half the drift the rounded step builds up over the
  // output, plus 1024/65536 of a pixel. For 3 to 2 the step is 98304, the drift 0 and the start
  // 50176, about 0.766 pixels. Even counts start at 0.
  if (taps % 2 == 1) {
    start = static_cast<int64_t>(std::floor((stepJ + 1) * 0.5 +
                                            (in - out * stepJ / 65536.0) * 0.5 * 65536.0 + 1024.0));
  }

  double offsets[kBankSlots] = {};
  bool used[kBankSlots] = {};
  // With more distinct phases than slots, each slot stands for its own 1/32 of a pixel.
  if (outReduced > kBankSlots) {
    for (int k = 1; k < kBankSlots; ++k) offsets[k] = offsets[k - 1] + 1.0 / kBankSlots;
    std::fill(std::begin(used), std::end(used), true);
  } else {
    // Multiplying a 16.16 position by 256 makes one input pixel equal 2^24, so the modulo keeps
    // only the fraction. The second modulo lifts a negative start into range, as the slot index
    // must not be negative. For 3 to 2 with start 0 the accumulator alternates between 0 and
    // 8388608, which are slots 0 and 16.
    int64_t accumulator = ((256 * start) % kAccumulatorRange + kAccumulatorRange) % kAccumulatorRange;
    // The accumulator moves by a multiple of 256 modulo 2^24, so after 2^16
    // pixels it repeats and no further slot can be reached for the first time.
    const int pixels = std::min(out, kAccumulatorCycle);
    for (int i = 0; i < pixels; ++i) {
      // The position is computed from the pixel index rather than the accumulator, so the stored
      // offset is free of the step's rounding. The first pixel to reach a slot fixes its offset.
      double s = static_cast<double>(in) / out * i + start / 65536.0;
      int slot = static_cast<int>(accumulator >> kSlotShift);
      if (!used[slot]) {
        offsets[slot] = s - std::floor(s);
        used[slot] = true;
      }
      accumulator = (accumulator + 256 * step) % kAccumulatorRange;
    }
  }

  std::vector<std::vector<double>> bank(kBankSlots, std::vector<double>(taps, 0.0));
  for (int k = 0; k < kBankSlots; ++k) {
    if (used[k]) bank[k] = phaseFilter(kernel, offsets[k], taps, 1, taperWeight);
  }
  return bank;
}

}  // namespace CameraImageCore
