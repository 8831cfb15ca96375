/*
 * Supplies luma weights with matching chroma scales for YCbCr, from fixed sets or the caller's
 * weights, and measures the rounding error that a trip through Y and back leaves.
 */
#include "fileio/YuvCoefficients.h"

#include <algorithm>
#include <cmath>

namespace Kova::Trelo {

void YuvCoefficients::setRec709() {
  kr = 0.2126;
  kg = 0.7152;
  kb = 0.0722;
  // This is 0.5 / (1 - 0.0722): pure blue has B - Y = 0.9278, which the scale brings to a Cb of
  // 0.5.
  cbScale = 0.5389092476826902;
  crScale = 0.63500127000254;
}

void YuvCoefficients::setSmpte240M() {
  kr = 0.2125;
  kg = 0.7154;
  kb = 0.0721;
  cbScale = 0.5388511693070375;
  crScale = 0.6349206349206349;
}

void YuvCoefficients::setFromWeights(double r, double g, double b) {
  kr = r;
  kg = g;
  kb = b;
  cbScale = 0.5 / (1 - kb);
  crScale = 0.5 / (1 - kr);
}

void YuvCoefficients::clear() { kr = kg = kb = 0; }

double YuvCoefficients::maxRoundTripError(int n) const {
  if (n < 1) return 0;
  // With n = 3 the step is 0.5 and 27 colours are tried; n = 1 tests black alone and must not
  // divide by n - 1.
  const double step = n > 1 ? 1.0 / (n - 1) : 0;
  double worst = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k) {
        const double r = i * step, g = j * step, b = k * step;
        const double y = kr * r + kg * g + kb * b;
        const double r2 = y + (r - y) * crScale / crScale;
        const double b2 = y + (b - y) * cbScale / cbScale;
        // Green is solved from the luma equation, so kg must not be 0.
        const double g2 = (y - kr * r2 - kb * b2) / kg;
        worst = std::max({worst, std::fabs(r2 - r), std::fabs(g2 - g), std::fabs(b2 - b)});
      }
  return worst;
}

}  // namespace Kova::Trelo
