#pragma once

// The size test of the two-matrix functions. Included by the library's
// sources only.

#include "base/ErrorValue.h"
#include "tobel/matrix.h"

namespace Tobel::detail {

template <class A, class B>
bool sameAOISize(const matrix<A>& a, const matrix<B>& b) {
  return a.m_aoi.dx == b.m_aoi.dx && a.m_aoi.dy == b.m_aoi.dy;
}

// Throws "<name>: matrices differ in size: [lines][columns] != [lines][columns]".
template <class A, class B>
void checkSameSize(const char* name, const matrix<A>& a, const matrix<B>& b) {
  if (!sameAOISize(a, b))
    throw ErrorValue("%s: matrices differ in size: [%ld][%ld] != [%ld][%ld]", name, static_cast<long>(a.m_aoi.dy),
                     static_cast<long>(a.m_aoi.dx), static_cast<long>(b.m_aoi.dy), static_cast<long>(b.m_aoi.dx));
}

// Visits AOI element pairs in line order; f(d, s) returns the new d.
template <class D, class S, class F>
void forEachPair(matrix<D>& dst, const matrix<S>& src, F f) {
  const int32_t lines = dst.m_aoi.dy;
  const int32_t columns = dst.m_aoi.dx;
  for (int32_t y = 0; y < lines; ++y) {
    D* out = dst.line(y);
    const S* in = src.line(y);
    for (int32_t x = 0; x < columns; ++x) out[x] = f(out[x], in[x]);
  }
}

}  // namespace Tobel::detail
