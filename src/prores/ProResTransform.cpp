#include "prores/ProResTransform.h"

#include <cmath>
#include <numbers>

namespace {

enum RowScale { kSA, kSB, kSC, kSD };

inline int16_t sat16(int32_t x) { return int16_t(x < -32768 ? -32768 : (x > 32767 ? 32767 : x)); }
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

const RowMatrices& rowMatrices() {
  static const RowMatrices matrices;
  return matrices;
}

inline int16_t dequantise(int16_t coefficient, int16_t weight) {
  return int16_t(int16_t(uint16_t(int32_t(coefficient) * weight)) >> 1);
}

struct RowPlan {
  RowScale scale;
  int32_t rounder;
};

constexpr RowPlan kRows8[8] = {{kSA, 8192}, {kSB, 23212}, {kSC, 18081}, {kSD, 13635},
                               {kSA, 8192}, {kSD, 3637},  {kSC, 4096},  {kSB, 2988}};
constexpr RowPlan kRows4[4] = {{kSA, 0}, {kSC, 18081}, {kSA, 8192}, {kSC, 4096}};
constexpr RowPlan kRows2[2] = {{kSA, 0}, {kSA, 8192}};

// Dequantises and row-transforms a block of (columns x rows) coefficients.
template <int Columns, int Rows>
void rowPass(const int16_t* coefficients, const int16_t* weights, const RowPlan* plan, int16_t* out) {
  const RowMatrices& matrices = rowMatrices();
  for (int j = 0; j < Rows; ++j) {
    int16_t d[Columns];
    for (int k = 0; k < Columns; ++k) d[k] = dequantise(coefficients[j * Columns + k], weights[j * 8 + k]);
    for (int n = 0; n < Columns; ++n) {
      const int32_t* m = matrices.row(Columns, plan[j].scale, n);
      uint32_t sum = 0;
      for (int k = 0; k < Columns; ++k) sum += uint32_t(int32_t(d[k]) * m[k]);
      out[j * Columns + n] = sat16((int32_t(sum + uint32_t(plan[j].rounder))) >> 14);
    }
  }
}

template <int Columns>
void columnPass8(const int16_t* r, int16_t* out, int32_t precision) {
  const int32_t shift = 14 - precision;
  const int32_t rounding = 1 << (13 - precision);
  for (int c = 0; c < Columns; ++c) {
    auto at = [&](int row) -> int32_t { return r[row * Columns + c]; };
    const int32_t tp17 = sat16(at(1) + mulhi(at(7), 13036));
    const int32_t tm17 = sat16(mulhi(at(1), 13036) - at(7));
    const int32_t tp26 = sat16(at(2) + mulhi(at(6), 27146));
    const int32_t tm26 = sat16(mulhi(at(2), 27146) - at(6));
    const int32_t tp35 = sat16(sat16(mulhi(at(5), -21746) + at(5)) + at(3));
    const int32_t tm35 = sat16(at(5) - sat16(mulhi(at(3), -21746) + at(3)));
    const int32_t b0 = sat16(tp17 + tp35);
    const int32_t b3 = sat16(tm17 + tm35);
    const int32_t u = sat16(sat16(tp17 - tp35) + sat16(tm17 - tm35));
    const int32_t w = sat16(sat16(tp17 - tp35) - sat16(tm17 - tm35));
    const int32_t b1 = sat16(mulhi(u, -19195) + u);
    const int32_t b2 = sat16(mulhi(w, -19195) + w);
    const int32_t tp04 = sat16(at(4) + at(0));
    const int32_t tm04 = sat16(at(0) - at(4));
    const int32_t a0 = sat16(tp04 + tp26);
    const int32_t a3 = sat16(tp04 - tp26);
    const int32_t a1 = sat16(tm04 + tm26);
    const int32_t a2 = sat16(tm04 - tm26);
    const int32_t values[8] = {sat16(a0 + b0), sat16(a1 + b1), sat16(a2 + b2), sat16(a3 + b3),
                               sat16(a3 - b3), sat16(a2 - b2), sat16(a1 - b1), sat16(a0 - b0)};
    for (int row = 0; row < 8; ++row) {
      const int32_t roundingHere = ((row + c) & 1) ? rounding - 1 : rounding;
      out[row * Columns + c] = int16_t(sat16(values[row] + roundingHere) >> shift);
    }
  }
}

template <int Columns>
void columnPass4(const int16_t* r, int16_t* out, int32_t precision) {
  const int32_t shift = 14 - precision;
  const int32_t rounding = 1 << (13 - precision);
  for (int c = 0; c < Columns; ++c) {
    auto at = [&](int row) -> int32_t { return r[row * Columns + c]; };
    const int32_t x = sat16(at(0) + rounding);
    const int32_t tp02 = sat16(at(2) + x);
    const int32_t tm02 = sat16(x - at(2));
    const int32_t tp13 = sat16(mulhi(at(3), 27146) + at(1));
    const int32_t tm13 = sat16(mulhi(at(1), 27146) - at(3));
    out[0 * Columns + c] = int16_t(sat16(tp13 + tp02) >> shift);
    out[1 * Columns + c] = int16_t(sat16(tm13 + tm02) >> shift);
    out[2 * Columns + c] = int16_t(sat16(tm02 - tm13) >> shift);
    out[3 * Columns + c] = int16_t(sat16(tp02 - tp13) >> shift);
  }
}

template <int Columns>
void columnPass2(const int16_t* r, int16_t* out, int32_t precision) {
  const int32_t shift = 14 - precision;
  const int32_t rounding = 1 << (13 - precision);
  for (int c = 0; c < Columns; ++c) {
    const int32_t x = sat16(r[c] + rounding);
    out[c] = int16_t(sat16(r[Columns + c] + x) >> shift);
    out[Columns + c] = int16_t(sat16(x - r[Columns + c]) >> shift);
  }
}

void idct8x8(const int16_t* coefficients, int16_t* samples, int32_t precision, const int16_t* weights) {
  alignas(16) int16_t rows[64];
  rowPass<8, 8>(coefficients, weights, kRows8, rows);
  columnPass8<8>(rows, samples, precision);
}

void idct8x4(const int16_t* coefficients, int16_t* samples, int32_t precision, const int16_t* weights) {
  alignas(16) int16_t rows[32];
  rowPass<8, 4>(coefficients, weights, kRows4, rows);
  columnPass4<8>(rows, samples, precision);
}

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
  const int32_t d[2][2] = {{dequantise(coefficients[0], weights[0]), dequantise(coefficients[1], weights[1])},
                           {dequantise(coefficients[2], weights[8]), dequantise(coefficients[3], weights[9])}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      uint32_t sum = uint32_t(1) << (25 - precision);
      for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
          const int32_t sign = ((j * x + i * y) & 1) ? -1 : 1;
          sum += uint32_t(d[i][j] * sign * 4096);
        }
      samples[y * 2 + x] = sat16(int32_t(sum) >> (26 - precision));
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

inline int32_t dequantiseWide(int16_t coefficient, int16_t weight) { return (int32_t(coefficient) * weight) >> 1; }

inline int16_t lowBits(double value) { return int16_t(uint16_t(int64_t(__builtin_roundeven(value)))); }

void idct1x1(const int16_t* coefficients, int16_t* samples, int32_t precision, const int16_t* weights) {
  samples[0] = lowBits(std::ldexp(double(dequantiseWide(coefficients[0], weights[0])), precision - 14));
}

void twoPoint(int32_t d0, int32_t d1, int16_t* samples, int32_t precision) {
  const TwoPointTerms& terms = twoPointTerms();
  const double e = terms.even * d0;
  const double o = terms.odd * d1;
  const double scale = std::ldexp(1.0, precision - 18);
  samples[0] = lowBits(scale * (e + o));
  samples[1] = lowBits(scale * (e - o));
}

void idct2x1(const int16_t* coefficients, int16_t* samples, int32_t precision, const int16_t* weights) {
  twoPoint(dequantiseWide(coefficients[0], weights[0]), dequantiseWide(coefficients[1], weights[1]), samples,
           precision);
}

void idct1x2(const int16_t* coefficients, int16_t* samples, int32_t precision, const int16_t* weights) {
  twoPoint(dequantiseWide(coefficients[0], weights[0]), dequantiseWide(coefficients[1], weights[8]), samples,
           precision);
}

}  // namespace

ProResInverseTransform proResSelectInverseTransform(int32_t hshift, int32_t vshift) {
  switch (hshift * 4 + vshift) {
    case 0 * 4 + 0: return idct8x8;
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
      coefficients[v * 8 + u] = sat16(int32_t(std::lround(sum / 2)));
    }
}

void proResQuantise(const int16_t* coefficients, const int16_t* reciprocals, int16_t* out) {
  for (int i = 0; i < 64; ++i) {
    const int16_t a = coefficients[i];
    const int16_t m = a < 0 ? a : int16_t(-a);
    const int16_t scaled = int16_t(uint16_t(4 * int32_t(m)));
    int32_t t = mulhi(scaled, sat16(2 * int32_t(reciprocals[i])));
    t = (t + 1) >> 1;
    out[i] = t == 0 ? int16_t(0) : int16_t(uint16_t((a < 0 ? 1 : 0) - 2 * t));
  }
}
