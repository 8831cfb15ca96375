#pragma once

namespace CameraImageCore {

// One processing node of an image core. Bits 0-23 of the id are the node
// number, bits 24-31 the branch (0 main, 1 and 2 the extra branches).
struct NodeInfo {
  // Node types. A lookup for a type accepts that type, any type for 0, or a
  // type whose low four bits cleared give the requested one.
  static constexpr int kLut = 16;
  static constexpr int kRgbLut = 32;
  static constexpr int kRgbGain = 33;
  static constexpr int kRgbOffset = 34;
  static constexpr int kRgbGainOffset = 35;
  static constexpr int k3DLut = 48;
  static constexpr int kRgbMatrix = 49;
  static constexpr int kScaler = 272;
  static constexpr int kOtherNonColour = 288;
  // Types from here on are not colour nodes.
  static constexpr int kFirstNonColour = 256;

  int id = 0;
  int parentId = 0;  // 0 for a first node
  int type = 0;
  int changeCount = 0;
  bool bypassed = false;
};

}  // namespace CameraImageCore
