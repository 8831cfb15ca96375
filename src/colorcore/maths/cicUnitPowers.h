#pragma once

namespace CameraImageCore {

// unitPower(x[i], e) into out[i] for count values (out may be x). Where the
// CPU has AVX2 and FMA the powers come four at a time from glibc's vector
// pow; its values round to the same 16-bit codes as the scalar pow over the
// CDL's exponent range.
void unitPowers(const double* x, double e, double* out, int count);

}  // namespace CameraImageCore
