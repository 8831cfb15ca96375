#pragma once

// Element conversions shared by the element-wise operations of matrices and
// vectors. Included by the library's sources only.

#include <Imath/half.h>

#include <cstdint>
#include <limits>
#include <type_traits>

#include "base/FloatToInt.h"

namespace Tobel::detail {

template <class T>
inline constexpr bool isHalf = std::is_same_v<T, Imath::half>;

template <class T>
inline constexpr bool isFloating = std::is_floating_point_v<T> || isHalf<T>;

template <class T>
double toDouble(T v) {
  if constexpr (isHalf<T>)
    return static_cast<double>(static_cast<float>(v));
  else
    return static_cast<double>(v);
}

// T's own comparison; half compares its float values. False with a NaN.
template <class T>
bool less(T a, T b) {
  if constexpr (isHalf<T>)
    return static_cast<float>(a) < static_cast<float>(b);
  else
    return a < b;
}

// A computed floating value stored into an element: integers are truncated
// toward zero through a signed 32-bit intermediate (signed types up to 32
// bits) or a signed 64-bit one (unsigned and 64-bit types) and keep the low
// bits; NaN and values beyond the intermediate give its minimum, as x86 does.
// float rounds the value; half rounds through float.
template <class T>
T fromDouble(double v) {
  if constexpr (std::is_integral_v<T>) {
    if constexpr (std::is_signed_v<T> && sizeof(T) <= 4)
      return static_cast<T>(Kova::truncateToInt32(v));
    else
      return static_cast<T>(Kova::truncateToInt64(v));
  } else if constexpr (isHalf<T>) {
    return T(static_cast<float>(v));
  } else {
    return static_cast<T>(v);
  }
}

// The integer type integer arithmetic of an element type runs in: 32 bits of
// the element's signedness for the narrow types, the type itself for 64 bits.
template <class T>
using Work32 = std::conditional_t<(sizeof(T) > 4), T, std::conditional_t<std::is_signed_v<T>, int32_t, uint32_t>>;

// Wrapping arithmetic: computed in the unsigned type of the same width, so
// that overflow wraps instead of being undefined.
template <class W>
W wrapAdd(W a, W b) {
  using U = std::make_unsigned_t<W>;
  return static_cast<W>(static_cast<U>(static_cast<U>(a) + static_cast<U>(b)));
}

template <class W>
W wrapSub(W a, W b) {
  using U = std::make_unsigned_t<W>;
  return static_cast<W>(static_cast<U>(static_cast<U>(a) - static_cast<U>(b)));
}

template <class W>
W wrapMul(W a, W b) {
  using U = std::make_unsigned_t<W>;
  return static_cast<W>(static_cast<U>(static_cast<U>(a) * static_cast<U>(b)));
}

// Truncating division with a non-zero divisor; the smallest signed value
// divided by -1 keeps its value (the wrapped quotient) instead of trapping.
template <class W>
W wrapDiv(W a, W b) {
  if constexpr (std::is_signed_v<W>) {
    if (b == -1) return wrapSub<W>(0, a);
  }
  return static_cast<W>(a / b);
}

enum class Op { Add, Sub, Mul, Div, Copy };

// The integer arithmetic of an element-wise operation on 32-bit or narrower
// elements: unsigned only for a 32-bit unsigned destination, signed 32-bit
// otherwise (both operands widened by their own signedness); 64-bit
// destinations compute in their own type.
template <class D>
using Arith = std::conditional_t<(sizeof(D) > 4), D,
                                 std::conditional_t<std::is_unsigned_v<D> && sizeof(D) == 4, uint32_t, int32_t>>;

template <class S>
bool isZeroDivisor(S s) {
  if constexpr (std::is_integral_v<S>)
    return s == 0;
  else
    return false;
}

// d op s stored as D. Integer destinations with an integer operand wrap;
// with a floating operand the destination is converted to the operand's
// type, combined there and truncated back. Floating destinations convert
// the operand to their own type (half computes in float). An integer
// division by 0 must be excluded by the caller.
template <Op op, class D, class S>
D combine(D d, S s) {
  if constexpr (std::is_integral_v<D> && std::is_integral_v<S>) {
    using W = Arith<D>;
    const W a = static_cast<W>(d);
    const W b = static_cast<W>(s);
    if constexpr (op == Op::Add) return static_cast<D>(wrapAdd(a, b));
    if constexpr (op == Op::Sub) return static_cast<D>(wrapSub(a, b));
    if constexpr (op == Op::Mul) return static_cast<D>(wrapMul(a, b));
    if constexpr (op == Op::Div) return static_cast<D>(wrapDiv(a, b));
    if constexpr (op == Op::Copy) return static_cast<D>(b);
  } else {
    using F = std::conditional_t<std::is_integral_v<D>, S, std::conditional_t<isHalf<D>, float, D>>;
    const F a = static_cast<F>(toDouble(d));
    const F b = isHalf<S> ? static_cast<F>(static_cast<float>(s)) : static_cast<F>(s);
    F r;
    if constexpr (op == Op::Add) r = a + b;
    if constexpr (op == Op::Sub) r = a - b;
    if constexpr (op == Op::Mul) r = a * b;
    if constexpr (op == Op::Div) r = a / b;
    if constexpr (op == Op::Copy) r = b;
    if constexpr (std::is_integral_v<D>)
      return fromDouble<D>(static_cast<double>(r));
    else
      return D(r);
  }
}

}  // namespace Tobel::detail
