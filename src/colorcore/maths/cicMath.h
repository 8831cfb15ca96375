#pragma once

#include <climits>
#include <cmath>
#include <cstdint>

#include "base/FloatToInt.h"

namespace CameraImageCore {

// A pair of doubles; the colour spaces keep their CIE xy chromaticities in it.
struct DoublePair {
  double x = 0.0;
  double y = 0.0;
};

void setPair(DoublePair& p, double x, double y);
void copyPair(DoublePair& dst, const DoublePair& src);
// Pairs own nothing; kept so that every pair user has the same three calls.
void releasePair(DoublePair& p);

// Cubic Hermite basis on [x0, x1] at x: the weights of the start value, the end
// value, the start slope and the end slope.
void hermiteBasis(double x, double x0, double x1, double out[4]);

// Red and blue chromaticity of the camera's raw white for white-balance gains
// of red and blue (green 1).
void gainsToChromaticity(double gainRed, double gainBlue, double& r, double& b);

double log2(double x);

// Rounds half away from zero in single precision.
float roundHalfAway(float x);

// True when a and b differ by at most n units of the double epsilon, relative
// to the larger magnitude.
bool nearlyEqual(double a, double b, double n);

// Copies an N x N x N lattice of 16-bit RGB triples.
void copy3DLut16(const uint16_t* src, uint16_t* dst, int n);

// x^e. At the ends of [0, 1], where a look's lattice clips, the result is
// known (1, and +0 for e > 0) and the library call is skipped.
inline double unitPower(double x, double e) {
  if (x == 1.0) return 1.0;
  if (x == 0.0 && e > 0.0) return 0.0;
  return std::pow(x, e);
}

// Clamps to [low, high]; NaN passes through unchanged.
inline double clampValue(double v, double low, double high) {
  if (v < low) return low;
  if (v > high) return high;
  return v;
}

// True when low <= v <= high; false for NaN.
inline bool inRange(double v, double low, double high) { return v >= low && v <= high; }

// Float to integer with the x86 result for what a plain cast leaves undefined
// (NaN and values outside the int range give INT_MIN): the base layer's one
// helper for it.
using Kova::truncateToInt32;

// The colour core's 16-bit value of v: the integer part of
// clamp(v, 0, 1) x fullScale + 0.5. NaN counts as 0; the full scale is held
// to [0, 65535] so the result always fits.
inline uint16_t toUnsigned16(double v, int fullScale) {
  if (fullScale < 0) fullScale = 0;
  if (fullScale > 65535) fullScale = 65535;
  if (!(v > 0.0)) return 0;
  if (v > 1.0) v = 1.0;
  return static_cast<uint16_t>(static_cast<int>(v * fullScale + 0.5));
}

}  // namespace CameraImageCore
