/*
 * Implements element-wise arithmetic, maximum, minimum and thresholding on pairs of matrices, plus
 * a largest-difference query. The modifying functions share one scheme: the two-matrix forms check
 * the sizes first, then a pair visitor hands the old destination element and the source element to
 * a small lambda that yields the new value. The difference query only reads, so it walks the lines
 * itself. Explicit instantiations at the end fix the supported element types.
 */
#include "tobel/matarith.h"

#include <cmath>
#include <type_traits>

#include "base/ErrorValue.h"
#include "tobel/ElementConversion.h"
#include "tobel/MatrixSizeCheck.h"

namespace Tobel {

using detail::checkSameSize;
using detail::combine;
using detail::forEachPair;
using detail::Op;

// Each result depends only on the two elements at its own position, so adding a matrix to itself
// simply doubles it. In an unsigned short destination 65535 + 1 wraps to 0.
template <class D, class S>
void matadd(matrix<D>& dst, const matrix<S>& src) {
  checkSameSize("matadd", dst, src);
  forEachPair(dst, src, [](D d, S s) { return combine<Op::Add>(d, s); });
}

// An unsigned destination wraps below zero as well: 3 - 5 in unsigned short gives 65534.
template <class D, class S>
void matsub(matrix<D>& dst, const matrix<S>& src) {
  checkSameSize("matsub", dst, src);
  forEachPair(dst, src, [](D d, S s) { return combine<Op::Sub>(d, s); });
}

template <class D, class S>
void matmul(matrix<D>& dst, const matrix<S>& src) {
  checkSameSize("matmul", dst, src);
  forEachPair(dst, src, [](D d, S s) { return combine<Op::Mul>(d, s); });
}

// Instantiated for float and double destinations only, so integer quotients never arise here.
template <class D, class S>
void matdiv(matrix<D>& dst, const matrix<S>& src) {
  checkSameSize("matdiv", dst, src);
  forEachPair(dst, src, [](D d, S s) { return combine<Op::Div>(d, s); });
}

template <class T>
void matmax(matrix<T>& dst, const matrix<T>& src) {
  checkSameSize("matmax", dst, src);
  // On a tie the destination element is kept.
  forEachPair(dst, src, [](T d, T s) { return s > d ? s : d; });
}

template <class T>
void matmin(matrix<T>& dst, const matrix<T>& src) {
  checkSameSize("matmin", dst, src);
  forEachPair(dst, src, [](T d, T s) { return s < d ? s : d; });
}

template <class T>
void matthresholdQE(matrix<T>& m, T threshold, T value) {
  // The matrix is passed as both operands, so no size check is needed and the first lambda
  // argument is ignored. With threshold 100 and value 255, an element of 100 becomes 255 and one
  // of 99 becomes 0.
  forEachPair(m, m, [threshold, value](T, T e) { return e >= threshold ? value : T(0); });
}

// The threshold has the source's type and the value the destination's, so unsigned short data can
// be compared with 1000 while the result goes into unsigned char.
template <class D, class S>
void matthresholdQE(matrix<D>& dst, const matrix<S>& src, S threshold, D value) {
  try {
    checkSameSize("matthresholdQE", dst, src);
  } catch (const ErrorValue& error) {
    // The caught text already begins with the function name, so the final message reads
    // "matthresholdQE() : matthresholdQE: matrices differ in size: ...".
    throw ErrorValue("matthresholdQE() : %s", error.message.c_str());
  }
  forEachPair(dst, src, [threshold, value](D, S e) { return e >= threshold ? value : D(0); });
}

template <class T>
T MaxAbsDiff(const matrix<T>& a, const matrix<T>& b) {
  if (!detail::sameAOISize(a, b)) throw ErrorValue("MaxAbsDiff: size of matrices differ");
  // Starting at 0 makes the result 0 for empty or identical matrices.
  T result = T(0);
  for (int32_t y = 0; y < a.m_aoi.dy; ++y) {
    const T* p = a.line(y);
    const T* q = b.line(y);
    for (int32_t x = 0; x < a.m_aoi.dx; ++x) {
      // Integer differences wrap in their own width; one that reaches 2^31
      // turns negative and never becomes the result.
      T d;
      if constexpr (std::is_integral_v<T>)
        d = p[x] >= q[x] ? detail::wrapSub(p[x], q[x]) : detail::wrapSub(q[x], p[x]);
      else
        d = p[x] >= q[x] ? p[x] - q[x] : q[x] - p[x];
      // A NaN difference fails this comparison and is passed over. That also covers two equal
      // infinities, whose difference is NaN.
      if (d > result) result = d;
    }
  }
  return result;
}

// Addition and subtraction have separate macros because their type pairs differ: unsigned short <-
// int, for example, exists only for addition. Multiplication and division share one list. A pair
// added here should also be entered in the header's list.
#define LUMORA_MAT_ADD(D, S) template void matadd<D, S>(matrix<D>&, const matrix<S>&);
#define LUMORA_MAT_SUB(D, S) template void matsub<D, S>(matrix<D>&, const matrix<S>&);
#define LUMORA_MAT_MULDIV(D, S)                             \
  template void matmul<D, S>(matrix<D>&, const matrix<S>&); \
  template void matdiv<D, S>(matrix<D>&, const matrix<S>&);

LUMORA_MAT_ADD(unsigned short, unsigned short)
LUMORA_MAT_ADD(unsigned short, int)
LUMORA_MAT_ADD(short, short)
LUMORA_MAT_ADD(short, int)
LUMORA_MAT_ADD(int, unsigned char)
LUMORA_MAT_ADD(int, short)
LUMORA_MAT_ADD(int, unsigned short)
LUMORA_MAT_ADD(int, int)
LUMORA_MAT_ADD(unsigned int, unsigned char)
LUMORA_MAT_ADD(unsigned int, unsigned short)
LUMORA_MAT_ADD(unsigned int, unsigned int)
LUMORA_MAT_ADD(float, unsigned short)
LUMORA_MAT_ADD(float, int)
LUMORA_MAT_ADD(float, float)
LUMORA_MAT_ADD(double, unsigned short)
LUMORA_MAT_ADD(double, int)
LUMORA_MAT_ADD(double, double)

LUMORA_MAT_SUB(unsigned short, unsigned short)
LUMORA_MAT_SUB(short, short)
LUMORA_MAT_SUB(int, unsigned char)
LUMORA_MAT_SUB(int, unsigned short)
LUMORA_MAT_SUB(int, int)
LUMORA_MAT_SUB(float, short)
LUMORA_MAT_SUB(float, unsigned short)
LUMORA_MAT_SUB(float, int)
LUMORA_MAT_SUB(float, float)
LUMORA_MAT_SUB(double, short)
LUMORA_MAT_SUB(double, unsigned short)
LUMORA_MAT_SUB(double, int)
LUMORA_MAT_SUB(double, double)

LUMORA_MAT_MULDIV(float, unsigned short)
LUMORA_MAT_MULDIV(float, int)
LUMORA_MAT_MULDIV(float, float)
LUMORA_MAT_MULDIV(double, unsigned short)
LUMORA_MAT_MULDIV(double, int)
LUMORA_MAT_MULDIV(double, double)

template void matmax<unsigned char>(matrix<unsigned char>&, const matrix<unsigned char>&);
template void matmax<unsigned short>(matrix<unsigned short>&, const matrix<unsigned short>&);
template void matmin<unsigned char>(matrix<unsigned char>&, const matrix<unsigned char>&);
template void matmin<unsigned short>(matrix<unsigned short>&, const matrix<unsigned short>&);

// The parameter lists tell the two overloads apart: three parameters select the in-place form,
// four the form with a separate source.
template void matthresholdQE<unsigned char>(matrix<unsigned char>&, unsigned char, unsigned char);
template void matthresholdQE<unsigned short>(matrix<unsigned short>&, unsigned short, unsigned short);
template void matthresholdQE<unsigned char, unsigned char>(matrix<unsigned char>&, const matrix<unsigned char>&,
                                                           unsigned char, unsigned char);
template void matthresholdQE<unsigned char, unsigned short>(matrix<unsigned char>&, const matrix<unsigned short>&,
                                                            unsigned short, unsigned char);
template void matthresholdQE<unsigned short, unsigned short>(matrix<unsigned short>&, const matrix<unsigned short>&,
                                                             unsigned short, unsigned short);

// The two integer types take the wrapping subtraction, the two floating types the plain one.
template unsigned short MaxAbsDiff<unsigned short>(const matrix<unsigned short>&, const matrix<unsigned short>&);
template int MaxAbsDiff<int>(const matrix<int>&, const matrix<int>&);
template float MaxAbsDiff<float>(const matrix<float>&, const matrix<float>&);
template double MaxAbsDiff<double>(const matrix<double>&, const matrix<double>&);

}  // namespace Tobel
