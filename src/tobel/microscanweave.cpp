/*
 * Interleaves four equally sized planes into one of twice the width and height, splits such a
 * plane back, and reorders a plane's columns by groups. Weaving and splitting gather the four
 * planes into an array whose index k also selects their cell position in kPlacement, then run
 * inside guarded, which turns an ErrorValue into a log line and false. There checkSizes has to
 * come before the first pixel write, because the loops take their bounds from the small planes
 * alone. resortColumns stands apart and lets its ErrorValue reach the caller.
 */
#include "tobel/microscanweave.h"

#include <algorithm>
#include <cmath>

#include "base/ErrorValue.h"
#include "base/FloatToInt.h"
#include "base/LogFrontEnds.h"
#include "tobel/MatrixSizeCheck.h"
#include "tobel/matrix.h"

namespace Tobel {

namespace {

using Plane = matrix<unsigned short>;

struct Placement {
  int32_t row;
  int32_t column;
};

// m00, m01, m10, m11 in the 2 x 2 cell, clockwise from the top left.
constexpr Placement kPlacement[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

void checkSizes(const Plane& large, const Plane* const small[4]) {
  const char* names[4] = {"m00", "m01", "m10", "m11"};
  for (int k = 1; k < 4; ++k)
    if (!detail::sameAOISize(*small[0], *small[k]))
      throw ErrorValue(InternErr, "size mismatch of image m00 and %s", names[k]);
  const int32_t dx = small[0]->m_aoi.dx;
  const int32_t dy = small[0]->m_aoi.dy;
  // Doubled in 64 bits, since twice a width of 2^30 or more does not fit in int32_t.
  if (int64_t{large.m_aoi.dx} != 2 * int64_t{dx} || int64_t{large.m_aoi.dy} != 2 * int64_t{dy})
    throw ErrorValue(InternErr, "size mismatch of large (%ldx%ld) and small (%ldx%ld) image",
                     static_cast<long>(large.m_aoi.dx), static_cast<long>(large.m_aoi.dy), static_cast<long>(dx),
                     static_cast<long>(dy));
}

void weave(Plane& large, const Plane* const small[4], const double* factors) {
  for (int k = 0; k < 4; ++k) {
    const Plane& m = *small[k];
    for (int32_t r = 0; r < m.m_aoi.dy; ++r) {
      const unsigned short* in = m.line(r);
      unsigned short* out = large.line(2 * r + kPlacement[k].row) + kPlacement[k].column;
      for (int32_t c = 0; c < m.m_aoi.dx; ++c)
        out[2 * c] =
            factors == nullptr ? in[c] : static_cast<unsigned short>(Kova::truncateToInt32(in[c] * factors[k]));
    }
  }
}

// Runs a weave function's body; its ErrorValue is logged with the prefix.
template <class Body>
bool guarded(const char* prefix, Body body) {
  // Exceptions of other types pass through to the caller.
  try {
    body();
    return true;
  } catch (const ErrorValue& error) {
    logError("%s: %s", prefix, error.message.c_str());
    return false;
  }
}

}  // namespace

bool microscan_weave4(Plane& large, const Plane& m00, const Plane& m01, const Plane& m10, const Plane& m11) {
  const Plane* const small[4] = {&m00, &m01, &m10, &m11};
  return guarded("microscan_weave4", [&] {
    checkSizes(large, small);
    weave(large, small, nullptr);
  });
}

bool microscan_weave4_balanced(Plane& large, const Plane& m00, const Plane& m01, const Plane& m10, const Plane& m11) {
  const Plane* const small[4] = {&m00, &m01, &m10, &m11};
  return guarded("microscan_weave4", [&] {
    checkSizes(large, small);
    const char* names[4] = {"m00", "m01", "m10", "m11"};
    double means[4];
    for (int k = 0; k < 4; ++k) {
      means[k] = small[k]->AverageOf_d();
      // A dark exposure would zero the whole result through 0/0 factors.
      if (means[k] == 0.0) throw ErrorValue(DataErr, "mean of image %s is 0, cannot balance", names[k]);
    }
    const double smallest = std::min({means[0], means[1], means[2], means[3]});
    double factors[4];
    // No factor exceeds 1, so scaling cannot push a value past the 16-bit range. Means of 100,
    // 200, 400 and 100 give 1, 0.5, 0.25 and 1, and a pixel of 201 in m01 becomes 100.
    for (int k = 0; k < 4; ++k) factors[k] = smallest / means[k];
    logDebug("microscan weave: factors %.4f %.4f %.4f", factors[1], factors[2], factors[3]);
    weave(large, small, factors);
  });
}

bool microscan_deweave4(Plane& m00, Plane& m01, Plane& m10, Plane& m11, const Plane& large) {
  Plane* const small[4] = {&m00, &m01, &m10, &m11};
  return guarded("microscan_deweave4", [&] {
    checkSizes(large, small);
    // Reading through the same kPlacement undoes microscan_weave4 exactly; after a balanced weave
    // the scaled values come back.
    for (int k = 0; k < 4; ++k) {
      Plane& m = *small[k];
      for (int32_t r = 0; r < m.m_aoi.dy; ++r) {
        const unsigned short* in = large.line(2 * r + kPlacement[k].row) + kPlacement[k].column;
        unsigned short* out = m.line(r);
        for (int32_t c = 0; c < m.m_aoi.dx; ++c) out[c] = in[2 * c];
      }
    }
  });
}

bool resortColumns(Plane& dst, const Plane& src, int32_t n) {
  detail::checkSameSize("resortColumns", dst, src);
  const int32_t width = src.m_aoi.dx;
  // Tested before the remainder below, which would divide by zero for n = 0.
  if (n < 1) throw ErrorValue("resortColumns() : group size %ld is below 1", static_cast<long>(n));
  if (width % n != 0)
    throw ErrorValue("resortColumns() : width of matrix of size [%ld][%ld] is not a multiple of %ld",
                     static_cast<long>(src.m_aoi.dy), static_cast<long>(width), static_cast<long>(n));
  const int32_t groups = width / n;
  for (int32_t i = 0; i < src.m_aoi.dy; ++i) {
    const unsigned short* in = src.line(i);
    unsigned short* out = dst.line(i);
    // Width 6 and n = 3 give two groups, and a0 b0 c0 a1 b1 c1 becomes a0 a1 b0 b1 c0 c1. The line
    // is not buffered, so dst must not share memory with src.
    for (int32_t g = 0; g < groups; ++g)
      for (int32_t k = 0; k < n; ++k) out[k * groups + g] = in[g * n + k];
  }
  return true;
}

}  // namespace Tobel
