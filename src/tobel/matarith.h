#pragma once

#include "tobel/matrix.h"

namespace Tobel {

// Element-wise arithmetic of two matrices' AOIs of equal size, in place on
// the first (one matrix may be both operands). Unequal sizes throw
// "<name>: matrices differ in size: [%ld][%ld] != [%ld][%ld]" (lines, then
// columns of each) before any element changes. Integer destinations wrap;
// floating destinations convert the source to their own precision.
//
// matadd: unsigned short <- unsigned short, int; short <- short, int;
//   int <- unsigned char, short, unsigned short, int;
//   unsigned int <- unsigned char, unsigned short, unsigned int;
//   float <- unsigned short, int, float; double <- unsigned short, int, double.
// matsub: unsigned short <- unsigned short; short <- short;
//   int <- unsigned char, unsigned short, int;
//   float <- short, unsigned short, int, float; double <- short, unsigned short, int, double.
// matmul, matdiv: float <- unsigned short, int, float; double <- unsigned short, int, double.
template <class D, class S>
void matadd(matrix<D>& dst, const matrix<S>& src);
template <class D, class S>
void matsub(matrix<D>& dst, const matrix<S>& src);
template <class D, class S>
void matmul(matrix<D>& dst, const matrix<S>& src);
template <class D, class S>
void matdiv(matrix<D>& dst, const matrix<S>& src);

// Keeps the larger (smaller) element; unsigned char and unsigned short.
template <class T>
void matmax(matrix<T>& dst, const matrix<T>& src);
template <class T>
void matmin(matrix<T>& dst, const matrix<T>& src);

// Elements at or above the threshold become value, the others 0: in place
// (unsigned char, unsigned short) or from a source (unsigned char <- unsigned
// char, unsigned short; unsigned short <- unsigned short).
template <class T>
void matthresholdQE(matrix<T>& m, T threshold, T value);
template <class D, class S>
void matthresholdQE(matrix<D>& dst, const matrix<S>& src, S threshold, D value);

// The largest absolute difference of two AOIs (NaN places are ignored);
// unsigned short, int, float, double.
template <class T>
T MaxAbsDiff(const matrix<T>& a, const matrix<T>& b);

}  // namespace Tobel
