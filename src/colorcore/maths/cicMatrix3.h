#pragma once

namespace CameraImageCore {

struct Vector3;

// 3x3 doubles, row-major (m0 m1 m2 / m3 m4 m5 / m6 m7 m8); a colour is a
// column vector multiplied from the right.
class Matrix3 {
 public:
  Matrix3();  // identity
  explicit Matrix3(const double values[9]);
  Matrix3(double m0, double m1, double m2, double m3, double m4, double m5, double m6, double m7,
          double m8);

  double& operator[](int i) { return m[i]; }
  double operator[](int i) const { return m[i]; }

  // out = this x b
  void multiply(const Matrix3& b, Matrix3& out) const;
  void apply(double r, double g, double b, double& outR, double& outG, double& outB) const;
  // out = (s I + (1 - s) 1 w^T) x this: a saturation s about the weights w
  // applied after this matrix.
  void saturate(const Vector3& weights, double s, Matrix3& out) const;
  // Divides by the largest of 0 and the three row sums unless that is 1.
  void normaliseRows(Matrix3& out) const;
  void copyTo(Matrix3& out) const;
  void copyTo(double out[9]) const;

  // dst = src^-1; ok is false and dst untouched when the determinant is 0.
  static void inverse(const Matrix3& src, Matrix3& dst, bool& ok);
  static void diagonal(const Vector3& v, Matrix3& out);

  double m[9];
};

}  // namespace CameraImageCore
