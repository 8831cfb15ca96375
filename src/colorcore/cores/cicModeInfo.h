#pragma once

namespace CameraImageCore {

// One on/off mode of an image core.
struct ModeInfo {
  int id = 0;
  bool on = false;
};

}  // namespace CameraImageCore
