#pragma once

#include "tobel/vec.h"

namespace Tobel {

// In-place operations of every element with one scalar, element by element
// in index order. Integer elements with integer scalars compute in 32 bits
// and wrap; with a float or double scalar the element is converted, combined
// in that precision and truncated toward zero (no rounding, no clamping).
// An integer division by a zero scalar throws ErrorValue before any element
// changes; the smallest int divided by -1 stays the smallest int.
//
// Pairs (element: scalars): signed char: signed char, float, double;
// unsigned char: unsigned char, float, double; short: signed char, short,
// float, double; unsigned short: unsigned char, unsigned short, float,
// double; int: signed char, short, int, float, double; unsigned int:
// unsigned char, unsigned short, unsigned int, float, double; float: float;
// double: int, double.
template <class T, class S>
void add(vec<T>& v, S scalar);
template <class T, class S>
void sub(vec<T>& v, S scalar);
template <class T, class S>
void mul(vec<T>& v, S scalar);
template <class T, class S>
void div(vec<T>& v, S scalar);

}  // namespace Tobel
