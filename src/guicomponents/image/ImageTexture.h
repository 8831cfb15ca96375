#pragma once

#include <cstdint>

#include "sefra/Texture.h"

namespace GuiComponents {

// The texture of a texture image, with the bookkeeping of device mappings
// (this build has no device interop: a first mapping reports so).
class ImageTexture : public sefra::Texture {
 public:
  // ownerDeviceInterop: the owning image's switch, read at each first mapping.
  ImageTexture(sefra::Gpu* gpu, const bool* ownerDeviceInterop)
      : sefra::Texture(gpu), ownerDeviceInterop(ownerDeviceInterop) {}

  int32_t mapToDevice();
  void unmapFromDevice(int32_t count);

  int32_t mapCount = 0;
  bool deviceRegistered = false;
  const bool* ownerDeviceInterop;
};

}  // namespace GuiComponents
