#pragma once

#include <cstdint>

#include "sefra/Texture.h"

namespace GuiComponents {

// The texture of a texture image. No device maps it in this build, so its
// count of device mappings stays 0.
class ImageTexture : public sefra::Texture {
 public:
  explicit ImageTexture(sefra::Gpu* gpu) : sefra::Texture(gpu) {}

  int32_t mapCount = 0;
};

}  // namespace GuiComponents
