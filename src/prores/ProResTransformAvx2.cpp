/*
 * Runs the full-size inverse transform on two neighbouring blocks at once, with one weight table
 * and one precision for both. Each row pair is loaded, cleared in memory, dequantised and
 * multiplied by its row matrix; the column pass then works on the eight row registers and stores
 * both results. Matrices and rounders come from kProResFullSizeRows, which must be initialised
 * before the first call. The processor must have AVX2, which proResSelectPairTransform checks
 * before it hands this routine out.
 */
#include "prores/ProResTransformAvx2.h"

#include <immintrin.h>

#include "prores/ProResFullSizeRows.h"

// The arithmetic of the one-block SSE2 routine, with block A in the low and
// block B in the high 128 bits of every register: every instruction used
// works within each half, so each half computes exactly what it would alone.

namespace {

// Each half of the result holds that block's four totals, in the order a, b, c, d.
inline __m256i sumOfFour(__m256i a, __m256i b, __m256i c, __m256i d) {
  const __m256i ab = _mm256_add_epi32(_mm256_unpacklo_epi32(a, b), _mm256_unpackhi_epi32(a, b));
  const __m256i cd = _mm256_add_epi32(_mm256_unpacklo_epi32(c, d), _mm256_unpackhi_epi32(c, d));
  return _mm256_add_epi32(_mm256_unpacklo_epi64(ab, cd), _mm256_unpackhi_epi64(ab, cd));
}

// Gives both blocks the same matrix row. The load is an aligned one, so row must lie on a 16-byte
// boundary.
inline __m256i broadcastRow(const int16_t* row) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(row)));
}

// Matrix row n yields output sample n of both blocks. The pack joins low and high within each
// half, so the samples are already in order and no permute is needed.
inline __m256i rowTransform(__m256i d, const int16_t (*m)[8], int32_t rounder) {
  auto product = [&](int n) { return _mm256_madd_epi16(d, broadcastRow(m[n])); };
  const __m256i round = _mm256_set1_epi32(rounder);
  __m256i low = sumOfFour(product(0), product(1), product(2), product(3));
  __m256i high = sumOfFour(product(4), product(5), product(6), product(7));
  low = _mm256_srai_epi32(_mm256_add_epi32(low, round), 14);
  high = _mm256_srai_epi32(_mm256_add_epi32(high, round), 14);
  return _mm256_packs_epi32(low, high);
}

// The cast leaves the upper half undefined; the insert fills it with b.
inline __m256i loadPair(const int16_t* a, const int16_t* b) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a))),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)), 1);
}

// Clears row j of both blocks once it is read. Done row by row: a loop
// clearing the whole pair afterwards is compiled into a slow string store.
inline void clearPair(int16_t* a, int16_t* b) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(a), _mm_setzero_si128());
  _mm_storeu_si128(reinterpret_cast<__m128i*>(b), _mm_setzero_si128());
}

inline void storePair(int16_t* a, int16_t* b, __m256i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(a), _mm256_castsi256_si128(v));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(b), _mm256_extracti128_si256(v, 1));
}

}  // namespace

void proResIdct8x8PairAvx2(int16_t* coefficients, int16_t* samples, int32_t precision, const int16_t* weights) {
  const ProResFullSizeRows& plan = kProResFullSizeRows;
  __m256i r[8];
  for (int j = 0; j < 8; ++j) {
    // Must be read before clearPair wipes the same memory; from here on the coefficients exist
    // only in c.
    const __m256i c = loadPair(coefficients + 8 * j, coefficients + 64 + 8 * j);
    clearPair(coefficients + 8 * j, coefficients + 64 + 8 * j);
    // True only if the row is empty in both blocks. If one of them has coefficients the full path
    // runs, and the empty half still ends at its rounder >> 14, so both ways agree.
    if (_mm256_testz_si256(c, c)) {
      // Rows without coefficients sum to their rounder alone, in every output.
      r[j] = _mm256_set1_epi16(int16_t(plan.rounder[j] >> 14));
      continue;
    }
    const __m256i w = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 8 * j)));
    // The product keeps its low 16 bits and is halved with its sign, so large products wrap as in
    // the one-block routines.
    const __m256i d = _mm256_srai_epi16(_mm256_mullo_epi16(c, w), 1);
    r[j] = rowTransform(d, plan.matrix[j], plan.rounder[j]);
  }

  const __m256i t1 = _mm256_set1_epi16(13036);
  const __m256i t2 = _mm256_set1_epi16(27146);
  // This and c4 stand for 43790 and 46341, which exceed a signed 16-bit lane. Each is stored less
  // 65536, so the multiplicand is added back after every such multiply.
  const __m256i t3 = _mm256_set1_epi16(-21746);
  const __m256i c4 = _mm256_set1_epi16(-19195);
  const __m256i tp17 = _mm256_adds_epi16(r[1], _mm256_mulhi_epi16(r[7], t1));
  const __m256i tm17 = _mm256_subs_epi16(_mm256_mulhi_epi16(r[1], t1), r[7]);
  const __m256i tp26 = _mm256_adds_epi16(r[2], _mm256_mulhi_epi16(r[6], t2));
  const __m256i tm26 = _mm256_subs_epi16(_mm256_mulhi_epi16(r[2], t2), r[6]);
  // The inner sum is saturated before r[3] is added; another grouping could clip differently from
  // the scalar and SSE2 code.
  const __m256i tp35 = _mm256_adds_epi16(_mm256_adds_epi16(_mm256_mulhi_epi16(r[5], t3), r[5]), r[3]);
  const __m256i tm35 = _mm256_subs_epi16(r[5], _mm256_adds_epi16(_mm256_mulhi_epi16(r[3], t3), r[3]));
  const __m256i b0 = _mm256_adds_epi16(tp17, tp35);
  const __m256i b3 = _mm256_adds_epi16(tm17, tm35);
  const __m256i p = _mm256_subs_epi16(tp17, tp35);
  const __m256i q = _mm256_subs_epi16(tm17, tm35);
  const __m256i u = _mm256_adds_epi16(p, q);
  const __m256i w = _mm256_subs_epi16(p, q);
  const __m256i b1 = _mm256_adds_epi16(_mm256_mulhi_epi16(u, c4), u);
  const __m256i b2 = _mm256_adds_epi16(_mm256_mulhi_epi16(w, c4), w);
  const __m256i tp04 = _mm256_adds_epi16(r[4], r[0]);
  const __m256i tm04 = _mm256_subs_epi16(r[0], r[4]);
  const __m256i a0 = _mm256_adds_epi16(tp04, tp26);
  const __m256i a3 = _mm256_subs_epi16(tp04, tp26);
  const __m256i a1 = _mm256_adds_epi16(tm04, tm26);
  const __m256i a2 = _mm256_subs_epi16(tm04, tm26);
  // Entry n is a + b and entry 7 - n the matching a - b, so the index is the output row.
  const __m256i values[8] = {_mm256_adds_epi16(a0, b0), _mm256_adds_epi16(a1, b1), _mm256_adds_epi16(a2, b2),
                             _mm256_adds_epi16(a3, b3), _mm256_subs_epi16(a3, b3), _mm256_subs_epi16(a2, b2),
                             _mm256_subs_epi16(a1, b1), _mm256_subs_epi16(a0, b0)};
  // At precision 10, r0 is 8, r1 is 7 and the shift is 4; precision may be at most 13.
  const int16_t r0 = int16_t(1 << (13 - precision));
  const int16_t r1 = int16_t(r0 - 1);
  // Where row + column is odd the rounding is one less.
  const __m256i evenRow = _mm256_setr_epi16(r0, r1, r0, r1, r0, r1, r0, r1, r0, r1, r0, r1, r0, r1, r0, r1);
  // The pattern starts afresh in the upper half, so column 0 of both blocks gets the same
  // rounding.
  const __m256i oddRow = _mm256_setr_epi16(r1, r0, r1, r0, r1, r0, r1, r0, r1, r0, r1, r0, r1, r0, r1, r0);
  const __m128i shift = _mm_cvtsi32_si128(14 - precision);
  for (int row = 0; row < 8; ++row) {
    const __m256i rounded = _mm256_adds_epi16(values[row], (row & 1) ? oddRow : evenRow);
    // Block B goes 64 samples after block A, so samples must have room for 128 values; no
    // alignment is needed.
    storePair(samples + 8 * row, samples + 64 + 8 * row, _mm256_sra_epi16(rounded, shift));
  }
}
