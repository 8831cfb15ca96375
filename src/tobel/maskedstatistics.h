#pragma once

#include <cstdint>

namespace Tobel {

template <class T>
class matrix;
template <class T>
class vec;

// Statistics of the AOI elements a good-pixel mask selects: masktype 0
// selects the elements whose mask value is non-zero, 1 those whose mask value
// is zero; other mask types and a mask whose AOI differs in size from the
// image's throw ErrorValue. No selected element: a warning and 0.0. The
// variance is the sample variance (divisor n - 1) about the mean.
//
// (image, mask) pairs: (unsigned short, unsigned char), (unsigned short,
// short), (int, unsigned char), (unsigned int, unsigned char), (double,
// unsigned char).
template <class T, class S>
double mat_maskedAverage_d(const matrix<T>& image, const matrix<S>& goodmask, int32_t masktype);
template <class T, class S>
double mat_maskedVariance_d(const matrix<T>& image, const matrix<S>& goodmask, int32_t masktype);
template <class T, class S>
double mat_maskedStdDev_d(const matrix<T>& image, const matrix<S>& goodmask, int32_t masktype);

// Mean of lut[value] over the elements with a non-zero mask value; NaN when
// none is selected. Values beyond the table are counted and then reported
// as one ErrorValue.
double mat_maskedAverageWithLUT_d(const matrix<unsigned short>& image, const vec<unsigned short>& lut,
                                  const matrix<unsigned char>& goodmask);

}  // namespace Tobel
