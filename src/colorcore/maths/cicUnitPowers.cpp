/*
 * Raises a run of values to one exponent, either by scalar calls or block by block through the
 * AVX2 routine, as the CPU allows.
 */
#include "colorcore/maths/cicUnitPowers.h"

#include "colorcore/maths/cicMath.h"
#include "colorcore/maths/cicUnitPowersAvx2.h"

namespace CameraImageCore {

namespace {

bool hasAvx2() {
  // The CPU is asked once; later calls read the stored answer.
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return has;
}

}  // namespace

void unitPowers(const double* x, double e, double* out, int count) {
  if (!hasAvx2()) {
    for (int i = 0; i < count; ++i) out[i] = unitPower(x[i], e);
    return;
  }
  // The two exact cases of unitPower are put back after the vector pass.
  for (int first = 0; first < count; first += kPowAvx2Block) {
    const int n = count - first < kPowAvx2Block ? count - first : kPowAvx2Block;
    double saved[kPowAvx2Block];
    // out may be x, but powAvx2 needs separate arrays, and the loop below still needs the inputs
    // after out is written.
    for (int i = 0; i < n; ++i) saved[i] = x[first + i];
    powAvx2(saved, e, out + first, n);
    for (int i = 0; i < n; ++i) {
      if (saved[i] == 1.0 || (saved[i] == 0.0 && e > 0.0)) out[first + i] = unitPower(saved[i], e);
    }
  }
}

}  // namespace CameraImageCore
