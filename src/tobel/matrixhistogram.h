#pragma once

#include <cstdint>
#include <utility>

namespace Tobel {

template <class T>
class matrix;
template <class T>
class vec;

// A value range of mathist2D: low bound, then high bound.
using HistRange = std::pair<float, float>;

// Joint histogram of two AOIs of equal size: histogram line = bin of the
// first image's value, column = bin of the second's, each range spread over
// the histogram's lines or columns. Elements whose mask value is 0 are left
// out; elements outside a range are counted and the count logged. Failures
// throw "mathist2D: <cause>" before the histogram is touched.
//
// (counter, image) pairs: unmasked (unsigned int, unsigned short); masked
// (int, unsigned short), (int, double), (unsigned int, unsigned short),
// (unsigned int, float), (unsigned int, double).
template <class H, class T>
bool mathist2D(matrix<H>& hist, const matrix<T>& image1, HistRange range1, const matrix<T>& image2, HistRange range2);
template <class H, class T>
bool mathist2D(matrix<H>& hist, const matrix<T>& image1, HistRange range1, const matrix<T>& image2, HistRange range2,
               const matrix<unsigned char>& goodmask);

// One-dimensional histogram of an AOI: the bin of a value v is v, or v / width
// for a width above 1; values at or beyond the last bin count in it, values
// of 0 or less in bin 0. An empty histogram vector throws ErrorValue.
//
// (image, counter) pairs: (unsigned short, unsigned short), (unsigned short,
// int), (unsigned short, unsigned int), (int, int); the width forms and the
// sum and mean forms for (unsigned short, int) and (int, int).
template <class T, class H>
void mathist(const matrix<T>& image, vec<H>& hist);
template <class T, class H>
void mathist(const matrix<T>& image, vec<H>& hist, int32_t width);
// The histogram and the sum of the element values (or their mean).
template <class T, class H>
void mathistSum(const matrix<T>& image, vec<H>& hist, double& sum);
template <class T, class H>
void mathistSum(const matrix<T>& image, vec<H>& hist, int32_t width, double& sum);
template <class T, class H>
void mathistAverage(const matrix<T>& image, vec<H>& hist, double& average);
template <class T, class H>
void mathistAverage(const matrix<T>& image, vec<H>& hist, int32_t width, double& average);

// The bin at which Q percent of the histogram's counts are reached, counting
// from the top (H) or from the bottom (L); int and unsigned int counters.
template <class H>
int32_t mathistHquantil(const vec<H>& hist, double Q);
template <class H>
int32_t mathistLquantil(const vec<H>& hist, double Q);

}  // namespace Tobel
