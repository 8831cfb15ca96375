#include "colorcore/maths/cicUnitPowersAvx2.h"

#include <immintrin.h>

#include <cmath>

// glibc's libmvec: four double powers in one call.
extern "C" __m256d _ZGVdN4vv_pow(__m256d x, __m256d y);

namespace CameraImageCore {

void powAvx2(const double* x, double e, double* out, int count) {
  const __m256d exponent = _mm256_set1_pd(e);
  int i = 0;
  for (; i + 4 <= count; i += 4) _mm256_storeu_pd(out + i, _ZGVdN4vv_pow(_mm256_loadu_pd(x + i), exponent));
  for (; i < count; ++i) out[i] = std::pow(x[i], e);
}

}  // namespace CameraImageCore
