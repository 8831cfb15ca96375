#pragma once

namespace CameraImageCore {

// Three doubles, for weights and matrix diagonals.
struct Vector3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

}  // namespace CameraImageCore
