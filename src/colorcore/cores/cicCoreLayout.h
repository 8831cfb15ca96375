#pragma once
// What the camera image cores share of how their ids and nodes are laid out.

namespace CameraImageCore {

// The high byte of a parameter or node id names its branch.
inline constexpr int kBranchMask = static_cast<int>(0xFF000000u);
// The node that quantises the camera signal before the log encoding.
inline constexpr int kQuantiserNode = 4;
// The pipeline type of the look pipeline (no camera stages).
inline constexpr int kLookPipeline = 3;

}  // namespace CameraImageCore
