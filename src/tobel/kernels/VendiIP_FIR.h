#pragma once

#include <cstdint>
#include <vector>

class ErrorValue;

// Filter kernels are double coefficients, tap 0 first; the kernels run them in
// 16-bit fixed point, where the scale (16384 in the library) stands for 1.0.

// Integer coefficients in -32767..32767 whose sum is exactly scale, from a
// kernel normalised to its own sum. DataErr for coefficients beyond +-2, a sum
// outside 0.95..1.05 or an absolute sum above 4; InternErr on overflow.
ErrorValue VendiIP_FIRMap(const double kernel[], int kernelSize, unsigned scale, int out[], unsigned debugLevel);
// The same into 16 bits, for at most 100 taps; out is written only on success.
ErrorValue VendiIP_FIRMap16(const double kernel[], unsigned kernelSize, unsigned scale, int16_t out[],
                            unsigned debugLevel);
// VendiIP_FIRMap16 reduced to 0 (success) or -1.
int FIRMap16(const double kernel[], int kernelSize, unsigned scale, int16_t out[], unsigned debugLevel);

// Designs a mirror-symmetric kernel of kernel.size() taps (even, at least 4)
// whose amplitude response approximates resp at the frequencies freq (cycles
// per sample), starting from a kernel of gain amplitude at frequency 0.
// kernel is replaced only on success.
ErrorValue VendiIP_FIRDesign(std::vector<double>& kernel, const std::vector<double>& freq,
                             const std::vector<double>& resp, double amplitude, unsigned debugLevel);
// The magnitude of the kernel's response at frequency cycles per sample;
// throws ErrorValue for an empty kernel.
double VendiIP_FIRResponse(const std::vector<double>& kernel, double frequency);
// The band-limited value of the sampled sequence at a fractional position.
double VendiIP_FIRInterpolate(double position, const std::vector<double>& samples);
