/*
 * Copies matrix contents between element types, optionally placed at an offset, clamped to limits,
 * mapped from one range to another or rounded. Plain copies work on whole runs of a line, while
 * the other variants apply a function to each element; both rely on shared conversion helpers, so
 * narrowing behaves alike throughout. Functions that require equal sizes check them before the
 * first write, because the loops take their bounds from the destination alone. The offset copy
 * clips instead of checking.
 */
#include "tobel/matcopy.h"

#include <Imath/half.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "base/ErrorValue.h"
#include "base/FloatToInt.h"

namespace Tobel {

namespace {

using Imath::half;

// Lines are printed before columns: a destination of 480 lines by 640 columns appears as
// [480][640].
template <class D, class S>
void checkSize(const matrix<D>& dst, const matrix<S>& src, const char* name) {
  if (dst.m_aoi.dx != src.m_aoi.dx || dst.m_aoi.dy != src.m_aoi.dy)
    throw ErrorValue("%s: matrices differ in size: [%ld][%ld] != [%ld][%ld]", name, static_cast<long>(dst.m_aoi.dy),
                     static_cast<long>(dst.m_aoi.dx), static_cast<long>(src.m_aoi.dy), static_cast<long>(src.m_aoi.dx));
}

// A double headed for an integer destination: unsigned destinations go
// through a signed 64-bit intermediate, signed ones through a 32-bit one.
template <class D>
D integerFrom(double v) {
  // The wide intermediate keeps the final narrowing a well-defined integer conversion that retains
  // the low bits: 70000.9 becomes 70000 and then 4464 in unsigned short.
  if constexpr (std::is_unsigned_v<D>)
    return static_cast<D>(Kova::truncateToInt64(v));
  else
    return static_cast<D>(Kova::truncateToInt32(v));
}

template <class D, class S>
D convertElement(S v) {
  // The order of the branches matters: equal types return first, so half to half is never routed
  // through float. What reaches the last branch needs no truncation helper, for example int to
  // unsigned char, where -1 becomes 255.
  if constexpr (std::is_same_v<D, S>) {
    return v;
  } else if constexpr (std::is_same_v<D, half>) {
    return half(static_cast<float>(v));
  } else if constexpr (std::is_integral_v<D> && !std::is_integral_v<S>) {
    return integerFrom<D>(static_cast<double>(v));
  } else {
    return static_cast<D>(v);
  }
}

template <class D, class S>
void convertRun(D* dst, const S* src, int64_t count) {
  if constexpr (std::is_same_v<D, S>) {
    // memmove rather than memcpy, since both runs may lie in the same buffer and overlap. The
    // count is in elements and must not be negative, as it is converted to size_t.
    std::memmove(dst, src, static_cast<size_t>(count) * sizeof(D));
  } else {
    for (int64_t i = 0; i < count; ++i) dst[i] = convertElement<D>(src[i]);
  }
}

// Takes its bounds from dst, so callers must have compared the sizes beforehand. The function sees
// only the source value, never the old destination value.
template <class D, class S, class Op>
void forEachRow(matrix<D>& dst, const matrix<S>& src, Op op) {
  for (int32_t y = 0; y < dst.m_aoi.dy; ++y) {
    D* out = dst.line(y);
    const S* in = src.line(y);
    for (int32_t x = 0; x < dst.m_aoi.dx; ++x) out[x] = op(in[x]);
  }
}

void checkThreeByThree(const matrix<double>& m) {
  if (m.m_aoi.dy != 3 || m.m_aoi.dx != 3)
    throw ErrorValue("matcopy: matrices differ in size: [%ld][%ld] != [%ld][%ld]", static_cast<long>(m.m_aoi.dy),
                     static_cast<long>(m.m_aoi.dx), 3L, 3L);
}

}  // namespace

template <class D, class S>
void matcopy(matrix<D>& dst, const matrix<S>& src) {
  checkSize(dst, src, "matcopy");
  // Same start and same padding mean that source and destination are the same elements. The
  // addresses are compared as void pointers because D and S may differ. The size check comes
  // first, so a mismatch throws even for shared memory.
  if (dst.m_aoi_offs == src.m_aoi_offs &&
      static_cast<const void*>(dst.m_aoi_memstart) == static_cast<const void*>(src.m_aoi_memstart))
    return;
  for (int32_t y = 0; y < dst.m_aoi.dy; ++y) convertRun(dst.line(y), src.line(y), dst.m_aoi.dx);
}

template <class D, class S>
void matcopy(matrix<D>& dst, const matrix<S>& src, int row, int column) {
  const int64_t firstRow = std::max(row, 0);
  const int64_t endRow = std::min<int64_t>(static_cast<int64_t>(row) + src.m_aoi.dy, dst.m_aoi.dy);
  const int64_t firstColumn = std::max(column, 0);
  const int64_t endColumn = std::min<int64_t>(static_cast<int64_t>(column) + src.m_aoi.dx, dst.m_aoi.dx);
  // An empty line range just skips the loop, but an empty column range would hand a negative count
  // to convertRun.
  if (endColumn <= firstColumn) return;
  for (int64_t r = firstRow; r < endRow; ++r) {
    D* out = dst.line(static_cast<int32_t>(r)) + firstColumn;
    const S* in = src.line(static_cast<int32_t>(r - row)) + (firstColumn - column);
    convertRun(out, in, endColumn - firstColumn);
  }
}

void matcopy(matrix<double>& dst, const double (&src)[3][3]) {
  checkThreeByThree(dst);
  // Copied line by line because lines of the AOI need not be adjacent in memory, unlike the rows
  // of the array.
  for (int32_t r = 0; r < 3; ++r) std::memcpy(dst.line(r), src[r], sizeof src[r]);
}

void matcopy(double (&dst)[3][3], const matrix<double>& src) {
  checkThreeByThree(src);
  for (int32_t r = 0; r < 3; ++r) std::memcpy(dst[r], src.line(r), sizeof dst[r]);
}

template <class S>
void matcopy_limited(matrix<unsigned short>& dst, const matrix<S>& src, unsigned short low, unsigned short high) {
  checkSize(dst, src, "matcopy_limited");
  forEachRow(dst, src, [low, high](S v) -> unsigned short {
    if constexpr (std::is_integral_v<S>) {
      // Integer values compare by value: a negative int is below any limit.
      const int64_t value = static_cast<int64_t>(v);
      if (value < low) return low;
      if (value > high) return high;
      return static_cast<unsigned short>(value);
    } else {
      // The limits are exact in float and double. Clamping comes before truncation, so 99.9 with a
      // high limit of 100 ends as 99. NaN fails both comparisons and goes to the conversion
      // unclamped.
      S clamped = v;
      if (v < static_cast<S>(low))
        clamped = static_cast<S>(low);
      else if (v > static_cast<S>(high))
        clamped = static_cast<S>(high);
      return integerFrom<unsigned short>(static_cast<double>(clamped));
    }
  });
}

template <class D, class S>
void matrcopy(matrix<D>& dst, const matrix<S>& src, const std::pair<double, double>& dstRange,
              const std::pair<double, double>& srcRange) {
  // This shortcut does not clamp: source values outside the range are copied as they are.
  if (dstRange.first == srcRange.first && dstRange.second == srcRange.second) {
    matcopy(dst, src);
    return;
  }
  checkSize(dst, src, "matrcopy");
  const double low = dstRange.first;
  const double high = dstRange.second;
  // The source range must have a non-zero width, as it is the divisor. Mapping (0, 4095) onto (0,
  // 255) turns 2048 into about 127.53, which an integer destination truncates to 127.
  const double scale = (high - low) / (srcRange.second - srcRange.first);
  const double offset = low - srcRange.first * scale;
  forEachRow(dst, src, [=](S v) -> D {
    double x = static_cast<double>(v) * scale;
    x += offset;
    // The clamp expects dstRange in ascending order. An inverted mapping is obtained by reversing
    // srcRange instead: (4095, 0) onto (0, 255) sends 0 to 255.
    if (low > x)
      x = low;
    else if (high < x)
      x = high;
    if constexpr (std::is_integral_v<D>)
      return integerFrom<D>(x);
    else
      return static_cast<D>(x);
  });
}

template <class D, class S>
void matround(matrix<D>& dst, const matrix<S>& src) {
  checkSize(dst, src, "matround");
  forEachRow(dst, src, [](S v) -> D {
    const double x = static_cast<double>(v);
    // The conversion truncates toward zero, so the half must point away from zero: 2.5 becomes 3.0
    // and gives 3, -2.5 becomes -3.0 and gives -3.
    return integerFrom<D>(x >= 0 ? x + 0.5 : x - 0.5);
  });
}

#define LUMORA_MATCOPY(D, S) template void matcopy<D, S>(matrix<D>&, const matrix<S>&);
// Adds the offset overload for the same pair. Pairs listed with LUMORA_MATCOPY alone can only be
// copied as whole AOIs, and using an unlisted pair from another file fails at link time.
#define LUMORA_MATCOPY_BOTH(D, S) \
  LUMORA_MATCOPY(D, S)            \
  template void matcopy<D, S>(matrix<D>&, const matrix<S>&, int, int);

LUMORA_MATCOPY_BOTH(unsigned char, unsigned char)
LUMORA_MATCOPY(unsigned char, unsigned short)
LUMORA_MATCOPY(unsigned char, int)
LUMORA_MATCOPY(unsigned char, unsigned int)
LUMORA_MATCOPY(unsigned char, float)
LUMORA_MATCOPY(unsigned char, double)
LUMORA_MATCOPY(signed char, signed char)
LUMORA_MATCOPY_BOTH(short, signed char)
LUMORA_MATCOPY_BOTH(short, unsigned char)
LUMORA_MATCOPY_BOTH(short, short)
LUMORA_MATCOPY_BOTH(unsigned short, unsigned char)
LUMORA_MATCOPY_BOTH(unsigned short, unsigned short)
LUMORA_MATCOPY_BOTH(unsigned short, int)
LUMORA_MATCOPY_BOTH(unsigned short, unsigned int)
LUMORA_MATCOPY_BOTH(unsigned short, float)
LUMORA_MATCOPY_BOTH(unsigned short, double)
LUMORA_MATCOPY_BOTH(int, unsigned char)
LUMORA_MATCOPY_BOTH(int, unsigned short)
LUMORA_MATCOPY_BOTH(int, int)
LUMORA_MATCOPY_BOTH(unsigned int, unsigned char)
LUMORA_MATCOPY_BOTH(unsigned int, unsigned short)
LUMORA_MATCOPY_BOTH(unsigned int, unsigned int)
LUMORA_MATCOPY_BOTH(float, unsigned short)
LUMORA_MATCOPY_BOTH(float, int)
LUMORA_MATCOPY_BOTH(float, unsigned int)
LUMORA_MATCOPY_BOTH(float, float)
LUMORA_MATCOPY_BOTH(double, signed char)
LUMORA_MATCOPY_BOTH(double, unsigned char)
LUMORA_MATCOPY_BOTH(double, short)
LUMORA_MATCOPY_BOTH(double, unsigned short)
LUMORA_MATCOPY_BOTH(double, int)
LUMORA_MATCOPY_BOTH(double, unsigned int)
LUMORA_MATCOPY_BOTH(double, float)
LUMORA_MATCOPY_BOTH(double, double)
LUMORA_MATCOPY(half, double)
LUMORA_MATCOPY(half, half)

#define LUMORA_MATCOPY_LIMITED(S) \
  template void matcopy_limited<S>(matrix<unsigned short>&, const matrix<S>&, unsigned short, unsigned short);
LUMORA_MATCOPY_LIMITED(unsigned char)
LUMORA_MATCOPY_LIMITED(unsigned short)
LUMORA_MATCOPY_LIMITED(int)
LUMORA_MATCOPY_LIMITED(unsigned int)
LUMORA_MATCOPY_LIMITED(float)
LUMORA_MATCOPY_LIMITED(double)

#define LUMORA_MATRCOPY(D, S)                                                                       \
  template void matrcopy<D, S>(matrix<D>&, const matrix<S>&, const std::pair<double, double>&, \
                               const std::pair<double, double>&);
LUMORA_MATRCOPY(unsigned char, unsigned short)
LUMORA_MATRCOPY(unsigned char, int)
LUMORA_MATRCOPY(unsigned char, unsigned int)
LUMORA_MATRCOPY(unsigned char, float)
LUMORA_MATRCOPY(unsigned char, double)
LUMORA_MATRCOPY(unsigned short, unsigned short)
LUMORA_MATRCOPY(unsigned short, int)
LUMORA_MATRCOPY(unsigned short, unsigned int)
LUMORA_MATRCOPY(unsigned short, float)
LUMORA_MATRCOPY(unsigned short, double)
LUMORA_MATRCOPY(int, int)
LUMORA_MATRCOPY(float, float)
LUMORA_MATRCOPY(double, double)

#define LUMORA_MATROUND(D, S) template void matround<D, S>(matrix<D>&, const matrix<S>&);
LUMORA_MATROUND(unsigned short, float)
LUMORA_MATROUND(unsigned short, double)
LUMORA_MATROUND(int, float)
LUMORA_MATROUND(int, double)

}  // namespace Tobel
