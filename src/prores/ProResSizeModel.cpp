/*
 * Estimates coded sizes without recoding. componentBytes turns the counters of the last coding
 * into DC, run and level bits for a scale 3^d times coarser, and proResEstimateSliceSize stores
 * the result per component. The two interpolation functions then treat size as linear in log3 of
 * the scale, using the shared tables. Estimates are only as current as the slice's statistics,
 * which each new coding replaces.
 */
#include "prores/ProResSizeModel.h"

#include <cmath>

#include "prores/ProResEncoderSlice.h"

const int32_t kProResLevelWeights[8] = {131072, 140247, 202506, 79953, 213647, 148111, 297533, 32768};

namespace {

int32_t fixed(double value) { return int32_t(std::lround(65536.0 * value)); }

int64_t componentBytes(const ProResComponentStats& stats, int32_t blocks, int32_t d) {
  const ProResSizeModelTables& tables = proResSizeModelTables();
  const int64_t dcBits = stats.dcBits;
  const int64_t floorBits = 2 * int64_t(blocks) < dcBits ? 2 * int64_t(blocks) : dcBits;
  // Each DC change is taken to save two bits per step of d, down to the floor: 32 blocks, 200 bits
  // and 30 changes give 80 at d = 2 and the floor of 64 at d = 3.
  const int64_t shrunk = dcBits - 2 * int64_t(d) * stats.dcChanges;
  int64_t bits = shrunk > floorBits ? shrunk : floorBits;
  const int64_t n = stats.counts[0];
  if (n > 0) {
    // h is how many of the n nonzero levels survive the coarser scale. With n = 100, h = 50 and
    // 300 run bits, r is about 0.74 and the estimate is 50 x 0.707 x 0.74 + 150, or 176 bits.
    const int64_t h = stats.counts[d];
    const int64_t r = ((n - h) * (n + h + 1) << 16) / (2 * n * (h + 1));
    int64_t f = (h << 16) / n;
    if (f > 45875) f = 45875;
    const int64_t i = (f + 32) >> 6;
    const int64_t runs =
        (h * ((tables.sqrtT[i] * r + 32768) >> 16) + ((int64_t(stats.runBits) << 16) * h) / n + 32768) >> 16;
    bits += stats.runBits < runs ? stats.runBits : runs;
  }
  int64_t weighted = 0;
  for (int32_t k = 0; k <= 7 - d; ++k) weighted += int64_t(kProResLevelWeights[k]) * stats.counts[d + k];
  bits += (weighted + 32768) >> 16;
  const int64_t bytes = (bits + 7) / 8;
  // A coarser scale is never estimated above the last coded size.
  return bytes < stats.bytes ? bytes : stats.bytes;
}

}  // namespace

const ProResSizeModelTables& proResSizeModelTables() {
  static const ProResSizeModelTables tables = [] {
    ProResSizeModelTables t{};
    for (int i = 0; i < 1024; ++i) {
      t.pow3[i] = fixed(std::pow(3.0, i / 1024.0));
      t.sqrtT[i] = fixed(std::sqrt(i / 1024.0));
      // The logarithm of zero is not finite, so entry 0 is set by hand.
      t.log3T[i] = i == 0 ? 0 : fixed(std::log(i / 1024.0) / std::log(3.0));
    }
    return t;
  }();
  return tables;
}

// The total covers the three components only, without slice header or alpha.
const ProResSizeEstimate& proResEstimateSliceSize(ProResEncoderSlice* slice, int32_t d) {
  const int32_t lumaBlocks = 4 << slice->log2Mbs;
  const int32_t chromaBlocks = 2 << slice->chromaShift;
  ProResSizeEstimate& estimate = slice->estimates[d];
  estimate.luma = int32_t(componentBytes(slice->stats[kProResLuma], lumaBlocks, d));
  estimate.cb = int32_t(componentBytes(slice->stats[kProResCb], chromaBlocks, d));
  estimate.cr = int32_t(componentBytes(slice->stats[kProResCr], chromaBlocks, d));
  estimate.total = estimate.luma + estimate.cb + estimate.cr;
  return estimate;
}

// For qLow 4 and sizes 900 and 500, s = 700 lies halfway, giving 4 x 3^0.5, about 6.93. Sizes
// outside the range are clamped to the table ends.
int64_t proResInterpolateScale(int64_t s, int64_t qLow, int64_t sLow, int64_t qHigh, int64_t sHigh) {
  if (sHigh >= sLow) return qHigh << 16;
  const int64_t x = ((sLow - s) << 16) / (sLow - sHigh);
  int64_t i = (x + 32) >> 6;
  i = i < 0 ? 0 : (i > 1023 ? 1023 : i);
  return qLow * proResSizeModelTables().pow3[i];
}

// The logarithm is negative, so the size falls from sLow: q = 8 with qLow = 4 and sizes 900 and
// 500 gives 900 - 252 = 648.
int64_t proResInterpolateSize(int64_t q, int64_t qLow, int64_t sLow, int64_t sHigh) {
  if (qLow >= q || q == 0 || qLow == 0) return sLow;
  if (q >= 3 * qLow) return sHigh;
  const int64_t x = (qLow << 16) / q;
  int64_t i = (x + 32) >> 6;
  if (i > 1023) i = 1023;
  return sLow + ((proResSizeModelTables().log3T[i] * (sLow - sHigh) + 32768) >> 16);
}
