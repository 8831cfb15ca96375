#pragma once

#include "colorcore/atoms/cicKova2LutHandler.h"

namespace CameraImageCore {

// The 3D LUT atom of the look with its CDL ("com.kova.camera.look.lut3d_with_cdl"
// and its ".master" form). Reading it takes only the colour space it names:
// the CDL stays in the look's own parameters.
class Kova2VideoCdlLutHandler : public Kova2LutHandler {
 public:
  explicit Kova2VideoCdlLutHandler(Kova2ImageCore& core);

  void read(const void* buffer, unsigned size) override;
  void reset() override;
};

}  // namespace CameraImageCore
