#pragma once

namespace CameraImageCore {

// Per-channel gains and offsets of a node (red, green, blue); a node fills
// only what it has.
struct GainOffset {
  double gain[3] = {1.0, 1.0, 1.0};
  double offset[3] = {0.0, 0.0, 0.0};
};

}  // namespace CameraImageCore
