/*
 * Derives the five float factors from the matrix's red and blue weights, mapping 876 luma steps
 * and 896 chroma steps of 10-bit code to full scale, q input units per step.
 */
#include "prores/ProResRgbConversion.h"

ProResRgbCoefficients proResRgbCoefficients(int32_t matrix, int32_t fullScale, int32_t q) {
  double kr = 0.299;
  double kb = 0.114;
  if (matrix == 1) {
    kr = 0.2126;
    kb = 0.0722;
  } else if (matrix == 9) {
    kr = 0.2627;
    kb = 0.0593;
  }
  const double kg = 1 - kr - kb;
  const double f = fullScale;
  return ProResRgbCoefficients{
      float(f / 876 / q),
      float(f * (2 - 2 * kr) / 896 / q),
      float(-f * 2 * kr * (1 - kr) / kg / 896 / q),
      float(-f * 2 * kb * (1 - kb) / kg / 896 / q),
      float(f * (2 - 2 * kb) / 896 / q),
  };
}
