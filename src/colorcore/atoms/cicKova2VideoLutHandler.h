#pragma once

#include <cstdint>
#include <vector>

#include "colorcore/atoms/cicKova2LutHandler.h"

namespace CameraImageCore {

// The look's 3D LUT atom ("com.kova.camera.look.lut3d" and its ".master"
// form): reading it makes its entries the core's user 3D LUT.
class Kova2VideoLutHandler : public Kova2LutHandler {
 public:
  explicit Kova2VideoLutHandler(Kova2ImageCore& core);
  ~Kova2VideoLutHandler() override;

  void read(const void* buffer, unsigned size) override;
  void reset() override;

 private:
  // The table the core's user 3D LUT borrows after a read.
  std::vector<uint16_t> lut_;
};

}  // namespace CameraImageCore
