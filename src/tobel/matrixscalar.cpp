// Element-wise operators of matrices with one scalar.

#include <cmath>
#include <type_traits>

#include "base/ErrorValue.h"
#include "tobel/ElementConversion.h"
#include "tobel/MatrixTypes.h"
#include "tobel/matrix.h"

namespace Tobel {

using detail::combine;
using detail::Op;

namespace {

// Replaces each AOI element by update(element), line by line, so that elements outside the AOI
// stay as they are.
template <class T, class F>
void forEachElement(matrix<T>& m, F update) {
  // The sizes are read once: element stores must not make the compiler re-read them.
  const int32_t lines = m.m_aoi.dy;
  const int32_t columns = m.m_aoi.dx;
  for (int32_t y = 0; y < lines; ++y) {
    T* row = m.line(y);
    for (int32_t x = 0; x < columns; ++x) row[x] = update(row[x]);
  }
}

}  // namespace

template <class T>
void matrix<T>::add(T value) {
  forEachElement(*this, [value](T e) { return combine<Op::Add>(e, value); });
}

template <class T>
void matrix<T>::divide(T value) {
  // The divisor is tested before the first element changes. An AOI without elements has nothing to
  // divide and accepts a zero.
  if (detail::isZeroDivisor(value) && m_aoi.dx > 0 && m_aoi.dy > 0)
    throw ErrorValue("matrix<T>::divide : division by zero");
  forEachElement(*this, [value](T e) { return combine<Op::Div>(e, value); });
}

// The scalar is the left operand: with value 10 an element of 3 becomes 7.
template <class T>
void matrix<T>::subtractFrom(T value) {
  forEachElement(*this, [value](T e) { return combine<Op::Sub>(value, e); });
}

template <class T>
void matrix<T>::multiply(T value) {
  forEachElement(*this, [value](T e) { return combine<Op::Mul>(e, value); });
}

template <class T>
void matrix<T>::shiftRight(int n) {
  if constexpr (std::is_integral_v<T>) {
    using W = detail::Work32<T>;
    // Shifting by a negative count or by the full width is undefined in C++, so only the low bits
    // of n count. For a 4-byte W, 33 shifts by 1 and -1 by 31.
    const int bits = static_cast<int>(n & (sizeof(W) * 8 - 1));
    forEachElement(*this, [bits](T e) { return static_cast<T>(static_cast<W>(e) >> bits); });
  } else {
    // Types that are not integral divide by a power of two instead: n = 3 divides by 8. The count
    // wraps at 32 here as well.
    divide(T(std::ldexp(1.0f, n & 31)));
  }
}

#define LUMORA_MATRIX_SCALAR(T)             \
  template void matrix<T>::add(T);          \
  template void matrix<T>::divide(T);       \
  template void matrix<T>::subtractFrom(T); \
  template void matrix<T>::multiply(T);     \
  template void matrix<T>::shiftRight(int);

// Emits these members for each matrix element type, since their definitions are visible only in
// this source file.
LUMORA_FOR_MATRIX_TYPES(LUMORA_MATRIX_SCALAR)

}  // namespace Tobel
