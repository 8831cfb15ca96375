#pragma once

#include <cstdint>

namespace Tobel {

template <class T>
class matrix;

// Four exposures m00, m01, m10, m11 of one AOI size woven into an AOI of
// twice the width and height, clockwise within every 2 x 2 cell from the top
// left: large (2r, 2c) = m00, (2r, 2c + 1) = m01, (2r + 1, 2c + 1) = m10,
// (2r + 1, 2c) = m11. Sizes that do not fit are logged as an error and
// answered with false, before anything is written.
bool microscan_weave4(matrix<unsigned short>& large, const matrix<unsigned short>& m00,
                      const matrix<unsigned short>& m01, const matrix<unsigned short>& m10,
                      const matrix<unsigned short>& m11);
// The same after scaling each exposure by the smallest of the four means over
// its own mean (values truncated). An exposure whose mean is 0 (or an empty
// AOI) is refused with a logged error and false.
bool microscan_weave4_balanced(matrix<unsigned short>& large, const matrix<unsigned short>& m00,
                               const matrix<unsigned short>& m01, const matrix<unsigned short>& m10,
                               const matrix<unsigned short>& m11);
// The large image split back into its four exposures.
bool microscan_deweave4(matrix<unsigned short>& m00, matrix<unsigned short>& m01, matrix<unsigned short>& m10,
                        matrix<unsigned short>& m11, const matrix<unsigned short>& large);

// Every AOI line of src read as groups of n elements; element k of every
// group goes, in group order, to the k-th block of dst's line. Throws
// ErrorValue for unequal sizes, n below 1 or a width that is not a multiple
// of n, before dst changes.
bool resortColumns(matrix<unsigned short>& dst, const matrix<unsigned short>& src, int32_t n);

}  // namespace Tobel
