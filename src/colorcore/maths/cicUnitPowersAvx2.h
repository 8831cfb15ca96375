#pragma once

namespace CameraImageCore {

constexpr int kPowAvx2Block = 256;

// pow(x[i], e) into out[i] (not overlapping x); built for AVX2 and FMA, so
// only called where the CPU has both.
void powAvx2(const double* x, double e, double* out, int count);

}  // namespace CameraImageCore
