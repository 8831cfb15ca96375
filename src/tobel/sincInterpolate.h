#pragma once

#include <cstdint>

namespace Tobel {

template <class T>
class vec;

// The Whittaker-Shannon sum of the samples s[0..n-1] taken at the integer
// positions, evaluated at x; 0 for no samples.
double sincInterpolate(double x, const vec<double>& samples);
double sincInterpolate(double x, const double* samples, int32_t n);

}  // namespace Tobel
