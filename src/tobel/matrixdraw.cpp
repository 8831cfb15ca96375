// Outlines and synthetic test patterns drawn into matrices.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "base/ErrorValue.h"
#include "base/FloatToInt.h"
#include "base/LogFrontEnds.h"
#include "tobel/ElementConversion.h"
#include "tobel/MatrixTypes.h"
#include "tobel/matrix.h"

namespace Tobel {

using detail::fromDouble;
using detail::toDouble;

namespace {

constexpr double kPi = 3.141592653589793;

// count must be positive, since a count of 0 would give -1; the callers return early on an empty
// AOI. Positions outside are pulled to the nearest edge.
int32_t clampToCount(int32_t v, int32_t count) {
  if (v < 0) return 0;
  if (v >= count) return count - 1;
  return v;
}

// A value rounded half away from zero to a signed 32-bit integer, then
// stored into T (integers keep the low bits, 64-bit types sign-extend).
template <class T>
T fromRounded(double v) {
  const int32_t rounded = Kova::truncateToInt32(std::round(v));
  if constexpr (std::is_integral_v<T>)
    return static_cast<T>(rounded);
  else
    return T(static_cast<float>(rounded));
}

// The level around which zonePlate swings: 127.5 for unsigned char, and 0 for signed and floating
// types, which can go negative.
template <class T>
double middleOfRange() {
  if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>)
    return 0.5 * static_cast<double>(std::numeric_limits<T>::max());
  else
    return 0.0;
}

// Peaks at amplitude in the centre and falls to about 0.61 of it one sigma away along an axis.
// Both sigmas must be non-zero.
double gaussAt(double y, double x, double cy, double cx, double sigmaY, double sigmaX, double amplitude) {
  return amplitude *
         std::exp(-(x - cx) * (x - cx) / (2.0 * sigmaX * sigmaX) - (y - cy) * (y - cy) / (2.0 * sigmaY * sigmaY));
}

}  // namespace

template <class T>
void matrix<T>::drawRect(const AOI& rect, T value, uint32_t pattern, int32_t thickness) {
  if (rect.dx <= 0 || rect.dy <= 0 || m_aoi.dx <= 0 || m_aoi.dy <= 0) return;
  const int32_t x0 = clampToCount(rect.x, m_aoi.dx);
  // The last column is computed in 64 bits and limited before narrowing, so a huge rectangle
  // cannot wrap to a negative edge.
  const int32_t x1 = clampToCount(
      static_cast<int32_t>(std::clamp<int64_t>(int64_t{rect.x} + rect.dx - 1, INT32_MIN, INT32_MAX)), m_aoi.dx);
  const int32_t y0 = clampToCount(rect.y, m_aoi.dy);
  const int32_t y1 = clampToCount(
      static_cast<int32_t>(std::clamp<int64_t>(int64_t{rect.y} + rect.dy - 1, INT32_MIN, INT32_MAX)), m_aoi.dy);
  // Limits the rings so that opposite edges do not cross. Ten columns by six lines give min(5 / 2,
  // 9 / 2) = 2 rings; the lower limit of 1 still lets a rectangle one line high be drawn.
  const int32_t most = std::max(std::min((y1 - y0) / 2, (x1 - x0) / 2), 1);
  if (thickness > most) {
    logDebug("new thickness = %ld", static_cast<long>(most));
    thickness = most;
  }
  for (int32_t i = 0; i < thickness; ++i) {
    auto across = [&](int32_t y) {
      T* row = line(y);
      // The pattern is tested against the absolute AOI column, not the distance from x0, so dashes
      // stay in step between rectangles. Pattern 1 writes the odd columns, and column 0 matches no
      // pattern along this edge.
      for (int32_t c = x0; c <= x1; ++c)
        if ((pattern & static_cast<uint32_t>(c)) != 0) row[c] = value;
    };
    auto down = [&](int32_t x) {
      for (int32_t r = y0; r <= y1; ++r)
        if ((pattern & static_cast<uint32_t>(r)) != 0) line(r)[x] = value;
    };
    across(y0 + i);
    down(x0 + i);
    down(x1 - i);
    across(y1 - i);
  }
}

template <class T>
void matrix<T>::fillCircle(double cy, double cx, double radius, T value) {
  if (m_aoi.dx <= 0 || m_aoi.dy <= 0) return;
  // The box, with a margin of 2, only limits the search; the distance test below decides what is
  // written.
  const int32_t x0 = clampToCount(Kova::truncateToInt32(cx - radius - 2), m_aoi.dx);
  const int32_t x1 = clampToCount(Kova::truncateToInt32(cx + radius + 2), m_aoi.dx);
  const int32_t y0 = clampToCount(Kova::truncateToInt32(cy - radius - 2), m_aoi.dy);
  const int32_t y1 = clampToCount(Kova::truncateToInt32(cy + radius + 2), m_aoi.dy);
  for (int32_t y = y0; y <= y1; ++y) {
    T* row = line(y);
    for (int32_t x = x0; x <= x1; ++x)
      if (radius * radius >= (x - cx) * (x - cx) + (y - cy) * (y - cy)) row[x] = value;
  }
}

// The range checks run before any element is written and keep the whole box inside the AOI, so the
// loops need no clamping. sum and count may be null and are set only on success.
template <class T>
ErrorValue matrix<T>::drawDot(double cy, double cx, double radius, bool bright, T* sum, int* count) {
  const long lastColumn = static_cast<long>(m_aoi.dx) - 1;
  const long lastLine = static_cast<long>(m_aoi.dy) - 1;
  const double left = cx - radius;
  const double right = cx + radius;
  const double top = cy - radius;
  const double bot = cy + radius;
  if (radius < 1) return ErrorValue(ParamErr, "radius=%f to small, min=1.0", radius);
  if (radius > (m_aoi.dx + m_aoi.dy) / 4) return ErrorValue(ParamErr, "radius=%f to large", radius);
  if (cx < 1) return ErrorValue(ParamErr, "cx=%f too small, min=1", cx);
  if (cx > lastColumn) return ErrorValue(ParamErr, "cx=%f too large, max=%ld", cx, lastColumn);
  if (cy < 1) return ErrorValue(ParamErr, "cy=%f too small, min=1", cy);
  if (cy > lastLine) return ErrorValue(ParamErr, "cy=%f too large, max=%ld", cy, lastLine);
  if (left < 1)
    return ErrorValue(ParamErr, "dot is not completely inside image: cx=%f, radius=%f, left=%f, min=1", cx, radius,
                      left);
  if (right > lastColumn)
    return ErrorValue(ParamErr, "dot is not completely inside image: cx=%f, radius=%f, right=%f, max=%ld", cx, radius,
                      right, lastColumn);
  if (top < 1)
    return ErrorValue(ParamErr, "dot is not completely inside image: cy=%f, radius=%f, top=%f, min=1", cy, radius, top);
  if (bot > lastLine)
    return ErrorValue(ParamErr, "dot is not completely inside image: cy=%f, radius=%f, bot=%f, max=%ld", cy, radius,
                      bot, lastLine);
  const int background = bright ? 0 : 65535;
  const float fcx = static_cast<float>(cx);
  const float fcy = static_cast<float>(cy);
  const float r2 = static_cast<float>(radius * radius);
  const float w = static_cast<float>(kPi / radius);
  T total = T(0);
  int written = 0;
  // Leaving out the line at ceil(bot) loses nothing: when bot is whole, that line lies at least
  // radius away and would fail the strict distance test.
  for (int32_t y = static_cast<int32_t>(std::floor(top)); y < static_cast<int32_t>(std::ceil(bot)); ++y) {
    T* row = line(y);
    for (int32_t x = static_cast<int32_t>(std::floor(left)); x < static_cast<int32_t>(std::ceil(right)); ++x) {
      const float ddx = static_cast<float>(x) - fcx;
      const float ddy = static_cast<float>(y) - fcy;
      const float d2 = ddx * ddx + ddy * ddy;
      if (!(r2 > d2)) continue;
      // A pixel that differs from the background ends the drawing here; dot pixels written before
      // it keep their new values.
      if (toDouble(row[x]) != background)
        return ErrorValue(DataErr, "image is not %d at dot position: this[%ld][%ld]=%d", background,
                          static_cast<long>(y), static_cast<long>(x), Kova::truncateToInt32(toDouble(row[x])));
      // p falls from 1 in the centre, where the cosine is 1, through about 0.5 at half the radius
      // to 0 at the rim, so the dot blends into the background.
      const double p = 0.5 + 0.5 * static_cast<double>(std::cos(std::sqrt(d2) * w));
      row[x] = fromRounded<T>(bright ? 65535.0 * p : 65535.0 * (1.0 - p));
      total = detail::combine<detail::Op::Add>(total, row[x]);
      ++written;
    }
  }
  if (sum != nullptr) *sum = total;
  if (count != nullptr) *count = written;
  return ErrorValue();
}

// Overwrites every AOI element, whereas gaussSpotThresholded leaves those below its threshold
// unchanged.
template <class T>
void matrix<T>::gaussSpot(double cy, double cx, double sigmaY, double sigmaX, double amplitude) {
  for (int32_t y = 0; y < m_aoi.dy; ++y) {
    T* row = line(y);
    for (int32_t x = 0; x < m_aoi.dx; ++x) row[x] = fromDouble<T>(gaussAt(y, x, cy, cx, sigmaY, sigmaX, amplitude));
  }
}

template <class T>
void matrix<T>::gaussSpotThresholded(double cy, double cx, double sigmaY, double sigmaX, double amplitude,
                                     double threshold) {
  const double ratio = threshold / amplitude;
  // Outside (0, 1) the spot never reaches the threshold inside a finite box.
  if (!(ratio > 0.0 && ratio < 1.0) || m_aoi.dx <= 0 || m_aoi.dy <= 0) return;
  const double g = std::log(ratio);
  // Solves amplitude * exp(-d * d / (2 * sigma * sigma)) = threshold for d and adds a fifth as
  // margin. Amplitude 100, threshold 50 and sigma 10 give d of about 11.8 and a half-height of
  // about 14.1. The ratio check keeps g negative and the root real.
  const double ry = 1.2 * std::sqrt(-2.0 * sigmaY * sigmaY * g);
  const double rx = 1.2 * std::sqrt(-2.0 * sigmaX * sigmaX * g);
  // A spot wholly outside gives an empty range instead of being pulled to the edge: cx = -50 with
  // rx = 14 gives x1 = -36, below x0 = 0.
  const int32_t x0 = std::max(Kova::truncateToInt32(cx - rx), 0);
  const int32_t x1 = std::min(Kova::truncateToInt32(cx + rx), m_aoi.dx - 1);
  const int32_t y0 = std::max(Kova::truncateToInt32(cy - ry), 0);
  const int32_t y1 = std::min(Kova::truncateToInt32(cy + ry), m_aoi.dy - 1);
  for (int32_t y = y0; y <= y1; ++y) {
    T* row = line(y);
    for (int32_t x = x0; x <= x1; ++x) {
      const double v = gaussAt(y, x, cy, cx, sigmaY, sigmaX, amplitude);
      if (v >= threshold) row[x] = fromDouble<T>(v);
    }
  }
}

template <class T>
void matrix<T>::zonePlate(double cy, double cx, double amplitude, double k, double width) {
  const double R = std::max(m_aoi.dx, m_aoi.dy);
  const double mid = middleOfRange<T>();
  for (int32_t y = 0; y < m_aoi.dy; ++y) {
    T* row = line(y);
    for (int32_t x = 0; x < m_aoi.dx; ++x) {
      const double r2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      // Soft edge at distance R: the factor is 0.5 there, nears 1 inside and 0 outside, and a
      // larger non-zero width makes the change more gradual.
      const double p = 0.5 + 0.5 * std::tanh((R - std::sqrt(r2)) / width);
      // The phase grows with the squared distance, so the rings get finer outwards; at distance R
      // it advances by about k radians per element.
      const double s = std::sin(r2 * k / (2.0 * R));
      row[x] = fromDouble<T>(p * s * amplitude + mid);
    }
  }
}

template <class T>
void matrix<T>::horizontalRamp(T first, T last) {
  const double from = toDouble(first);
  // Taken in double, so a falling ramp works for unsigned types: 200 down to 50 gives a span of
  // -150.
  const double span = toDouble(last) - from;
  for (int32_t x = 0; x < m_aoi.dx; ++x) {
    // A single column holds the first value (the ramp's step would be 0/0).
    const double v = m_aoi.dx == 1 ? from : static_cast<double>(x) / (m_aoi.dx - 1) * span + from;
    T stored;
    // Integers are rounded rather than truncated: 0 to 10 over five columns gives 0, 3, 5, 8, 10,
    // from 2.5 and 7.5 rounded up.
    if constexpr (std::is_integral_v<T>)
      stored = fromRounded<T>(v);
    else
      stored = fromDouble<T>(v);
    for (int32_t y = 0; y < m_aoi.dy; ++y) line(y)[x] = stored;
  }
}

// These templates are defined only in this source file, so a drawing member missing from the list
// would fail to link for its callers elsewhere.
#define LUMORA_MATRIX_DRAW(T)                                                                    \
  template void matrix<T>::drawRect(const AOI&, T, uint32_t, int32_t);                           \
  template void matrix<T>::fillCircle(double, double, double, T);                                \
  template ErrorValue matrix<T>::drawDot(double, double, double, bool, T*, int*);                \
  template void matrix<T>::gaussSpot(double, double, double, double, double);                    \
  template void matrix<T>::gaussSpotThresholded(double, double, double, double, double, double); \
  template void matrix<T>::zonePlate(double, double, double, double, double);                    \
  template void matrix<T>::horizontalRamp(T, T);

LUMORA_FOR_MATRIX_TYPES(LUMORA_MATRIX_DRAW)

}  // namespace Tobel
