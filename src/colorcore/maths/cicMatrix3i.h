#pragma once

namespace CameraImageCore {

// The integer form of Matrix3: nine ints, row-major.
class Matrix3i {
 public:
  Matrix3i();  // identity
  explicit Matrix3i(const int values[9]);

  void apply(int r, int g, int b, int& outR, int& outG, int& outB) const;

  int m[9];
};

}  // namespace CameraImageCore
