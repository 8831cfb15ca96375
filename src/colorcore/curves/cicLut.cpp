/*
 * Reads a curve from a borrowed 16-bit table. eval hands its members to the static interpolate,
 * which holds all the range handling and needs no object.
 */
#include "colorcore/curves/cicLut.h"

#include "colorcore/maths/cicMath.h"

namespace CameraImageCore {

Lut::Lut() = default;

Lut::Lut(const uint16_t* table, int size, int maxValue)
    : table_(table), size_(size), maxValue_(maxValue) {}

Lut::~Lut() = default;

double Lut::eval(double x) const { return interpolate(table_, size_, maxValue_, x); }

void Lut::setTable(const uint16_t* table, int size, int maxValue) {
  table_ = table;
  size_ = size;
  maxValue_ = maxValue;
}

double Lut::interpolate(const uint16_t* t, int n, int maxValue, double x) {
  if (t == nullptr || n < 1) return x;
  double m = maxValue;
  if (x < 0.0) return t[0] / m;
  if (x >= 0.0 && x < 1.0 && n > 1) {
    // With n = 5 and x = 0.6, p is 2.4, so i = 2, f = 0.4 and the result mixes 0.6 of t[2] with
    // 0.4 of t[3].
    double p = (n - 1) * x;
    int i = truncateToInt32(p);
    // A product that rounds up to n - 1 still interpolates inside the table.
    if (i > n - 2) i = n - 2;
    double f = p - i;
    return (t[i] * (1.0 - f) + t[i + 1] * f) / m;
  }
  return t[n - 1] / m;
}

}  // namespace CameraImageCore
