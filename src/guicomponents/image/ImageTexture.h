#pragma once

#include <cstdint>

#include "sefra/Texture.h"

namespace GuiComponents {

class TextureImage;

// The texture of a texture image, with the bookkeeping of device mappings
// (this build has no device interop: a first mapping reports so).
class ImageTexture : public sefra::Texture {
 public:
  ImageTexture(sefra::Gpu* gpu, TextureImage* owner) : sefra::Texture(gpu), owner(owner) {}

  int32_t mapToDevice();
  void unmapFromDevice(int32_t count);

  int32_t mapCount = 0;
  bool deviceRegistered = false;
  TextureImage* owner;
};

}  // namespace GuiComponents
