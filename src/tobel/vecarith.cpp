/*
 * Combines two vectors into the first, element by element. Each public function hands its own name
 * and an operation code to one shared template, which compares the lengths and then runs the loop.
 * The arithmetic is done by combine, selected at compile time. The templates are defined here and
 * not in the header, so a pair of element types links only if it is instantiated at the end.
 */
#include "tobel/vecarith.h"

#include "base/ErrorValue.h"
#include "tobel/ElementConversion.h"

namespace Tobel {

using detail::combine;
using detail::Op;

namespace {

// name only serves the error text. Two empty vectors count as equal and the loop does nothing.
template <Op op, class D, class S>
void applyElementwise(const char* name, vec<D>& dst, const vec<S>& src) {
  if (dst.m_length != src.m_length)
    throw ErrorValue("%s: vectors differ in size: %ld != %ld", name, static_cast<long>(dst.m_length),
                     static_cast<long>(src.m_length));
  for (int32_t i = 0; i < dst.m_length; ++i) {
    // The copy is taken before the write, so dst and src may be the same vector.
    const S s = src.m_data[i];
    // Only division pays for this test. Skipping leaves the element alone: int {8, 9} divided by
    // {2, 0} gives {4, 9}.
    if constexpr (op == Op::Div) {
      if (detail::isZeroDivisor(s)) continue;
    }
    dst.m_data[i] = combine<op>(dst.m_data[i], s);
  }
}

}  // namespace

template <class D, class S>
void vecadd(vec<D>& dst, const vec<S>& src) {
  applyElementwise<Op::Add>("vecadd", dst, src);
}

template <class D, class S>
void vecsub(vec<D>& dst, const vec<S>& src) {
  applyElementwise<Op::Sub>("vecsub", dst, src);
}

template <class D, class S>
void vecmul(vec<D>& dst, const vec<S>& src) {
  applyElementwise<Op::Mul>("vecmul", dst, src);
}

template <class D, class S>
void vecdiv(vec<D>& dst, const vec<S>& src) {
  applyElementwise<Op::Div>("vecdiv", dst, src);
}

template <class D, class S>
void veccopy(vec<D>& dst, const vec<S>& src) {
  applyElementwise<Op::Copy>("veccopy", dst, src);
}

// Emits all five operations for one pair, destination type first; the order matters, as (short,
// signed char) exists without its reverse.
#define LUMORA_VEC_PAIR(D, S)                         \
  template void vecadd<D, S>(vec<D>&, const vec<S>&); \
  template void vecsub<D, S>(vec<D>&, const vec<S>&); \
  template void vecmul<D, S>(vec<D>&, const vec<S>&); \
  template void vecdiv<D, S>(vec<D>&, const vec<S>&); \
  template void veccopy<D, S>(vec<D>&, const vec<S>&);

LUMORA_VEC_PAIR(signed char, signed char)
LUMORA_VEC_PAIR(signed char, float)
LUMORA_VEC_PAIR(signed char, double)
LUMORA_VEC_PAIR(unsigned char, unsigned char)
LUMORA_VEC_PAIR(unsigned char, float)
LUMORA_VEC_PAIR(unsigned char, double)
LUMORA_VEC_PAIR(short, signed char)
LUMORA_VEC_PAIR(short, short)
LUMORA_VEC_PAIR(short, float)
LUMORA_VEC_PAIR(short, double)
LUMORA_VEC_PAIR(unsigned short, unsigned char)
LUMORA_VEC_PAIR(unsigned short, short)
LUMORA_VEC_PAIR(unsigned short, unsigned short)
LUMORA_VEC_PAIR(unsigned short, int)
LUMORA_VEC_PAIR(unsigned short, float)
LUMORA_VEC_PAIR(unsigned short, double)
LUMORA_VEC_PAIR(int, signed char)
LUMORA_VEC_PAIR(int, unsigned char)
LUMORA_VEC_PAIR(int, short)
LUMORA_VEC_PAIR(int, unsigned short)
LUMORA_VEC_PAIR(int, int)
LUMORA_VEC_PAIR(int, float)
LUMORA_VEC_PAIR(int, double)
LUMORA_VEC_PAIR(unsigned int, unsigned char)
LUMORA_VEC_PAIR(unsigned int, unsigned short)
LUMORA_VEC_PAIR(unsigned int, unsigned int)
LUMORA_VEC_PAIR(unsigned int, float)
LUMORA_VEC_PAIR(unsigned int, double)
LUMORA_VEC_PAIR(float, float)
LUMORA_VEC_PAIR(double, double)

}  // namespace Tobel
