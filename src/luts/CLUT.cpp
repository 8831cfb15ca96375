/*
 * Manages the storage of a lattice: one block of points and a table of pointers to the start of
 * each row in it. All allocation goes through resize, which the copy operations call before
 * copying the points, so block, row table and size change together. The depth is separate state
 * that resize leaves alone.
 */
#include "luts/CLUT.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "luts/CLUTInstances.h"
#include "luts/LutValueCast.h"

template <typename T>
CLUT<T>::~CLUT() {
  release();
}

template <typename T>
CLUT<T>::CLUT(const CLUT& other) : m_bits(other.m_bits) {
  resize(other.m_size);
  std::copy(other.m_data, other.m_data + other.pointCount(), m_data);
}

template <typename T>
CLUT<T>& CLUT<T>::operator=(const CLUT& other) {
  if (this == &other) return *this;
  // With equal sizes the present block and row table are reused; if the allocation throws, this
  // lattice is left empty with its old depth.
  resize(other.m_size);
  std::copy(other.m_data, other.m_data + other.pointCount(), m_data);
  m_bits = other.m_bits;
  return *this;
}

template <typename T>
void CLUT<T>::release() {
  delete[] m_data;
  delete[] m_rows;
  m_data = nullptr;
  m_rows = nullptr;
}

template <typename T>
void CLUT<T>::resize(int n) {
  if (n == m_size) return;
  // Empty first, so that a failed allocation leaves an empty lattice.
  release();
  m_size = 0;
  if (n == 0) return;
  // 1290^3 points is the largest count whose index fits an int.
  if (n < 0 || n > 1290) throw std::bad_alloc();
  // The cast comes first so that the whole product is computed in size_t; n = 33 gives 35937
  // points and 1089 rows.
  const size_t points = static_cast<size_t>(n) * n * n;
  const size_t rows = static_cast<size_t>(n) * n;
  T* data = new T[points]();
  // Allocated without throwing so that the point block can be freed before the failure is
  // reported.
  T** rowTable = new (std::nothrow) T*[rows];
  if (rowTable == nullptr) {
    delete[] data;
    throw std::bad_alloc();
  }
  // For n = 33 the row of i = 1, j = 2 is number 35 and starts at point 1155.
  for (size_t row = 0; row < rows; ++row) rowTable[row] = data + row * n;
  m_data = data;
  m_rows = rowTable;
  m_size = n;
}

template <typename T>
void CLUT<T>::fill(const T& value) {
  if (m_data == nullptr) return;
  std::fill(m_data, m_data + pointCount(), value);
}

template <typename T>
void CLUT<T>::zeroPoints() {
  fill(T{});
}

template <typename T>
void CLUT<T>::setBitDepth(int bits) {
  if (bits == m_bits || bits < 1 || bits > 31) return;
  if (m_bits < 1 || m_bits > 31) {
    // Without a known depth there is nothing to scale from.
    m_bits = bits;
    return;
  }
  // Full scale maps to full scale: from 10 to 12 bits the factor is 4095/1023, about 4.003, where
  // a plain 4 would take 1023 only to 4092.
  const double factor = (std::ldexp(1.0, bits) - 1.0) / (std::ldexp(1.0, m_bits) - 1.0);
  for (int i = 0; i < m_size; ++i) {
    for (int j = 0; j < m_size; ++j) {
      T* row = m_rows[i * m_size + j];
      for (int k = 0; k < m_size; ++k) {
        row[k].r = lutValueCast<C>(row[k].r * factor);
        row[k].g = lutValueCast<C>(row[k].g * factor);
        row[k].b = lutValueCast<C>(row[k].b * factor);
      }
    }
  }
  m_bits = bits;
}

#define CLUT_INSTANTIATE_CORE(T)                      \
  template CLUT<T>::~CLUT();                          \
  template CLUT<T>::CLUT(const CLUT&);                \
  template CLUT<T>& CLUT<T>::operator=(const CLUT&);  \
  template void CLUT<T>::release();                   \
  template void CLUT<T>::resize(int);                 \
  template void CLUT<T>::fill(const T&);              \
  template void CLUT<T>::zeroPoints();

// Rescaling needs the r, g and b members, so the int32_t lattice is instantiated without it.
#define CLUT_INSTANTIATE_RGB(T) \
  CLUT_INSTANTIATE_CORE(T)      \
  template void CLUT<T>::setBitDepth(int);

CLUT_FOR_EACH_RGB(CLUT_INSTANTIATE_RGB)
CLUT_INSTANTIATE_CORE(int32_t)
