/*
 * Evaluates a sampled curve between its samples by adding up one sinc per sample.
 */
#include "tobel/sincInterpolate.h"

#include <cmath>

#include "tobel/vec.h"

namespace Tobel {

double sincInterpolate(double x, const double* samples, int32_t n) {
  constexpr double pi = 3.141592653589793;
  double sum = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    const double d = x - i;
    // At a sample the quotient would be 0/0; its limit is 1.
    if (std::fabs(d) < 1e-10)
      sum += samples[i];
    else
      sum += std::sin(pi * d) * samples[i] / (pi * d);
  }
  return sum;
}

double sincInterpolate(double x, const vec<double>& samples) {
  return sincInterpolate(x, samples.m_data, samples.m_length);
}

}  // namespace Tobel
