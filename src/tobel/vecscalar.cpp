/*
 * Applies one scalar to each element of a vector in place. The four operations share a loop that
 * leaves the arithmetic to combine, and only division adds a check of its own before it. Callers
 * can link only the element and scalar pairs instantiated at the end.
 */
#include "tobel/vecscalar.h"

#include "base/ErrorValue.h"
#include "tobel/ElementConversion.h"

namespace Tobel {

using detail::combine;
using detail::Op;

namespace {

template <Op op, class T, class S>
void applyScalar(vec<T>& v, S scalar) {
  if (v.m_data == nullptr || v.m_length <= 0) return;
  // Unsigned char 200 plus unsigned char 100 is 300, stored as 44; int 7 times float 0.5 is 3.5,
  // stored as 3.
  for (int32_t i = 0; i < v.m_length; ++i) v.m_data[i] = combine<op>(v.m_data[i], scalar);
}

}  // namespace

template <class T, class S>
void add(vec<T>& v, S scalar) {
  applyScalar<Op::Add>(v, scalar);
}

template <class T, class S>
void sub(vec<T>& v, S scalar) {
  applyScalar<Op::Sub>(v, scalar);
}

template <class T, class S>
void mul(vec<T>& v, S scalar) {
  applyScalar<Op::Mul>(v, scalar);
}

template <class T, class S>
void div(vec<T>& v, S scalar) {
  // Tested once before the loop, so no element has changed when it throws. An empty vector returns
  // quietly even for a zero scalar.
  if (detail::isZeroDivisor(scalar) && v.m_data != nullptr && v.m_length > 0)
    throw ErrorValue("vec<T>::div : division by zero");
  applyScalar<Op::Div>(v, scalar);
}

#define LUMORA_VEC_SCALAR(T, S)        \
  template void add<T, S>(vec<T>&, S); \
  template void sub<T, S>(vec<T>&, S); \
  template void mul<T, S>(vec<T>&, S); \
  template void div<T, S>(vec<T>&, S);

// The scalar's type must match exactly: a literal 1 is an int, which has no pair with short and
// needs a cast there.
LUMORA_VEC_SCALAR(signed char, signed char)
LUMORA_VEC_SCALAR(signed char, float)
LUMORA_VEC_SCALAR(signed char, double)
LUMORA_VEC_SCALAR(unsigned char, unsigned char)
LUMORA_VEC_SCALAR(unsigned char, float)
LUMORA_VEC_SCALAR(unsigned char, double)
LUMORA_VEC_SCALAR(short, signed char)
LUMORA_VEC_SCALAR(short, short)
LUMORA_VEC_SCALAR(short, float)
LUMORA_VEC_SCALAR(short, double)
LUMORA_VEC_SCALAR(unsigned short, unsigned char)
LUMORA_VEC_SCALAR(unsigned short, unsigned short)
LUMORA_VEC_SCALAR(unsigned short, float)
LUMORA_VEC_SCALAR(unsigned short, double)
LUMORA_VEC_SCALAR(int, signed char)
LUMORA_VEC_SCALAR(int, short)
LUMORA_VEC_SCALAR(int, int)
LUMORA_VEC_SCALAR(int, float)
LUMORA_VEC_SCALAR(int, double)
LUMORA_VEC_SCALAR(unsigned int, unsigned char)
LUMORA_VEC_SCALAR(unsigned int, unsigned short)
LUMORA_VEC_SCALAR(unsigned int, unsigned int)
LUMORA_VEC_SCALAR(unsigned int, float)
LUMORA_VEC_SCALAR(unsigned int, double)
LUMORA_VEC_SCALAR(float, float)
LUMORA_VEC_SCALAR(double, int)
LUMORA_VEC_SCALAR(double, double)

}  // namespace Tobel
