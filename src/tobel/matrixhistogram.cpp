/*
 * Counts matrix elements into one- and two-dimensional histograms and reads quantiles back from
 * the finished counts. The mathist2D overloads hand over to countJoint, which turns each pair of
 * values into a column and a line through scaleOf and binOf. The one-dimensional forms share
 * countValues, which fills the vector and returns the sum that the sum and mean variants pass on.
 * Both counting paths clear the histogram first, so counts do not build up over several calls. The
 * quantile functions work on the counts alone: threshold turns the percentage into a number of
 * counts, and they walk the bins until it is reached.
 */
#include "tobel/matrixhistogram.h"

#include <cmath>
#include <type_traits>

#include "base/ErrorValue.h"
#include "base/FloatToInt.h"
#include "base/LogFrontEnds.h"
#include "tobel/MatrixSizeCheck.h"
#include "tobel/vec.h"

namespace Tobel {

namespace {

// The bin of one range: a truncated, scaled offset, or -1 when it is not a
// finite number within the signed 32-bit range.
int64_t binOf(double value, float low, double scale) {
  const double scaled = (value - static_cast<double>(low)) * scale;
  // The open bounds are one step wider than the int32 range because truncation drops the fraction:
  // -2147483648.5 still becomes -2147483648. The negated test also catches NaN, for which both
  // comparisons are false.
  if (!(scaled > -2147483649.0 && scaled < 2147483648.0)) return -1;
  return Kova::truncateToInt32(scaled);
}

// Bins per unit of value. With bins - 1 the high bound itself falls into the last bin: 5 bins over
// 0 to 8 give 0.5, so 8 goes to bin 4 and 7 to bin 3. Equal bounds make the scale infinite or NaN,
// and binOf then answers -1 for each value.
double scaleOf(int32_t bins, HistRange range) {
  return static_cast<double>(bins - 1) / static_cast<double>(range.second - range.first);
}

// Common body of both mathist2D overloads; a null goodmask means that every element takes part.
// The return value is true in each case, as failures leave by exception.
template <class H, class T>
bool countJoint(matrix<H>& hist, const matrix<T>& image1, HistRange range1, const matrix<T>& image2, HistRange range2,
                const matrix<unsigned char>* goodmask) {
  // The size checks throw plain causes, and the handler below puts the function name in front of
  // them once.
  try {
    if (!detail::sameAOISize(image1, image2)) throw ErrorValue("source images must have same size");
    if (goodmask != nullptr && !detail::sameAOISize(*goodmask, image2))
      throw ErrorValue("goodmask and source images must have same size");
  } catch (const ErrorValue& error) {
    throw ErrorValue("mathist2D: %s", error.message.c_str());
  }
  const int32_t W = hist.m_aoi.dx;
  const int32_t H_ = hist.m_aoi.dy;
  // The axes are crossed on purpose: image2 with range2 selects the column, image1 with range1 the
  // line.
  const double scaleX = scaleOf(W, range2);
  const double scaleY = scaleOf(H_, range1);
  hist.zero();
  uint32_t outside = 0;
  for (int32_t r = 0; r < image1.m_aoi.dy; ++r) {
    const T* a = image1.line(r);
    const T* b = image2.line(r);
    const unsigned char* mask = goodmask != nullptr ? goodmask->line(r) : nullptr;
    for (int32_t c = 0; c < image1.m_aoi.dx; ++c) {
      // Masked elements are skipped before binning, so they do not appear in the count of outside
      // pixels either.
      if (mask != nullptr && mask[c] == 0) continue;
      const int64_t x = binOf(static_cast<double>(b[c]), range2.first, scaleX);
      const int64_t y = binOf(static_cast<double>(a[c]), range1.first, scaleY);
      // The test is on bins, not values. With 5 bins over 0 to 8, a 9 scales to 4.5 and still
      // counts in bin 4, while a 10 gives bin 5 and is left out.
      if (x < 0 || x >= W || y < 0 || y >= H_) {
        ++outside;
        continue;
      }
      H& counter = hist.line(static_cast<int32_t>(y))[x];
      // The addition is done unsigned because overflow of a signed int counter would be undefined.
      counter = static_cast<H>(static_cast<uint32_t>(counter) + 1u);
    }
  }
  logDebug("mathist2D: %lu pixels out of range", static_cast<unsigned long>(outside));
  return true;
}

// Counts every AOI element into its bin and returns the sum of the values.
template <class T, class H>
double countValues(const matrix<T>& image, vec<H>& hist, int32_t width) {
  const int32_t L = hist.m_length;
  // Bins 0 and L - 1 must exist, since the clamping below sends values to them without a further
  // check.
  if (L < 1 || hist.m_data == nullptr) throw ErrorValue("mathist: the histogram vector has no elements");
  hist.fill(H(0));
  double sum = 0.0;
  for (int32_t y = 0; y < image.m_aoi.dy; ++y) {
    const T* row = image.line(y);
    for (int32_t x = 0; x < image.m_aoi.dx; ++x) {
      const T v = row[x];
      // The sum takes the value as it is, before width and clamping change its bin, so negative
      // and very large values enter it in full.
      sum += static_cast<double>(v);
      int64_t bin = 0;
      // A width of 1 or less, zero included, uses the value itself, which also rules out a
      // division by zero. With width 10 and 16 bins, 57 goes to bin 5 and 300 to bin 30, which the
      // next line lowers to 15.
      if (v > 0) bin = width > 1 ? static_cast<int64_t>(v) / width : static_cast<int64_t>(v);
      if (bin > L - 1) bin = L - 1;
      H& counter = hist.m_data[bin];
      counter = static_cast<H>(counter + 1u);
    }
  }
  return sum;
}

// Number of counts that make up Q percent, rounded down: 7 counts and Q = 50 give 3.
template <class H>
uint32_t threshold(const vec<H>& hist, double Q) {
  uint32_t total = 0;
  for (int32_t i = 0; i < hist.m_length; ++i) total += static_cast<uint32_t>(hist.m_data[i]);
  return static_cast<uint32_t>(Kova::truncateToInt64(Q / 100.0 * static_cast<double>(total)));
}

}  // namespace

template <class H, class T>
bool mathist2D(matrix<H>& hist, const matrix<T>& image1, HistRange range1, const matrix<T>& image2, HistRange range2) {
  return countJoint(hist, image1, range1, image2, range2, nullptr);
}

template <class H, class T>
bool mathist2D(matrix<H>& hist, const matrix<T>& image1, HistRange range1, const matrix<T>& image2, HistRange range2,
               const matrix<unsigned char>& goodmask) {
  return countJoint(hist, image1, range1, image2, range2, &goodmask);
}

template <class T, class H>
void mathist(const matrix<T>& image, vec<H>& hist) {
  countValues(image, hist, 1);
}

template <class T, class H>
void mathist(const matrix<T>& image, vec<H>& hist, int32_t width) {
  countValues(image, hist, width);
}

template <class T, class H>
void mathistSum(const matrix<T>& image, vec<H>& hist, double& sum) {
  sum = countValues(image, hist, 1);
}

template <class T, class H>
void mathistSum(const matrix<T>& image, vec<H>& hist, int32_t width, double& sum) {
  sum = countValues(image, hist, width);
}

// The element count is multiplied in double, so large AOIs do not overflow 32 bits. An AOI without
// elements divides 0 by 0 and yields NaN.
template <class T, class H>
void mathistAverage(const matrix<T>& image, vec<H>& hist, double& average) {
  average = countValues(image, hist, 1) / (static_cast<double>(image.m_aoi.dx) * image.m_aoi.dy);
}

template <class T, class H>
void mathistAverage(const matrix<T>& image, vec<H>& hist, int32_t width, double& average) {
  average = countValues(image, hist, width) / (static_cast<double>(image.m_aoi.dx) * image.m_aoi.dy);
}

// Adds counts from the last bin downwards until the threshold is met. For counts 4, 3, 2, 1 and Q
// = 25 the limit is 2: bin 3 brings 1, bin 2 brings 3, so the result is 2. A limit of 0 returns
// the last bin at once.
template <class H>
int32_t mathistHquantil(const vec<H>& hist, double Q) {
  const uint32_t limit = threshold(hist, Q);
  uint32_t running = 0;
  for (int32_t i = hist.m_length - 1; i >= 0; --i) {
    running += static_cast<uint32_t>(hist.m_data[i]);
    if (running >= limit) return i;
  }
  // Reached for a vector without bins or when the limit exceeds the total, as with Q = 150: 200
  // counts give a limit of 300, and 100 are reported missing.
  throw ErrorValue("mathistHquantil<T>: %ld missing for Q=%f", static_cast<long>(limit - running), Q);
}

// Mirror image of mathistHquantil: for the same counts 4, 3, 2, 1 and Q = 25, bin 0 already holds
// 4 and is returned.
template <class H>
int32_t mathistLquantil(const vec<H>& hist, double Q) {
  const uint32_t limit = threshold(hist, Q);
  uint32_t running = 0;
  for (int32_t i = 0; i < hist.m_length; ++i) {
    running += static_cast<uint32_t>(hist.m_data[i]);
    if (running >= limit) return i;
  }
  throw ErrorValue("mathistLquantil<T>: %ld missing for Q=%f", static_cast<long>(limit - running), Q);
}

// The templates are defined in this source file, so other sources can link only against the pairs
// instantiated below. The two-dimensional macros take the counter type first, the one-dimensional
// ones the image type first.
#define LUMORA_HIST2D(H, T) \
  template bool mathist2D<H, T>(matrix<H>&, const matrix<T>&, HistRange, const matrix<T>&, HistRange);
#define LUMORA_HIST2D_MASKED(H, T)                                                                    \
  template bool mathist2D<H, T>(matrix<H>&, const matrix<T>&, HistRange, const matrix<T>&, HistRange, \
                                const matrix<unsigned char>&);
#define LUMORA_HIST(T, H) template void mathist<T, H>(const matrix<T>&, vec<H>&);
#define LUMORA_HIST_WIDTH(T, H)                                                \
  template void mathist<T, H>(const matrix<T>&, vec<H>&, int32_t);             \
  template void mathistSum<T, H>(const matrix<T>&, vec<H>&, double&);          \
  template void mathistSum<T, H>(const matrix<T>&, vec<H>&, int32_t, double&); \
  template void mathistAverage<T, H>(const matrix<T>&, vec<H>&, double&);      \
  template void mathistAverage<T, H>(const matrix<T>&, vec<H>&, int32_t, double&);
#define LUMORA_QUANTILES(H)                                   \
  template int32_t mathistHquantil<H>(const vec<H>&, double); \
  template int32_t mathistLquantil<H>(const vec<H>&, double);

LUMORA_HIST2D(unsigned int, unsigned short)
LUMORA_HIST2D_MASKED(int, unsigned short)
LUMORA_HIST2D_MASKED(int, double)
LUMORA_HIST2D_MASKED(unsigned int, unsigned short)
LUMORA_HIST2D_MASKED(unsigned int, float)
LUMORA_HIST2D_MASKED(unsigned int, double)

LUMORA_HIST(unsigned short, unsigned short)
LUMORA_HIST(unsigned short, int)
LUMORA_HIST(unsigned short, unsigned int)
LUMORA_HIST(int, int)
LUMORA_HIST_WIDTH(unsigned short, int)
LUMORA_HIST_WIDTH(int, int)

LUMORA_QUANTILES(int)
LUMORA_QUANTILES(unsigned int)

}  // namespace Tobel
