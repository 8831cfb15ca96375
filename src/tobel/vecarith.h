#pragma once

#include "tobel/vec.h"

namespace Tobel {

// Element-wise operations of two vectors of equal length, in place on the
// first, element by element in index order (one vector may be both
// operands). Unequal lengths throw "<name>: vectors differ in size: %ld !=
// %ld" before any element changes. Integer pairs compute in 32 bits
// (unsigned only for an unsigned int destination) and wrap; floating
// sources are combined in their precision and truncated toward zero. An
// integer element divided by a zero element keeps its value.
//
// Pairs (destination: sources): signed char: signed char, float, double;
// unsigned char: unsigned char, float, double; short: signed char, short,
// float, double; unsigned short: unsigned char, short, unsigned short, int,
// float, double; int: signed char, unsigned char, short, unsigned short,
// int, float, double; unsigned int: unsigned char, unsigned short, unsigned
// int, float, double; float: float; double: double.
template <class D, class S>
void vecadd(vec<D>& dst, const vec<S>& src);
template <class D, class S>
void vecsub(vec<D>& dst, const vec<S>& src);
template <class D, class S>
void vecmul(vec<D>& dst, const vec<S>& src);
template <class D, class S>
void vecdiv(vec<D>& dst, const vec<S>& src);
// The source converted to the destination's element type.
template <class D, class S>
void veccopy(vec<D>& dst, const vec<S>& src);

}  // namespace Tobel
