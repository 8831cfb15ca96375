/*
 * Computes mean, variance, standard deviation and a table-mapped mean over the image elements
 * picked by a mask. One visitor validates the arguments, applies the mask and hands each selected
 * value to a callback as a double, so the statistics differ only in what they accumulate. The
 * variance visits the image twice, first for the mean and then for the deviations, and the
 * standard deviation is derived from it.
 */
#include "tobel/maskedstatistics.h"

#include <cmath>

#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "tobel/MatrixSizeCheck.h"
#include "tobel/vec.h"

namespace Tobel {

namespace {

// Visits the selected elements in line order; returns how many there were.
template <class T, class S, class F>
uint32_t forEachSelected(const char* name, const matrix<T>& image, const matrix<S>& goodmask, int32_t masktype, F f) {
  if (!detail::sameAOISize(image, goodmask))
    throw ErrorValue("Tobel::%s(): size of image (%ldx%ld) and goodmask (%ldx%ld) differ", name,
                     static_cast<long>(image.m_aoi.dx), static_cast<long>(image.m_aoi.dy),
                     static_cast<long>(goodmask.m_aoi.dx), static_cast<long>(goodmask.m_aoi.dy));
  if (masktype != 0 && masktype != 1)
    throw ErrorValue("%s(): internal error: invalid masktype %ld", name, static_cast<long>(masktype));
  // With masktype 1 this is false, so a mask value of 5 is skipped and a mask value of 0 is
  // selected.
  const bool selectNonZero = masktype == 0;
  uint32_t count = 0;
  for (int32_t y = 0; y < image.m_aoi.dy; ++y) {
    const T* row = image.line(y);
    const S* mask = goodmask.line(y);
    for (int32_t x = 0; x < image.m_aoi.dx; ++x) {
      if ((mask[x] != 0) != selectNonZero) continue;
      ++count;
      f(static_cast<double>(row[x]));
    }
  }
  return count;
}

// The name is passed through so that errors and the warning mention the public function that was
// called. With an empty selection mean is left untouched and false is returned, which avoids
// dividing by zero.
template <class T, class S>
bool maskedMean(const char* name, const matrix<T>& image, const matrix<S>& goodmask, int32_t masktype, double& mean,
                uint32_t& count) {
  double sum = 0.0;
  count = forEachSelected(name, image, goodmask, masktype, [&sum](double v) { sum += v; });
  if (count == 0) {
    logWarning("Tobel::%s(): no good pixel in goodmask - returning 0.0", name);
    return false;
  }
  mean = sum / static_cast<double>(count);
  return true;
}

}  // namespace

template <class T, class S>
double mat_maskedAverage_d(const matrix<T>& image, const matrix<S>& goodmask, int32_t masktype) {
  double mean = 0.0;
  uint32_t count = 0;
  return maskedMean("mat_maskedAverage_d", image, goodmask, masktype, mean, count) ? mean : 0.0;
}

template <class T, class S>
double mat_maskedVariance_d(const matrix<T>& image, const matrix<S>& goodmask, int32_t masktype) {
  double mean = 0.0;
  uint32_t count = 0;
  if (!maskedMean("mat_maskedVariance_d", image, goodmask, masktype, mean, count)) return 0.0;
  // A single element has no spread, and the divisor count - 1 would be 0.
  if (count == 1) return 0.0;
  // Deviations from the mean: a sum of squares less the squared sum cancels
  // on flat regions of large values.
  double squares = 0.0;
  forEachSelected("mat_maskedVariance_d", image, goodmask, masktype,
                  [&](double v) { squares += (v - mean) * (v - mean); });
  // For the values 2, 4 and 6 the mean is 4 and the squares add up to 8, so the variance is 8 / 2
  // = 4.
  return squares / (static_cast<double>(count) - 1.0);
}

template <class T, class S>
double mat_maskedStdDev_d(const matrix<T>& image, const matrix<S>& goodmask, int32_t masktype) {
  // Errors and warnings raised from here carry the name of the variance function.
  return std::sqrt(mat_maskedVariance_d(image, goodmask, masktype));
}

double mat_maskedAverageWithLUT_d(const matrix<unsigned short>& image, const vec<unsigned short>& lut,
                                  const matrix<unsigned char>& goodmask) {
  // Checked ahead of the visitor's own size test so that the message names this function in its
  // own format.
  if (!detail::sameAOISize(image, goodmask))
    throw ErrorValue("matrix<T,S>::mat_maskedAverageWithLUT_d : size of image (%ldx%ld) and goodmask (%ldx%ld) differ",
                     static_cast<long>(image.m_aoi.dx), static_cast<long>(image.m_aoi.dy),
                     static_cast<long>(goodmask.m_aoi.dx), static_cast<long>(goodmask.m_aoi.dy));
  // An empty table gives -1, so every selected value then counts as outside.
  const int64_t highest = static_cast<int64_t>(lut.m_length) - 1;
  double sum = 0.0;
  uint32_t outside = 0;
  const uint32_t count = forEachSelected("mat_maskedAverageWithLUT_d", image, goodmask, 0, [&](double v) {
    // The elements are unsigned, so only the upper end needs a test. Values outside are counted
    // without touching the table, which lets the error report their total rather than just the
    // first one.
    if (v > highest)
      ++outside;
    else
      sum += lut.m_data[static_cast<int32_t>(v)];
  });
  if (outside != 0)
    throw ErrorValue("matrix<T,S>::mat_maskedAverageWithLUT_d : %lu pixels are out of lut range (0..%lu)",
                     static_cast<unsigned long>(outside), static_cast<unsigned long>(highest));
  return sum / static_cast<double>(count);
}

// The templates are defined in this source file, so other files can link only against the (image,
// mask) pairs instantiated below.
#define LUMORA_MASKED(T, S)                                                                \
  template double mat_maskedAverage_d<T, S>(const matrix<T>&, const matrix<S>&, int32_t);  \
  template double mat_maskedVariance_d<T, S>(const matrix<T>&, const matrix<S>&, int32_t); \
  template double mat_maskedStdDev_d<T, S>(const matrix<T>&, const matrix<S>&, int32_t);

LUMORA_MASKED(unsigned short, unsigned char)
LUMORA_MASKED(unsigned short, short)
LUMORA_MASKED(int, unsigned char)
LUMORA_MASKED(unsigned int, unsigned char)
LUMORA_MASKED(double, unsigned char)

}  // namespace Tobel
