/*
 * Turns quantised coefficients into samples for the decoder, and samples into quantised codes for
 * the encoder. Most inverse sizes dequantise each row, multiply it by a fixed-point matrix whose
 * scale depends on the row, then run a saturating 16-bit column pass that relies on those scales.
 * The 2x2 size sums its terms directly, and the sizes with a side of one work in double precision.
 * The full size exists in scalar, SSE2 and AVX2 form with equal results, so a change to its
 * arithmetic must be made in all three. The selectors hand out the routine that fits the reduction
 * and the processor.
 */
#include "prores/ProResTransform.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "prores/ProResFullSizeRows.h"
#include "prores/ProResProcessor.h"
#include "prores/ProResTransformAvx2.h"

namespace {

// Index into the four scales of RowMatrices; a row's scale carries a factor that the column pass
// leaves out.
enum RowScale { kSA, kSB, kSC, kSD };

// Clamps as the SSE2 saturating adds do, which keeps the scalar passes equal to the vector ones.
inline int16_t saturate16(int32_t x) { return int16_t(x < -32768 ? -32768 : (x > 32767 ? 32767 : x)); }
// High half of a 16 x 16 bit product, rounded down as _mm_mulhi_epi16 does: x = -1 with c = 13036
// gives -1, not 0.
inline int32_t mulhi(int32_t x, int32_t c) { return (x * c) >> 16; }

// Row matrices M_S[n][k] for 8-, 4- and 2-point row transforms and the four scales.
struct RowMatrices {
  int32_t m8[4][8][8];
  int32_t m4[4][4][4];
  int32_t m2[4][2][2];

  RowMatrices() {
    const double pi = std::numbers::pi;
    const double scales[4] = {1.0, std::cos(pi / 16) / std::cos(pi / 4), std::cos(2 * pi / 16) / std::cos(pi / 4),
                              std::cos(3 * pi / 16) / std::cos(pi / 4)};
    auto entry = [&](int points, int s, int n, int k) {
      const double ck = k == 0 ? 1.0 / std::numbers::sqrt2 : 1.0;
      // Fixed point with 14 fraction bits: k = 0 at scale kSA gives exactly 16384, that is 1.0.
      // The largest entry, k = 1 at scale kSB, is 31521, so the 16-bit copy in RowMatrices16 loses
      // nothing.
      return int32_t(std::lround(16384.0 * std::numbers::sqrt2 * ck *
                                 std::cos((2 * n + 1) * k * pi / (2 * points)) * scales[s]));
    };
    for (int s = 0; s < 4; ++s) {
      for (int n = 0; n < 8; ++n)
        for (int k = 0; k < 8; ++k) m8[s][n][k] = entry(8, s, n, k);
      for (int n = 0; n < 4; ++n)
        for (int k = 0; k < 4; ++k) m4[s][n][k] = entry(4, s, n, k);
      for (int n = 0; n < 2; ++n)
        for (int k = 0; k < 2; ++k) m2[s][n][k] = entry(2, s, n, k);
    }
  }

  const int32_t* row(int points, int scale, int n) const {
    if (points == 8) return m8[scale][n];
    if (points == 4) return m4[scale][n];
    return m2[scale][n];
  }
};

// Built on first use, so it is ready even when called while static objects are still being
// initialised.
const RowMatrices& rowMatrices() {
  static const RowMatrices matrices;
  return matrices;
}

// Keeps only the low 16 bits of the product before halving, as the vector code does: 300 * 128 =
// 38400 wraps to -27136 and gives -13568.
inline int16_t dequantise(int16_t coefficient, int16_t weight) {
  return int16_t(int16_t(uint16_t(int32_t(coefficient) * weight)) >> 1);
}

// How one coefficient row is treated in the row pass: its matrix scale and what is added before
// the shift by 14.
struct RowPlan {
  RowScale scale;
  int32_t rounder;
};

// Rows 1 and 7, 2 and 6, and 3 and 5 share a scale because the column pass combines them in pairs
// with a single factor. A rounder of 8192 is half of 1 << 14, plain rounding to nearest.
constexpr RowPlan kRows8[8] = {{kSA, 8192}, {kSB, 23212}, {kSC, 18081}, {kSD, 13635},
                               {kSA, 8192}, {kSD, 3637},  {kSC, 4096},  {kSB, 2988}};
// Row 0 has no rounder here or in kRows2: columnPass4 and columnPass2 add the final rounding to
// that row themselves.
constexpr RowPlan kRows4[4] = {{kSA, 0}, {kSC, 18081}, {kSA, 8192}, {kSC, 4096}};
constexpr RowPlan kRows2[2] = {{kSA, 0}, {kSA, 8192}};

// Dequantises and row-transforms a block of (columns x rows) coefficients.
template <int Columns, int Rows>
void rowPass(const int16_t* coefficients, const int16_t* weights, const RowPlan* plan, int16_t* out) {
  const RowMatrices& matrices = rowMatrices();
  for (int j = 0; j < Rows; ++j) {
    int16_t d[Columns];
    // Coefficients are packed Columns wide, but the weights keep their 8-wide layout: row 2 of a
    // 4-wide block reads coefficients 8 to 11 with weights 16 to 19.
    for (int k = 0; k < Columns; ++k) d[k] = dequantise(coefficients[j * Columns + k], weights[j * 8 + k]);
    for (int n = 0; n < Columns; ++n) {
      const int32_t* m = matrices.row(Columns, plan[j].scale, n);
      // Unsigned, because eight products of up to 16384 * 31521 can pass the 32-bit signed range;
      // the sum then wraps just as the vector adds do.
      uint32_t sum = 0;
      for (int k = 0; k < Columns; ++k) sum += uint32_t(int32_t(d[k]) * m[k]);
      out[j * Columns + n] = saturate16((int32_t(sum + uint32_t(plan[j].rounder))) >> 14);
    }
  }
}

// Eight-point column pass. Row values carry 14 - precision extra bits, which the last shift
// removes: at precision 10 a lone dequantised DC of 1024 comes out as 64 everywhere. precision
// must be at most 13, or the rounding shift would be negative.
template <int Columns>
void columnPass8(const int16_t* r, int16_t* out, int32_t precision) {
  const int32_t shift = 14 - precision;
  const int32_t rounding = 1 << (13 - precision);
  for (int c = 0; c < Columns; ++c) {
    auto at = [&](int row) -> int32_t { return r[row * Columns + c]; };
    // Rows 1, 3, 5 and 7 make b0 to b3, and rows 0, 2, 4 and 6 make a0 to a3. Output row n is then
    // a + b and row 7 - n is a - b. Each intermediate is saturated at the same step as in the
    // vector code, so regrouping the additions can change results.
    const int32_t tp17 = saturate16(at(1) + mulhi(at(7), 13036));
    const int32_t tm17 = saturate16(mulhi(at(1), 13036) - at(7));
    const int32_t tp26 = saturate16(at(2) + mulhi(at(6), 27146));
    const int32_t tm26 = saturate16(mulhi(at(2), 27146) - at(6));
    // Multiplies by 43790 / 65536, about 0.668. As 43790 does not fit a signed 16-bit lane, the
    // code multiplies by 43790 - 65536 = -21746 and adds the value back.
    const int32_t tp35 = saturate16(saturate16(mulhi(at(5), -21746) + at(5)) + at(3));
    const int32_t tm35 = saturate16(at(5) - saturate16(mulhi(at(3), -21746) + at(3)));
    const int32_t b0 = saturate16(tp17 + tp35);
    const int32_t b3 = saturate16(tm17 + tm35);
    const int32_t u = saturate16(saturate16(tp17 - tp35) + saturate16(tm17 - tm35));
    const int32_t w = saturate16(saturate16(tp17 - tp35) - saturate16(tm17 - tm35));
    // The same device for 46341 / 65536, about 0.707.
    const int32_t b1 = saturate16(mulhi(u, -19195) + u);
    const int32_t b2 = saturate16(mulhi(w, -19195) + w);
    const int32_t tp04 = saturate16(at(4) + at(0));
    const int32_t tm04 = saturate16(at(0) - at(4));
    const int32_t a0 = saturate16(tp04 + tp26);
    const int32_t a3 = saturate16(tp04 - tp26);
    const int32_t a1 = saturate16(tm04 + tm26);
    const int32_t a2 = saturate16(tm04 - tm26);
    const int32_t values[8] = {saturate16(a0 + b0), saturate16(a1 + b1), saturate16(a2 + b2), saturate16(a3 + b3),
                               saturate16(a3 - b3), saturate16(a2 - b2), saturate16(a1 - b1), saturate16(a0 - b0)};
    for (int row = 0; row < 8; ++row) {
      // Exact halves go up where row + column is even and down where it is odd, so they do not all
      // push the same way. With shift 4, a value of 24 (1.5) gives (24 + 8) >> 4 = 2 or (24 + 7)
      // >> 4 = 1.
      const int32_t roundingHere = ((row + c) & 1) ? rounding - 1 : rounding;
      out[row * Columns + c] = int16_t(saturate16(values[row] + roundingHere) >> shift);
    }
  }
}

template <int Columns>
void columnPass4(const int16_t* r, int16_t* out, int32_t precision) {
  const int32_t shift = 14 - precision;
  const int32_t rounding = 1 << (13 - precision);
  for (int c = 0; c < Columns; ++c) {
    auto at = [&](int row) -> int32_t { return r[row * Columns + c]; };
    // Row 0 enters all four outputs with a plus sign, so rounding added here once serves them all;
    // there is no alternating pattern as in columnPass8.
    const int32_t x = saturate16(at(0) + rounding);
    const int32_t tp02 = saturate16(at(2) + x);
    const int32_t tm02 = saturate16(x - at(2));
    const int32_t tp13 = saturate16(mulhi(at(3), 27146) + at(1));
    const int32_t tm13 = saturate16(mulhi(at(1), 27146) - at(3));
    out[0 * Columns + c] = int16_t(saturate16(tp13 + tp02) >> shift);
    out[1 * Columns + c] = int16_t(saturate16(tm13 + tm02) >> shift);
    out[2 * Columns + c] = int16_t(saturate16(tm02 - tm13) >> shift);
    out[3 * Columns + c] = int16_t(saturate16(tp02 - tp13) >> shift);
  }
}

template <int Columns>
void columnPass2(const int16_t* r, int16_t* out, int32_t precision) {
  const int32_t shift = 14 - precision;
  const int32_t rounding = 1 << (13 - precision);
  for (int c = 0; c < Columns; ++c) {
    // As in columnPass4, rounding joins row 0 and so reaches both outputs.
    const int32_t x = saturate16(r[c] + rounding);
    out[c] = int16_t(saturate16(r[Columns + c] + x) >> shift);
    out[Columns + c] = int16_t(saturate16(x - r[Columns + c]) >> shift);
  }
}

// Like the other sizes, writes its samples packed, one block row straight after another, not at a
// picture's row pitch.
void idct8x8(const int16_t* coefficients, int16_t* samples, int32_t precision, const int16_t* weights) {
  alignas(16) int16_t rows[64];
  rowPass<8, 8>(coefficients, weights, kRows8, rows);
  columnPass8<8>(rows, samples, precision);
}

// The same arithmetic as idct8x8, eight lanes at a time: the row sums by
// 16-bit multiply-add into 32-bit lanes, the column pass on all eight columns.
struct RowMatrices16 {
  alignas(16) int16_t m[4][8][8];
  RowMatrices16() {
    const RowMatrices& wide = rowMatrices();
    for (int s = 0; s < 4; ++s)
      for (int n = 0; n < 8; ++n)
        for (int k = 0; k < 8; ++k) m[s][n][k] = int16_t(wide.m8[s][n][k]);
  }
};

const RowMatrices16& rowMatrices16() {
  static const RowMatrices16 matrices;
  return matrices;
}

// Adds up the four lanes of each argument and returns the totals in the order a, b, c, d.
inline __m128i sumOfFour(__m128i a, __m128i b, __m128i c, __m128i d) {
  const __m128i ab = _mm_add_epi32(_mm_unpacklo_epi32(a, b), _mm_unpackhi_epi32(a, b));
  const __m128i cd = _mm_add_epi32(_mm_unpacklo_epi32(c, d), _mm_unpackhi_epi32(c, d));
  return _mm_add_epi32(_mm_unpacklo_epi64(ab, cd), _mm_unpackhi_epi64(ab, cd));
}

// Each matrix row yields one output sample: the multiply-add leaves four pair sums, which
// sumOfFour joins. The pack at the end saturates as saturate16 does in rowPass.
inline __m128i rowSse2(__m128i d, const int16_t (*m)[8], int32_t rounder) {
  const __m128i* rows = reinterpret_cast<const __m128i*>(m);
  const __m128i round = _mm_set1_epi32(rounder);
  __m128i low = sumOfFour(_mm_madd_epi16(d, _mm_load_si128(rows + 0)), _mm_madd_epi16(d, _mm_load_si128(rows + 1)),
                          _mm_madd_epi16(d, _mm_load_si128(rows + 2)), _mm_madd_epi16(d, _mm_load_si128(rows + 3)));
  __m128i high = sumOfFour(_mm_madd_epi16(d, _mm_load_si128(rows + 4)), _mm_madd_epi16(d, _mm_load_si128(rows + 5)),
                           _mm_madd_epi16(d, _mm_load_si128(rows + 6)), _mm_madd_epi16(d, _mm_load_si128(rows + 7)));
  low = _mm_srai_epi32(_mm_add_epi32(low, round), 14);
  high = _mm_srai_epi32(_mm_add_epi32(high, round), 14);
  return _mm_packs_epi32(low, high);
}

void idct8x8Sse2(const int16_t* coefficients, int16_t* samples, int32_t precision, const int16_t* weights) {
  const RowMatrices16& matrices = rowMatrices16();
  __m128i r[8];
  const __m128i zero = _mm_setzero_si128();
  for (int j = 0; j < 8; ++j) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coefficients + 8 * j));
    // Skips the multiplications with the same result: rows 1 and 2 become 1 (23212 >> 14 and 18081
    // >> 14), the other rows 0. They must not simply be set to zero.
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(c, zero)) == 0xFFFF) {
      // A row without coefficients sums to its rounder alone, in every output.
      r[j] = _mm_set1_epi16(int16_t(kRows8[j].rounder >> 14));
      continue;
    }
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 8 * j));
    // The low product half and an arithmetic shift, equal to dequantise lane by lane.
    const __m128i d = _mm_srai_epi16(_mm_mullo_epi16(c, w), 1);
    r[j] = rowSse2(d, matrices.m[kRows8[j].scale], kRows8[j].rounder);
  }
  // Same constants and same order of saturating steps as columnPass8, with one register per row.
  const __m128i t1 = _mm_set1_epi16(13036);
  const __m128i t2 = _mm_set1_epi16(27146);
  const __m128i t3 = _mm_set1_epi16(-21746);
  const __m128i c4 = _mm_set1_epi16(-19195);
  const __m128i tp17 = _mm_adds_epi16(r[1], _mm_mulhi_epi16(r[7], t1));
  const __m128i tm17 = _mm_subs_epi16(_mm_mulhi_epi16(r[1], t1), r[7]);
  const __m128i tp26 = _mm_adds_epi16(r[2], _mm_mulhi_epi16(r[6], t2));
  const __m128i tm26 = _mm_subs_epi16(_mm_mulhi_epi16(r[2], t2), r[6]);
  const __m128i tp35 = _mm_adds_epi16(_mm_adds_epi16(_mm_mulhi_epi16(r[5], t3), r[5]), r[3]);
  const __m128i tm35 = _mm_subs_epi16(r[5], _mm_adds_epi16(_mm_mulhi_epi16(r[3], t3), r[3]));
  const __m128i b0 = _mm_adds_epi16(tp17, tp35);
  const __m128i b3 = _mm_adds_epi16(tm17, tm35);
  const __m128i p = _mm_subs_epi16(tp17, tp35);
  const __m128i q = _mm_subs_epi16(tm17, tm35);
  const __m128i u = _mm_adds_epi16(p, q);
  const __m128i w = _mm_subs_epi16(p, q);
  const __m128i b1 = _mm_adds_epi16(_mm_mulhi_epi16(u, c4), u);
  const __m128i b2 = _mm_adds_epi16(_mm_mulhi_epi16(w, c4), w);
  const __m128i tp04 = _mm_adds_epi16(r[4], r[0]);
  const __m128i tm04 = _mm_subs_epi16(r[0], r[4]);
  const __m128i a0 = _mm_adds_epi16(tp04, tp26);
  const __m128i a3 = _mm_subs_epi16(tp04, tp26);
  const __m128i a1 = _mm_adds_epi16(tm04, tm26);
  const __m128i a2 = _mm_subs_epi16(tm04, tm26);
  const __m128i values[8] = {_mm_adds_epi16(a0, b0), _mm_adds_epi16(a1, b1), _mm_adds_epi16(a2, b2),
                             _mm_adds_epi16(a3, b3), _mm_subs_epi16(a3, b3), _mm_subs_epi16(a2, b2),
                             _mm_subs_epi16(a1, b1), _mm_subs_epi16(a0, b0)};
  // At precision 10 these are 8 and 7, with a shift of 4.
  const int16_t r0 = int16_t(1 << (13 - precision));
  const int16_t r1 = int16_t(r0 - 1);
  // Where row + column is odd the rounding is one less.
  const __m128i evenRow = _mm_setr_epi16(r0, r1, r0, r1, r0, r1, r0, r1);
  const __m128i oddRow = _mm_setr_epi16(r1, r0, r1, r0, r1, r0, r1, r0);
  const __m128i shift = _mm_cvtsi32_si128(14 - precision);
  for (int row = 0; row < 8; ++row) {
    const __m128i rounded = _mm_adds_epi16(values[row], (row & 1) ? oddRow : evenRow);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(samples + 8 * row), _mm_sra_epi16(rounded, shift));
  }
}

void idct8x4(const int16_t* coefficients, int16_t* samples, int32_t precision, const int16_t* weights) {
  alignas(16) int16_t rows[32];
  rowPass<8, 4>(coefficients, weights, kRows4, rows);
  columnPass4<8>(rows, samples, precision);
}

// The plan follows the number of rows, not columns, since scales and rounders prepare for the
// column pass: eight rows need kRows8 even when only four wide.
void idct4x8(const int16_t* coefficients, int16_t* samples, int32_t precision, const int16_t* weights) {
  alignas(16) int16_t rows[32];
  rowPass<4, 8>(coefficients, weights, kRows8, rows);
  columnPass8<4>(rows, samples, precision);
}

void idct4x4(const int16_t* coefficients, int16_t* samples, int32_t precision, const int16_t* weights) {
  alignas(16) int16_t rows[16];
  rowPass<4, 4>(coefficients, weights, kRows4, rows);
  columnPass4<4>(rows, samples, precision);
}

void idct4x2(const int16_t* coefficients, int16_t* samples, int32_t precision, const int16_t* weights) {
  alignas(16) int16_t rows[8];
  rowPass<4, 2>(coefficients, weights, kRows2, rows);
  columnPass2<4>(rows, samples, precision);
}

void idct2x4(const int16_t* coefficients, int16_t* samples, int32_t precision, const int16_t* weights) {
  alignas(16) int16_t rows[8];
  rowPass<2, 4>(coefficients, weights, kRows4, rows);
  columnPass4<2>(rows, samples, precision);
}

void idct2x2(const int16_t* coefficients, int16_t* samples, int32_t precision, const int16_t* weights) {
  // The second row's weights start at index 8, as the weight table stays 8 wide.
  const int32_t d[2][2] = {{dequantise(coefficients[0], weights[0]), dequantise(coefficients[1], weights[1])},
                           {dequantise(coefficients[2], weights[8]), dequantise(coefficients[3], weights[9])}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      // Starts with half of the final divisor. For a lone d[0][0] of 1024 at precision 10 the sum
      // is 1024 * 4096 + 32768, and shifting by 16 gives 64, the same level as the larger sizes.
      uint32_t sum = uint32_t(1) << (25 - precision);
      for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
          // i is the vertical and j the horizontal frequency; a term changes sign in the second
          // half of its own direction, and two changes cancel.
          const int32_t sign = ((j * x + i * y) & 1) ? -1 : 1;
          sum += uint32_t(d[i][j] * sign * 4096);
        }
      samples[y * 2 + x] = saturate16(int32_t(sum) >> (26 - precision));
    }
}

// Cosine terms of the double-precision routines, set up once.
struct TwoPointTerms {
  double even;  // (4c)(8c)
  double odd;   // 8c * (cos(pi/16) + cos(3pi/16) + cos(5pi/16) + cos(7pi/16))
  TwoPointTerms() {
    const double pi = std::numbers::pi;
    const double c = std::cos(pi / 4);
    const double sum = std::cos(pi / 16) + std::cos(3 * pi / 16) + std::cos(5 * pi / 16) + std::cos(7 * pi / 16);
    even = (4 * c) * (8 * c);
    odd = 8 * c * sum;
  }
};

const TwoPointTerms& twoPointTerms() {
  static const TwoPointTerms terms;
  return terms;
}

// Keeps the whole product, unlike dequantise: 300 * 128 gives 19200 here.
inline int32_t dequantiseWide(int16_t coefficient, int16_t weight) { return (int32_t(coefficient) * weight) >> 1; }

// Nearest integer, ties to even, whatever the thread's rounding mode.
inline double roundEven(double value) {
  double rounded = std::floor(value + 0.5);
  // floor(value + 0.5) sends ties upwards, so an odd result of a tie is taken back by one: 2.5
  // becomes 3, then 2, while 3.5 stays at 4.
  if (rounded - value == 0.5 && std::fmod(rounded, 2.0) != 0) rounded -= 1;
  return rounded;
}

// Wraps instead of saturating: 40000 becomes -25536.
inline int16_t lowBits(double value) { return int16_t(uint16_t(int64_t(roundEven(value)))); }

void idct1x1(const int16_t* coefficients, int16_t* samples, int32_t precision, const int16_t* weights) {
  samples[0] = lowBits(std::ldexp(double(dequantiseWide(coefficients[0], weights[0])), precision - 14));
}

void twoPoint(int32_t d0, int32_t d1, int16_t* samples, int32_t precision) {
  const TwoPointTerms& terms = twoPointTerms();
  const double e = terms.even * d0;
  const double o = terms.odd * d1;
  // The missing four bits against the usual precision - 14 come from terms.even being 16: d0 =
  // 1024 at precision 10 gives 16 * 1024 / 256 = 64.
  const double scale = std::ldexp(1.0, precision - 18);
  samples[0] = lowBits(scale * (e + o));
  samples[1] = lowBits(scale * (e - o));
}

void idct2x1(const int16_t* coefficients, int16_t* samples, int32_t precision, const int16_t* weights) {
  twoPoint(dequantiseWide(coefficients[0], weights[0]), dequantiseWide(coefficients[1], weights[1]), samples,
           precision);
}

void idct1x2(const int16_t* coefficients, int16_t* samples, int32_t precision, const int16_t* weights) {
  // The coefficients are packed one wide, so the second is at index 1, while its weight is the
  // first of the table's second row.
  twoPoint(dequantiseWide(coefficients[0], weights[0]), dequantiseWide(coefficients[1], weights[8]), samples,
           precision);
}

void idct8x8PairSse2(int16_t* coefficients, int16_t* samples, int32_t precision, const int16_t* weights) {
  idct8x8Sse2(coefficients, samples, precision, weights);
  idct8x8Sse2(coefficients + 64, samples + 64, precision, weights);
  // Clearing has to wait until both blocks are transformed. The one-block routines leave their
  // coefficients untouched.
  std::fill(coefficients, coefficients + 128, int16_t(0));
}

void idct8x8Pair(int16_t* coefficients, int16_t* samples, int32_t precision, const int16_t* weights) {
  idct8x8(coefficients, samples, precision, weights);
  idct8x8(coefficients + 64, samples + 64, precision, weights);
  std::fill(coefficients, coefficients + 128, int16_t(0));
}

}  // namespace

ProResInverseTransform proResPortableInverseTransform8x8() { return idct8x8; }

ProResPairTransform proResSelectPairTransform() {
  if (proResHasAvx2()) return proResIdct8x8PairAvx2;
  return proResHasSse2() ? idct8x8PairSse2 : idct8x8Pair;
}

// Resolves each row's scale in advance, so that matrix[j] is row j's own matrix. It is filled
// during static initialisation, so initialisers in other source files must not rely on it.
const ProResFullSizeRows kProResFullSizeRows = [] {
  ProResFullSizeRows built{};
  const RowMatrices16& matrices = rowMatrices16();
  for (int j = 0; j < 8; ++j) {
    std::copy(&matrices.m[kRows8[j].scale][0][0], &matrices.m[kRows8[j].scale][0][0] + 64, &built.matrix[j][0][0]);
    built.rounder[j] = kRows8[j].rounder;
  }
  return built;
}();

ProResInverseTransform proResSelectInverseTransform(int32_t hshift, int32_t vshift) {
  // The block is 8 >> hshift wide and 8 >> vshift high: (1, 2) gives 4 x 2. vshift must stay
  // within 0 to 3, since (0, 4) would form the same key as (1, 0).
  switch (hshift * 4 + vshift) {
    case 0 * 4 + 0: return proResHasSse2() ? idct8x8Sse2 : idct8x8;
    case 0 * 4 + 1: return idct8x4;
    case 1 * 4 + 0: return idct4x8;
    case 1 * 4 + 1: return idct4x4;
    case 1 * 4 + 2: return idct4x2;
    case 2 * 4 + 1: return idct2x4;
    case 2 * 4 + 2: return idct2x2;
    case 2 * 4 + 3: return idct2x1;
    case 3 * 4 + 2: return idct1x2;
    case 3 * 4 + 3: return idct1x1;
    default: return nullptr;
  }
}

void proResForwardDct(const int16_t* samples, int16_t* coefficients) {
  bool flat = true;
  for (int i = 1; i < 64 && flat; ++i) flat = samples[i] == samples[0];
  if (flat) {
    for (int i = 0; i < 64; ++i) coefficients[i] = 0;
    // The sample must lie within -8192 to 8191 for 4 * s to fit 16 bits.
    coefficients[0] = int16_t(4 * samples[0]);
    return;
  }
  static const auto basis = [] {
    struct Basis {
      double c[8][8];
    } b{};
    for (int k = 0; k < 8; ++k)
      for (int n = 0; n < 8; ++n)
        b.c[k][n] = (k == 0 ? std::sqrt(0.125) : 0.5) * std::cos((2 * n + 1) * k * std::numbers::pi / 16);
    return b;
  }();
  // Kept in double between the two passes, so rounding happens once, at the final lround.
  double rows[8][8];
  for (int y = 0; y < 8; ++y)
    for (int k = 0; k < 8; ++k) {
      double sum = 0;
      for (int x = 0; x < 8; ++x) sum += basis.c[k][x] * samples[y * 8 + x];
      rows[y][k] = sum;
    }
  for (int v = 0; v < 8; ++v)
    for (int u = 0; u < 8; ++u) {
      double sum = 0;
      for (int y = 0; y < 8; ++y) sum += basis.c[v][y] * rows[y][u];
      coefficients[v * 8 + u] = saturate16(int32_t(std::lround(sum / 2)));
    }
}

void proResQuantise(const int16_t* coefficients, const int16_t* reciprocals, int16_t* out) {
  for (int i = 0; i < 64; ++i) {
    const int16_t a = coefficients[i];
    // Works on the negated magnitude, because -32768 has no positive counterpart in 16 bits.
    const int16_t m = a < 0 ? a : int16_t(-a);
    const int16_t scaled = int16_t(uint16_t(4 * int32_t(m)));
    // Together with the halving below this is magnitude * reciprocal / 16384, kept negative. For
    // 100 and 4096: -400 * 8192 >> 16 = -50, then -49 >> 1 = -25, so the code is 50, or 51 for
    // -100.
    int32_t t = mulhi(scaled, saturate16(2 * int32_t(reciprocals[i])));
    t = (t + 1) >> 1;
    // Zero is tested apart so that a small negative value gives code 0 and not 1.
    out[i] = t == 0 ? int16_t(0) : int16_t(uint16_t((a < 0 ? 1 : 0) - 2 * t));
  }
}
