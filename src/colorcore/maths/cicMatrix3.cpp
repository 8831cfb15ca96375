/*
 * Does the 3x3 colour matrix arithmetic. The computing operations build their result in locals and
 * assign it last, so the output matrix may be the same object as an input and steps can follow
 * each other on one matrix.
 */
#include "colorcore/maths/cicMatrix3.h"

#include <algorithm>

#include "colorcore/maths/cicVector3.h"

namespace CameraImageCore {

Matrix3::Matrix3() : m{1, 0, 0, 0, 1, 0, 0, 0, 1} {}

Matrix3::Matrix3(const double values[9]) { std::copy(values, values + 9, m); }

Matrix3::Matrix3(double m0, double m1, double m2, double m3, double m4, double m5, double m6,
                 double m7, double m8)
    : m{m0, m1, m2, m3, m4, m5, m6, m7, m8} {}

void Matrix3::multiply(const Matrix3& b, Matrix3& out) const {
  Matrix3 product;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // Row of this times column of b: applying the product equals applying b first and this
      // second.
      product.m[row * 3 + col] = m[row * 3] * b.m[col] + m[row * 3 + 1] * b.m[3 + col] +
                                 m[row * 3 + 2] * b.m[6 + col];
    }
  }
  out = product;
}

void Matrix3::apply(double r, double g, double b, double& outR, double& outG,
                    double& outB) const {
  double red = m[0] * r + m[1] * g + m[2] * b;
  double green = m[3] * r + m[4] * g + m[5] * b;
  double blue = m[6] * r + m[7] * g + m[8] * b;
  outR = red;
  outG = green;
  outB = blue;
}

void Matrix3::saturate(const Vector3& w, double s, Matrix3& out) const {
  double weighted[3];
  for (int col = 0; col < 3; ++col) {
    // The weighted sum of the three rows, one value per column, shared by all rows of the result.
    weighted[col] = w.x * m[col] + w.y * m[3 + col] + w.z * m[6 + col];
  }
  Matrix3 result;
  // s = 1 keeps the matrix; s = 0 makes all three rows equal, so every colour comes out with three
  // equal components. i % 3 is the column.
  for (int i = 0; i < 9; ++i) result.m[i] = s * m[i] + (1.0 - s) * weighted[i % 3];
  out = result;
}

void Matrix3::normaliseRows(Matrix3& out) const {
  double largest = 0.0;
  for (int row = 0; row < 3; ++row) {
    largest = std::max(largest, m[row * 3] + m[row * 3 + 1] + m[row * 3 + 2]);
  }
  Matrix3 result(m);
  if (largest != 1.0) {
    // One common divisor keeps the ratios between the rows: sums of 0.5, 1 and 2 become 0.25, 0.5
    // and 1.
    for (double& v : result.m) v /= largest;
  }
  out = result;
}

void Matrix3::copyTo(Matrix3& out) const { out = *this; }

void Matrix3::copyTo(double out[9]) const { std::copy(m, m + 9, out); }

void Matrix3::inverse(const Matrix3& src, Matrix3& dst, bool& ok) {
  const double* a = src.m;
  double det = a[0] * a[4] * a[8] + a[1] * a[5] * a[6] + a[3] * a[7] * a[2] -
               a[4] * a[6] * a[2] - a[7] * a[5] * a[0] - a[3] * a[1] * a[8];
  // Only an exact 0 counts as singular, so callers must look at ok before using dst.
  if (det == 0.0) {
    ok = false;
    return;
  }
  // The cofactors are already transposed here, so dividing by the determinant is all that remains.
  Matrix3 result(a[4] * a[8] - a[5] * a[7], a[2] * a[7] - a[1] * a[8], a[1] * a[5] - a[2] * a[4],
                 a[5] * a[6] - a[3] * a[8], a[0] * a[8] - a[2] * a[6], a[2] * a[3] - a[0] * a[5],
                 a[3] * a[7] - a[4] * a[6], a[1] * a[6] - a[0] * a[7], a[0] * a[4] - a[1] * a[3]);
  for (double& v : result.m) v /= det;
  dst = result;
  ok = true;
}

void Matrix3::diagonal(const Vector3& v, Matrix3& out) {
  out = Matrix3(v.x, 0, 0, 0, v.y, 0, 0, 0, v.z);
}

}  // namespace CameraImageCore
