#pragma once

// The shared Y'CbCr to R'G'B' rule of every RGB writer: five single-precision
// factors per (matrix, full scale, input scale), a fixed operation order,
// rounding to nearest with ties to even, clamping to [0, F].

#include <emmintrin.h>

#include <cstdint>

struct ProResRgbCoefficients {
  float kY;
  float kR;
  float kGr;
  float kGb;
  float kB;
};

// matrix 1: BT.709, 9: BT.2020, anything else BT.601. fullScale F, q input
// units per 10-bit code step.
ProResRgbCoefficients proResRgbCoefficients(int32_t matrix, int32_t fullScale, int32_t q);

// Sets round-to-nearest for its lifetime and restores the caller's whole
// control and status register afterwards.
class ProResRoundingScope {
 public:
  ProResRoundingScope() : saved(_mm_getcsr()) { _mm_setcsr(saved & ~0x6000u); }
  ~ProResRoundingScope() { _mm_setcsr(saved); }
  ProResRoundingScope(const ProResRoundingScope&) = delete;
  ProResRoundingScope& operator=(const ProResRoundingScope&) = delete;

 private:
  unsigned saved;
};

// Rounds with the current rounding mode and clamps to [0, fullScale].
inline int32_t proResRoundClamp(float value, int32_t fullScale) {
  const int32_t rounded = _mm_cvtss_si32(_mm_set_ss(value));
  return rounded < 0 ? 0 : (rounded > fullScale ? fullScale : rounded);
}

struct ProResRgb {
  int32_t r;
  int32_t g;
  int32_t b;
};

// One pixel from decoded 13-bit samples (q = 8), in the order of the 4:4:4 writers.
inline ProResRgb proResConvertSample(const ProResRgbCoefficients& k, int16_t sY, int16_t sCb, int16_t sCr,
                                     int32_t fullScale) {
  const float y = k.kY * float(int16_t(sY + 3584));
  const float cb = float(sCb);
  const float cr = float(sCr);
  const float r = y + k.kR * cr;
  const float b = y + k.kB * cb;
  const float g = (y + k.kGb * cb) + k.kGr * cr;
  return ProResRgb{proResRoundClamp(r, fullScale), proResRoundClamp(g, fullScale), proResRoundClamp(b, fullScale)};
}
