#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Tobel {

// One-dimensional array of T: either an owned, zero-initialised array or a
// view ("map") onto memory somebody else owns. No sharing between vectors:
// copies are deep.
//
// Compiled for unsigned char, signed char, short, unsigned short, int,
// unsigned int, float, double, half, long long and unsigned long long.
template <class T>
class vec {
 public:
  vec() = default;
  // Owned zero-filled array; empty for a length of 0 or less.
  explicit vec(int32_t length);
  // A view of length elements at p; throws as map does.
  vec(T* p, int32_t length);
  // Deep copy, like assign.
  vec(const vec& other);
  vec& operator=(const vec& other);
  vec& operator=(const std::vector<T>& values);
  ~vec();

  void clear();
  // Keeps everything at the current length; otherwise releases and
  // allocates length zero elements (nothing of the old contents survives).
  void resize(int32_t length);
  // Makes the vector a view of length elements at p; throws ErrorValue for
  // a null pointer or a length below 1 (the vector is then empty).
  bool map(T* p, int32_t length);
  // Deep copy; at equal lengths the values go into the existing (possibly
  // mapped) memory.
  void assign(const vec& other);
  std::vector<T> toStdVector() const;

  T& operator[](int32_t i) { return m_data[i]; }
  const T& operator[](int32_t i) const { return m_data[i]; }
  T* data() { return m_data; }
  const T* data() const { return m_data; }
  int32_t length() const { return m_length; }

  // Reverses the bytes of 2-byte elements; nothing for 1-byte elements;
  // throws ErrorValue for wider elements.
  void swapBytes();
  // A value equal to zero clears the bytes (so -0.0 stores +0.0).
  void fill(T value);
  void zero();
  // Element i becomes i; all zeros when the last index does not fit into T.
  void ramp();
  // Element i becomes from + i * (to - from) / length.
  void rampFromTo(T from, T to);
  void rampStep(T start, double step);
  // The normalised Gaussian density sampled at the indices.
  void gauss(double mean, double sigma);
  void gauss(double mean, double sigma, double amplitude);
  // Plain sequential reductions; an empty vector gives 0.
  T max() const;
  T min() const;
  double sum() const;

  // Raw form: exactly length elements, no header. Byte-order codes 0 and 2
  // keep the machine's order; any other code reverses 2-byte elements and
  // is refused for wider ones. Failures throw ErrorValue.
  bool freadRAW(FILE* fin, int byteOrder);
  bool fwriteRAW(FILE* fout, int byteOrder);
  bool readRAW(std::string fileName, int byteOrder);
  bool writeRAW(std::string fileName, int byteOrder);
  // One line per element, optionally preceded by its index and three blanks.
  bool writeASCII(std::string fileName, bool withIndex, const char* format);
  // The printf format of one element and its line feed.
  static const char* defaultFormat();

  int32_t m_length = 0;
  T* m_data = nullptr;
  bool m_owns = false;

 private:
  void releaseArray();
  void allocateArray(int32_t length);
};

}  // namespace Tobel
