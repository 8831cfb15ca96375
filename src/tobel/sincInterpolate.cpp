#include "tobel/sincInterpolate.h"

#include <cmath>

#include "tobel/vec.h"

namespace Tobel {

double sincInterpolate(double x, const vec<double>& samples) {
  constexpr double pi = 3.141592653589793;
  double sum = 0.0;
  for (int32_t i = 0; i < samples.m_length; ++i) {
    const double d = x - i;
    if (std::fabs(d) < 1e-10)
      sum += samples.m_data[i];
    else
      sum += std::sin(pi * d) * samples.m_data[i] / (pi * d);
  }
  return sum;
}

}  // namespace Tobel
