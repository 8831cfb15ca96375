/*
 * Multiplies integer colours by an integer matrix without any scaling or rounding.
 */
#include "colorcore/maths/cicMatrix3i.h"

#include <algorithm>

namespace CameraImageCore {

Matrix3i::Matrix3i() : m{1, 0, 0, 0, 1, 0, 0, 0, 1} {}

Matrix3i::Matrix3i(const int values[9]) { std::copy(values, values + 9, m); }

void Matrix3i::apply(int r, int g, int b, int& outR, int& outG, int& outB) const {
  // Scaling of fixed-point coefficients is left to the caller, and the sums must fit an int.
  int red = m[0] * r + m[1] * g + m[2] * b;
  int green = m[3] * r + m[4] * g + m[5] * b;
  int blue = m[6] * r + m[7] * g + m[8] * b;
  outR = red;
  outG = green;
  outB = blue;
}

}  // namespace CameraImageCore
