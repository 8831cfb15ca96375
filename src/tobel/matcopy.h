#pragma once

#include <utility>

#include "tobel/matrix.h"

namespace Tobel {

// Converting copies from the AOI of a source matrix into the AOI of a
// destination matrix (destination first). Integer results keep the low bits
// of the destination; floating values going into integers are truncated
// toward zero (NaN and out-of-range values give 0 in the narrow unsigned
// types); double goes to half through float. Size mismatches throw
// "<name>: matrices differ in size: [lines][columns] != [lines][columns]"
// before any element is touched.

// Equal AOI sizes; nothing is done when both AOIs start at the same address
// with the same padding.
template <class D, class S>
void matcopy(matrix<D>& dst, const matrix<S>& src);

// src placed with its top-left element at (row, column) of dst's AOI and
// clipped to it; a negative offset cuts the source's first rows or columns.
template <class D, class S>
void matcopy(matrix<D>& dst, const matrix<S>& src, int row, int column);

// Between a 3 x 3 AOI and nine doubles in row order.
void matcopy(matrix<double>& dst, const double (&src)[3][3]);
void matcopy(double (&dst)[3][3], const matrix<double>& src);

// Every value clamped into [low, high]: below low gives low, else above high gives high.
template <class S>
void matcopy_limited(matrix<unsigned short>& dst, const matrix<S>& src, unsigned short low, unsigned short high);

// Maps srcRange (low, high) linearly onto dstRange and clamps to it; equal
// ranges make it a plain matcopy.
template <class D, class S>
void matrcopy(matrix<D>& dst, const matrix<S>& src, const std::pair<double, double>& dstRange,
              const std::pair<double, double>& srcRange);

// Rounds half away from zero.
template <class D, class S>
void matround(matrix<D>& dst, const matrix<S>& src);

}  // namespace Tobel
