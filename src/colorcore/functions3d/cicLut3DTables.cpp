/*
 * Index arithmetic on 16-bit lattices and tables: thinning a lattice, swapping bytes, reading a
 * luminance curve off the grey diagonal and locating a value in a table. The functions keep no
 * state and do not depend on each other; those that address single lattice points share
 * entryIndex.
 */
#include "colorcore/functions3d/cicLut3DTables.h"

#include <algorithm>
#include <cmath>

#include "base/ByteOrder.h"
#include "colorcore/errors/cicSignal.h"
#include "colorcore/functions3d/cicLutFunc3D.h"
#include "colorcore/maths/cicMath.h"

namespace CameraImageCore {

namespace {

// For n = 17, point (1, 0, 2) is number 291. Its green value sits at 3 * 291 + 1 = 874 when
// interleaved and at 4913 + 291 = 5204 when planar.
size_t entryIndex(int n, int r, int g, int b, int channel, int planar) {
  size_t point = (static_cast<size_t>(r) * n + g) * n + b;
  size_t points = static_cast<size_t>(n) * n * n;
  return planar != 0 ? channel * points + point : 3 * point + channel;
}

}  // namespace

void reduce3DLut33To17(int n, const uint16_t* in, int planar, uint16_t* out) {
  if (n != 33) throw CicSignal(3, CIC_WHERE("cicKova2ImageCore", 902), "illegal value for number of mesh points");
  for (int r = 0; r < 17; ++r) {
    for (int g = 0; g < 17; ++g) {
      for (int b = 0; b < 17; ++b) {
        for (int c = 0; c < 3; ++c) {
          out[entryIndex(17, r, g, b, c, planar)] = in[entryIndex(33, 2 * r, 2 * g, 2 * b, c, planar)];
        }
      }
    }
  }
}

void swap3DLut16(int n, const uint16_t* in, uint16_t* out) {
  LutFunc3D::checkGridSize(n);
  const size_t count = static_cast<size_t>(n) * n * n * 3;
  for (size_t i = 0; i < count; ++i) out[i] = Kova::byteSwap(in[i]);
}

void greyLuminanceCurve16(int n, const uint16_t* lut, int planar, double lutScale, int count,
                          uint16_t* out, double outScale) {
  LutFunc3D::checkGridSize(n);
  if (count < 2) throw CicSignal(3, CIC_WHERE("cicKova2ImageCore", 951), "illegal size for LUT");
  auto luminance = [&](int k) {
    return (0.212639 * lut[entryIndex(n, k, k, k, 0, planar)] +
            0.715169 * lut[entryIndex(n, k, k, k, 1, planar)] +
            0.072192 * lut[entryIndex(n, k, k, k, 2, planar)]) /
           lutScale;
  };
  const double step = 1.0 / (count - 1);
  double t = 0.0;
  for (int i = 0; i < count; ++i, t += step) {
    double p = t * (n - 1);
    // Capped so that m + 1 is still a lattice point. At the end of the axis with n = 33, p = 32
    // gives m = 31 and f = 1, which is the last point itself.
    int m = std::min(static_cast<int>(std::floor(p)), n - 2);
    double f = p - m;
    double y = (1.0 - f) * luminance(m) + f * luminance(m + 1);
    out[i] = static_cast<uint16_t>(clampValue(y, 0.0, 1.0) * outScale + 0.5);
  }
}

double tablePosition(double v, int count, const uint16_t* table) {
  // Written as a negated comparison so that a NaN also ends here and gives 0.
  if (count < 2 || !(v > table[0])) return 0.0;
  if (v > table[count - 1]) return 1.0;
  // Finds the first cell whose upper entry reaches v. In the table 0, 100, 300 the value 200 stops
  // at i = 1 with w = 0.5, so the position is 1.5 / 2 = 0.75.
  int i = 0;
  while (i + 2 < count && !(v <= table[i + 1])) ++i;
  double low = table[i];
  double high = table[i + 1];
  double w = high > low ? (v - low) / (high - low) : 1.0;
  return ((1.0 - w) * i + w * (i + 1)) / (count - 1);
}

}  // namespace CameraImageCore
