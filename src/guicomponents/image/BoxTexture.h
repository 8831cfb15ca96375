#pragma once

#include <cstdint>

#include "sefra/Texture.h"
#include "sefra/TextureBlitter.h"

namespace GuiComponents {

struct ImageBox;

// A texture that places another texture inside a larger, black-cleared one
// on the GPU, for boxed read-backs.
class BoxTexture : public sefra::Texture {
 public:
  explicit BoxTexture(sefra::Gpu* gpu) : sefra::Texture(gpu) {}
  BoxTexture(const BoxTexture&) = delete;
  BoxTexture& operator=(const BoxTexture&) = delete;
  ~BoxTexture() override;

  // The texture to read: the source itself when no placement is needed,
  // otherwise this texture with the source blitted into the box. A set
  // boxChanged is reset after clearing the output.
  sefra::Texture& place(sefra::Texture& source, const ImageBox& box, bool& boxChanged, bool halfFloat);

 private:
  void makeTexture(const sefra::Texture& source, int32_t width, int32_t height, bool halfFloat);

  sefra::TextureBlitter blitter;
};

}  // namespace GuiComponents
