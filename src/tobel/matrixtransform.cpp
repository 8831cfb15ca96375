// Element transforms of matrices: lookup tables, logarithms, column
// regrouping, byte swapping, rotation and transposition.

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "base/ErrorValue.h"
#include "tobel/Alignment.h"
#include "tobel/ElementConversion.h"
#include "tobel/MatrixTypes.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/matrix.h"
#include "tobel/vec.h"

namespace Tobel {

namespace {

// The LUT length an element type needs, as text (2^64 does not fit any
// integer); the type checks of the LUT operations come first.
template <class T>
void checkLutType(const char* name) {
  // Only unsigned integer types pass without an exception. The decision is made per type at
  // compile time, but the refusal comes at run time, so the member can still be instantiated for
  // each matrix type.
  if constexpr (std::is_signed_v<T> || std::is_floating_point_v<T>)
    throw ErrorValue("matrix<T>::%s : not implemented for signed types", name);
  else if constexpr (detail::isHalf<T>)
    throw ErrorValue("matrix<T>::%s : not implemented for non-integer types", name);
}

template <class T>
void checkLutLength(const char* name, const vec<T>& lut) {
  checkLutType<T>(name);
  if constexpr (std::is_integral_v<T>) {
    const char* required = sizeof(T) == 1   ? "256"
                           : sizeof(T) == 2 ? "65536"
                           : sizeof(T) == 4 ? "4294967296"
                                            : "18446744073709551616";
    // One entry per possible value: 256 for one byte, 65536 for two. Wider types get -1, which no
    // table length matches, so they are refused with the required length in the message. The
    // modulo keeps the shift valid for them, as the expression is compiled even where it is not
    // chosen.
    constexpr int64_t entries = sizeof(T) <= 2 ? int64_t{1} << (8 * (sizeof(T) % 4)) : -1;
    if (lut.m_length != entries)
      throw ErrorValue("matrix<T>::%s : lut has length %ld , must have %s", name, static_cast<long>(lut.m_length),
                       required);
  }
}

// Needs no bounds check of its own: once checkLutLength has passed, the table has an entry for
// each value of T. The unsigned cast keeps the index from being negative in the signed
// instantiations.
template <class T>
T lookUp(const vec<T>& lut, T value) {
  if constexpr (std::is_integral_v<T> && sizeof(T) <= 2)
    return lut.m_data[static_cast<std::make_unsigned_t<T>>(value)];
  else
    return value;  // never reached: the checks refuse every other type
}

Alignment resultAlignment() { return Alignment(64, 16, 0, 8, 1); }

}  // namespace

template <class T>
void matrix<T>::applyLUT(const vec<T>& lut) {
  // Checked before the first element changes, so a refused table leaves the matrix as it was.
  checkLutLength("applyLUT", lut);
  const int32_t lines = m_aoi.dy;
  const int32_t columns = m_aoi.dx;
  for (int32_t y = 0; y < lines; ++y) {
    T* row = line(y);
    for (int32_t x = 0; x < columns; ++x) row[x] = lookUp(lut, row[x]);
  }
}

// Uses a separate table per column, repeating every 32 columns: columns 1 and 33 both go through
// luts[1]. The caller provides 32 tables of full length, or dx of them if the AOI is narrower.
template <class T>
void matrix<T>::applyLUTs32(const vec<T>* luts) {
  checkLutType<T>("applyLUTs32");
  if (luts == nullptr) throw ErrorValue("matrix<T>::applyLUTs32 : no luts given");
  checkLutLength("applyLUTs32", luts[0]);
  for (int32_t y = 0; y < m_aoi.dy; ++y) {
    T* row = line(y);
    for (int32_t x = 0; x < m_aoi.dx; ++x) row[x] = lookUp(luts[x % 32], row[x]);
  }
}

// Replaces each element by its natural logarithm. Zero becomes minus infinity and negative values
// NaN, without an exception.
template <class T>
void matrix<T>::ln() {
  if constexpr (std::is_floating_point_v<T>) {
    for (int32_t y = 0; y < m_aoi.dy; ++y) {
      T* row = line(y);
      for (int32_t x = 0; x < m_aoi.dx; ++x) row[x] = std::log(row[x]);
    }
  } else {
    throw ErrorValue("matrix<T>::ln() : only implemented for float/double");
  }
}

template <class T>
void matrix<T>::log10() {
  if constexpr (std::is_floating_point_v<T>) {
    for (int32_t y = 0; y < m_aoi.dy; ++y) {
      T* row = line(y);
      // The std:: is needed: inside this member the plain name log10 would find the member itself.
      for (int32_t x = 0; x < m_aoi.dx; ++x) row[x] = std::log10(row[x]);
    }
  } else {
    throw ErrorValue("matrix<T>::log10() : only implemented for float/double");
  }
}

template <class T>
bool matrix<T>::resort32(int32_t L) {
  const int32_t width = m_aoi.dx;
  // L is tested first, so the modulo never divides by zero.
  if (L < 1 || width % L != 0)
    throw ErrorValue("matrix<T>::resort32() : width of matrix of size [%ld][%ld] is not a multiple of %ld",
                     static_cast<long>(m_aoi.dy), static_cast<long>(width), static_cast<long>(L));
  // The new order overwrites positions that are still to be read, so each line is copied out
  // first. One buffer serves all lines and is allocated before the first is changed, so a failed
  // allocation leaves the matrix intact.
  std::vector<T> buffer;
  try {
    buffer.resize(static_cast<size_t>(width));
  } catch (const std::bad_alloc&) {
    throw ErrorValue("matrix<T>::resort32() : failed to allocate line buffer of size %ld", static_cast<long>(width));
  }
  const int32_t groups = width / L;
  for (int32_t y = 0; y < m_aoi.dy; ++y) {
    T* row = line(y);
    std::copy(row, row + width, buffer.begin());
    // Element k of group g moves from g * L + k to k * groups + g.
    for (int32_t g = 0; g < groups; ++g)
      for (int32_t k = 0; k < L; ++k) row[k * groups + g] = buffer[static_cast<size_t>(g * L + k)];
  }
  return true;
}

template <class T>
void matrix<T>::swapBytes() {
  if constexpr (sizeof(T) == 2 && std::is_integral_v<T>) {
    const int32_t lines = m_aoi.dy;
    const int32_t columns = m_aoi.dx;
    for (int32_t y = 0; y < lines; ++y) {
      T* row = line(y);
      for (int32_t x = 0; x < columns; ++x) {
        // Going through uint16_t makes the right shift bring in zeros for negative values as well.
        // The shifts run in int, and the cast below drops what moved beyond 16 bits: 0x1234
        // becomes 0x3412.
        const auto bits = static_cast<uint16_t>(row[x]);
        row[x] = static_cast<T>(static_cast<uint16_t>((bits >> 8) | (bits << 8)));
      }
    }
  } else if constexpr (sizeof(T) > 1 || !std::is_integral_v<T>) {
    // One-byte integers take neither branch and stay unchanged, since they have no byte order.
    throw ErrorValue("matrix<T>::swapBytes() : not implemented for that data type");
  }
}

template <class T>
matrix<T> matrix<T>::rotate() const {
  Kova::Memory::StandardMemAllocator allocator;
  matrix result(m_aoi.dx, m_aoi.dy, resultAlignment(), allocator);
  const int32_t width = m_aoi.dx;
  for (int32_t r = 0; r < width; ++r) {
    T* out = result.line(r);
    for (int32_t c = 0; c < m_aoi.dy; ++c) out[c] = line(c)[width - 1 - r];
  }
  return result;
}

// Mirrors at the main diagonal, so column i becomes line i: 1 2 3 and 4 5 6 turn into 1 4, 2 5 and
// 3 6. It differs from rotate only in taking the columns from the left.
template <class T>
matrix<T> matrix<T>::transpose() const {
  Kova::Memory::StandardMemAllocator allocator;
  matrix result(m_aoi.dx, m_aoi.dy, resultAlignment(), allocator);
  for (int32_t i = 0; i < m_aoi.dx; ++i) {
    T* out = result.line(i);
    for (int32_t j = 0; j < m_aoi.dy; ++j) out[j] = line(j)[i];
  }
  return result;
}

#define LUMORA_MATRIX_TRANSFORM(T)                     \
  template void matrix<T>::applyLUT(const vec<T>&);    \
  template void matrix<T>::applyLUTs32(const vec<T>*); \
  template void matrix<T>::ln();                       \
  template void matrix<T>::log10();                    \
  template bool matrix<T>::resort32(int32_t);          \
  template void matrix<T>::swapBytes();                \
  template matrix<T> matrix<T>::rotate() const;        \
  template matrix<T> matrix<T>::transpose() const;

// Each transform is instantiated for each matrix type, even where it only throws, so an
// unsupported type shows up at run time and not as a link error.
LUMORA_FOR_MATRIX_TYPES(LUMORA_MATRIX_TRANSFORM)

}  // namespace Tobel
