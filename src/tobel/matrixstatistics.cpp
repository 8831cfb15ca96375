// Statistics, comparison and the debug dump of matrices.

#include <cmath>
#include <cstdio>
#include <type_traits>

#include "base/ErrorValue.h"
#include "tobel/ElementConversion.h"
#include "tobel/ElementText.h"
#include "tobel/MatrixTypes.h"
#include "tobel/matrix.h"

namespace Tobel {

using detail::toDouble;

namespace {

template <class T>
bool isEmptyAOI(const matrix<T>& m) {
  return m.m_aoi.dx <= 0 || m.m_aoi.dy <= 0;
}

template <class T>
double elementCount(const matrix<T>& m) {
  return static_cast<double>(m.m_aoi.dx) * static_cast<double>(m.m_aoi.dy);
}

// Linear search shared by MaxOf and MinOf: better(candidate, current) decides whether the
// candidate takes over, and name only serves the error text.
template <class T, class Better>
T extremeOf(const matrix<T>& m, const char* name, Better better) {
  // Must come before the first element is read as the start value, because an empty AOI has none.
  if (isEmptyAOI(m)) throw ErrorValue("Tobel::matrix<T>::%s(): failed, since buffer is too empty", name);
  T result = m.line(0)[0];
  for (int32_t y = 0; y < m.m_aoi.dy; ++y) {
    const T* row = m.line(y);
    for (int32_t x = 0; x < m.m_aoi.dx; ++x)
      if (better(row[x], result)) result = row[x];
  }
  return result;
}

}  // namespace

// Sums in double and divides once at the end, so integer elements neither overflow nor lose their
// fraction: 1 and 2 average to 1.5.
template <class T>
double matrix<T>::AverageOf_d() const {
  if (m_aoi.dx == 0 || m_aoi.dy == 0)
    throw ErrorValue("Tobel::matrix<T>::AverageOf_d(): failed, since buffer is too empty");
  double sum = 0.0;
  for (int32_t y = 0; y < m_aoi.dy; ++y) {
    const T* row = line(y);
    for (int32_t x = 0; x < m_aoi.dx; ++x) sum += toDouble(row[x]);
  }
  return sum / elementCount(*this);
}

// Sample variance in two passes, first the mean, then the squared deviations from it. For 1, 2, 3
// the mean is 2, the squares add up to 2, and 2 / (3 - 1) gives 1.
template <class T>
double matrix<T>::VarianceOf_d() const {
  if (m_aoi.dx == 0 || m_aoi.dy == 0)
    throw ErrorValue("Tobel::matrix<T>::VarianceOf_d(): failed, since buffer is to empty");
  const double n = elementCount(*this);
  // A single element has no spread, and the n - 1 at the end would divide by zero.
  if (n == 1.0) return 0.0;
  // Deviations from the mean: a sum of squares less the squared sum cancels
  // on flat planes of large values.
  const double mean = AverageOf_d();
  double squares = 0.0;
  for (int32_t y = 0; y < m_aoi.dy; ++y) {
    const T* row = line(y);
    for (int32_t x = 0; x < m_aoi.dx; ++x) {
      const double d = toDouble(row[x]) - mean;
      squares += d * d;
    }
  }
  return squares / (n - 1.0);
}

// Takes its edge cases from VarianceOf_d: 0 for a single element, an ErrorValue for an empty AOI.
template <class T>
double matrix<T>::StdDevOf_d() const {
  return std::sqrt(VarianceOf_d());
}

template <class T>
T matrix<T>::MaxOf() const {
  // The operands are swapped compared with MinOf: the candidate e wins when the current maximum m
  // is less than it.
  return extremeOf(*this, "MaxOf", [](T e, T m) { return detail::less(m, e); });
}

template <class T>
T matrix<T>::MinOf() const {
  return extremeOf(*this, "MinOf", [](T e, T m) { return detail::less(e, m); });
}

// Compares the AOIs only. Their position inside the full buffers and the distance between lines
// play no part, which is why each line is fetched separately from both matrices. Two AOIs of equal
// size without elements are equal.
template <class T>
bool matrix<T>::operator==(const matrix& other) const {
  if (m_aoi.dy != other.m_aoi.dy || m_aoi.dx != other.m_aoi.dx) return false;
  for (int32_t y = 0; y < m_aoi.dy; ++y) {
    const T* a = line(y);
    const T* b = other.line(y);
    for (int32_t x = 0; x < m_aoi.dx; ++x) {
      if constexpr (detail::isFloating<T>) {
        // Written as a negated equality, so a NaN counts as a difference and a matrix holding one
        // is not equal even to itself. Zeros of opposite sign compare equal.
        if (!(toDouble(a[x]) == toDouble(b[x]))) return false;
      } else if (a[x] != b[x]) {
        return false;
      }
    }
  }
  return true;
}

// Writes the bookkeeping fields to standard output, not the elements. The casts to long and void*
// make the arguments match %ld and %p whatever the width of the fields.
template <class T>
void matrix<T>::PrintMatrixVars(const char* title) const {
  std::printf("\n PrintMatrixVars(this=%p: %s)\n", static_cast<const void*>(this), title != nullptr ? title : "");
  std::printf("m_full_dx=%ld, m_full_dy=%ld, m_full_offs=%ld, m_full_memstart=%p\n", static_cast<long>(m_full_dx),
              static_cast<long>(m_full_dy), static_cast<long>(m_full_offs), static_cast<void*>(m_full_memstart));
  std::printf("m_aoi_dx =%ld, m_aoi_dy =%ld, m_aoi_offs =%ld, m_aoi_memstart =%p, m_aoi_memlinelen=%ld\n",
              static_cast<long>(m_aoi_dx), static_cast<long>(m_aoi_dy), static_cast<long>(m_aoi_offs),
              static_cast<void*>(m_aoi_memstart), static_cast<long>(m_aoi_memlinelen));
  std::printf("m_aoi:  y=%ld, dy=%ld, x=%ld, dx=%ld\n", static_cast<long>(m_aoi.y), static_cast<long>(m_aoi.dy),
              static_cast<long>(m_aoi.x), static_cast<long>(m_aoi.dx));
  std::printf("\n");
}

// Also the default that fwriteASCII falls back to when its caller passes no format.
template <class T>
const char* matrix<T>::printfFormat() {
  return detail::printConversion<T>();
}

#define LUMORA_MATRIX_STATISTICS(T)                            \
  template double matrix<T>::AverageOf_d() const;              \
  template double matrix<T>::VarianceOf_d() const;             \
  template double matrix<T>::StdDevOf_d() const;               \
  template T matrix<T>::MaxOf() const;                         \
  template T matrix<T>::MinOf() const;                         \
  template bool matrix<T>::operator==(const matrix<T>&) const; \
  template void matrix<T>::PrintMatrixVars(const char*) const; \
  template const char* matrix<T>::printfFormat();

// One set of these members per matrix element type; a new member needs its own line in the macro
// above to be linkable from other sources.
LUMORA_FOR_MATRIX_TYPES(LUMORA_MATRIX_STATISTICS)

}  // namespace Tobel
