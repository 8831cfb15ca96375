#pragma once

#include <cstdint>

namespace Tobel {
template <class T>
class matrix;
}

// The reference 4:3 and 8:3 reductions of library id 0: plain scalar code on
// matrices, no padding or alignment demands. Filters are 3 rows (phases) of N
// taps; 16 and 24 taps (4:3) or 24 taps (8:3) run in 13-bit fixed point with
// truncated taps, other lengths in floating point with truncated results.
// Only the samples of whole groups of three outputs are written. 1 on
// success; 0 (logged at error level) with nothing written on failure.
int LibPureC_downsample0403(const Tobel::matrix<unsigned short>& out, const Tobel::matrix<unsigned short>& in,
                            const Tobel::matrix<double>& hFilter, const Tobel::matrix<double>& vFilter);
// phaseStarts: where each phase's window starts inside a group of 8 samples.
int LibPureC_downsample0803(const Tobel::matrix<unsigned short>& out, const Tobel::matrix<unsigned short>& in,
                            const Tobel::matrix<double>& hFilter, const Tobel::matrix<double>& vFilter,
                            const int32_t* phaseStarts);
