/*
 * Stateless numeric helpers that work on their arguments alone.
 */
#include "colorcore/maths/cicMath.h"

#include <cmath>
#include <cstring>

namespace CameraImageCore {

void setPair(DoublePair& p, double x, double y) {
  p.x = x;
  p.y = y;
}

void copyPair(DoublePair& dst, const DoublePair& src) { dst = src; }

void releasePair(DoublePair&) {}

void hermiteBasis(double x, double x0, double x1, double out[4]) {
  double width = x1 - x0;
  // x1 must differ from x0; t runs from 0 at x0 to 1 at x1.
  double t = (x - x0) / width;
  double u = 1.0 - t;
  out[0] = (1.0 + 2.0 * t) * u * u;
  out[1] = (3.0 - 2.0 * t) * t * t;
  // Slopes are per unit of x, not of t, hence the width.
  out[2] = width * t * u * u;
  out[3] = -width * t * t * u;
}

void gainsToChromaticity(double gainRed, double gainBlue, double& r, double& b) {
  // White is the reciprocal of the gains: 2 and 1 give 0.5, 1, 1, so r = 0.2 and b = 0.4.
  double red = 1.0 / gainRed;
  double blue = 1.0 / gainBlue;
  double sum = red + 1.0 + blue;
  r = red / sum;
  b = blue / sum;
}

double log2(double x) { return std::log(x) / std::log(2.0); }

float roundHalfAway(float x) {
  // -2.5 becomes ceil(-3.0) = -3, where floor(x + 0.5) would give -2.
  return x >= 0.0f ? std::floor(x + 0.5f) : std::ceil(x - 0.5f);
}

bool nearlyEqual(double a, double b, double n) {
  double larger = std::fmax(std::fabs(a), std::fabs(b));
  return std::fabs(a - b) <= larger * 2.220446049250313e-16 * n;
}

void copy3DLut16(const uint16_t* src, uint16_t* dst, int n) {
  if (n <= 0) return;
  size_t count = static_cast<size_t>(n) * n * n * 3;
  std::memmove(dst, src, count * sizeof(uint16_t));
}

}  // namespace CameraImageCore
