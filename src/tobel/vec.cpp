#include "tobel/vec.h"

#include <Imath/half.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "base/ErrorValue.h"
#include "tobel/ElementConversion.h"

namespace Tobel {

using detail::fromDouble;
using detail::toDouble;

template <class T>
vec<T>::vec(int32_t length) {
  allocateArray(length);
}

template <class T>
vec<T>::vec(T* p, int32_t length) {
  map(p, length);
}

template <class T>
vec<T>::vec(const vec& other) {
  assign(other);
}

template <class T>
vec<T>& vec<T>::operator=(const vec& other) {
  assign(other);
  return *this;
}

// With an equal length the values go into the existing storage, mapped memory included.
template <class T>
vec<T>& vec<T>::operator=(const std::vector<T>& values) {
  resize(static_cast<int32_t>(values.size()));
  for (int32_t i = 0; i < m_length; ++i) m_data[i] = values[static_cast<size_t>(i)];
  return *this;
}

template <class T>
vec<T>::~vec() {
  releaseArray();
}

template <class T>
void vec<T>::releaseArray() {
  if (m_data != nullptr && m_owns) delete[] m_data;
  m_length = 0;
  m_data = nullptr;
  m_owns = false;
}

// Does not free an earlier array, so callers release first. A length of 0 or less allocates
// nothing.
template <class T>
void vec<T>::allocateArray(int32_t length) {
  if (length <= 0) return;
  m_data = new T[static_cast<size_t>(length)];
  std::memset(static_cast<void*>(m_data), 0, sizeof(T) * static_cast<size_t>(length));
  m_length = length;
  m_owns = true;
}

template <class T>
void vec<T>::clear() {
  releaseArray();
}

// An equal length keeps storage and contents; any other length drops the old values and leaves
// zeros.
template <class T>
void vec<T>::resize(int32_t length) {
  if (length == m_length) return;
  releaseArray();
  allocateArray(length);
}

// Releases first, so a refused mapping leaves the array empty. The caller keeps ownership of p and
// must keep it alive.
template <class T>
bool vec<T>::map(T* p, int32_t length) {
  releaseArray();
  if (p == nullptr || length <= 0)
    throw ErrorValue("vec<T>::map(%p,%ld) failed: invalid parameters.", static_cast<void*>(p),
                     static_cast<long>(length));
  m_owns = false;
  m_data = p;
  m_length = length;
  return true;
}

// When the lengths match, a mapped target stays mapped and the caller's memory is overwritten.
// Otherwise the mapping is dropped for an array of its own. memmove allows for two arrays mapped
// onto overlapping memory.
template <class T>
void vec<T>::assign(const vec& other) {
  if (&other == this) return;
  resize(other.m_length);
  if (m_length > 0) std::memmove(static_cast<void*>(m_data), other.m_data, sizeof(T) * static_cast<size_t>(m_length));
}

template <class T>
std::vector<T> vec<T>::toStdVector() const {
  std::vector<T> values;
  if (m_length > 0) values.assign(m_data, m_data + m_length);
  return values;
}

// 0x1234 becomes 0x3412. One-byte types have nothing to swap and return quietly; half is no
// integral type and throws like the wider ones.
template <class T>
void vec<T>::swapBytes() {
  if constexpr (sizeof(T) == 2 && std::is_integral_v<T>) {
    if (m_data == nullptr) return;
    for (int32_t i = 0; i < m_length; ++i) {
      uint16_t bits;
      std::memcpy(&bits, &m_data[i], 2);
      bits = static_cast<uint16_t>((bits >> 8) | (bits << 8));
      std::memcpy(&m_data[i], &bits, 2);
    }
  } else if constexpr (sizeof(T) > 1 || !std::is_integral_v<T>) {
    throw ErrorValue("vec<T>::swapBytes() : not implemented for that data type");
  }
}

template <class T>
void vec<T>::zero() {
  if (m_data != nullptr && m_length > 0)
    std::memset(static_cast<void*>(m_data), 0, sizeof(T) * static_cast<size_t>(m_length));
}

template <class T>
void vec<T>::fill(T value) {
  if (toDouble(value) == 0.0) {
    zero();
    return;
  }
  for (int32_t i = 0; m_data != nullptr && i < m_length; ++i) m_data[i] = value;
}

template <class T>
void vec<T>::ramp() {
  if (m_data == nullptr) return;
  const double largest = toDouble(std::numeric_limits<T>::max());
  // If the last index does not fit the type, the whole array becomes 0: unsigned char holds a ramp
  // of 256 elements, but not of 257.
  if (static_cast<double>(m_length - 1) > largest) {
    zero();
    return;
  }
  for (int32_t i = 0; i < m_length; ++i) m_data[i] = fromDouble<T>(i);
}

template <class T>
void vec<T>::rampFromTo(T from, T to) {
  if (m_data == nullptr) return;
  if (m_length == 1) {
    m_data[0] = from;
    return;
  }
  if (m_length <= 0) return;
  const double first = toDouble(from);
  // Divided by the length, so the end value is excluded: 0 to 10 over five elements gives 0, 2, 4,
  // 6, 8.
  const double step = (toDouble(to) - first) / m_length;
  for (int32_t i = 0; i < m_length; ++i) m_data[i] = fromDouble<T>(i * step + first);
}

template <class T>
void vec<T>::rampStep(T start, double step) {
  if (m_data == nullptr || m_length <= 0) return;
  const double first = toDouble(start);
  for (int32_t i = 0; i < m_length; ++i) m_data[i] = fromDouble<T>(i * step + first);
}

template <class T>
void vec<T>::gauss(double mean, double sigma) {
  // asin(1) is pi/2, so c is the square root of 2 pi and the curve has unit area; sigma 1 peaks at
  // about 0.3989.
  static const double c = 2.0 * std::sqrt(std::asin(1.0));
  gauss(mean, sigma, 1.0 / (c * sigma));
}

template <class T>
void vec<T>::gauss(double mean, double sigma, double amplitude) {
  if (m_data == nullptr) return;
  // Twice the variance; the value at the mean is the amplitude itself.
  const double d = (sigma + sigma) * sigma;
  for (int32_t i = 0; i < m_length; ++i) {
    const double x = i - mean;
    m_data[i] = fromDouble<T>(std::exp(-(x * x / d)) * amplitude);
  }
}

// An empty array answers 0, which cannot be told from a real maximum of 0; min does the same.
template <class T>
T vec<T>::max() const {
  if (m_data == nullptr) return T(0);
  T m = m_data[0];
  for (int32_t i = 1; i < m_length; ++i)
    if (m_data[i] > m) m = m_data[i];
  return m;
}

template <class T>
T vec<T>::min() const {
  if (m_data == nullptr) return T(0);
  T m = m_data[0];
  for (int32_t i = 1; i < m_length; ++i)
    if (m_data[i] < m) m = m_data[i];
  return m;
}

// Adding in double avoids overflow of narrow types, but 64-bit integers beyond 2^53 may be
// rounded.
template <class T>
double vec<T>::sum() const {
  double total = 0.0;
  for (int32_t i = 0; m_data != nullptr && i < m_length; ++i) total += toDouble(m_data[i]);
  return total;
}

// Using another element type elsewhere fails at link time until it is added here.
template class vec<unsigned char>;
template class vec<signed char>;
template class vec<short>;
template class vec<unsigned short>;
template class vec<int>;
template class vec<unsigned int>;
template class vec<float>;
template class vec<double>;
template class vec<Imath::half>;
template class vec<long long>;
template class vec<unsigned long long>;

}  // namespace Tobel
