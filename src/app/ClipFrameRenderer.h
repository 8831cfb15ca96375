#pragma once

#include <memory>

#include "clips/reader/ClipImage.h"

namespace sefra {
class Gpu;
class Texture;
}  // namespace sefra

namespace GuiComponents {
class Image;
}

namespace Clips {
class ClipReader;
}

namespace LMR {

// Puts the frames a clip reader decodes on the GPU as 16-bit RGB. The
// decode buffer only grows. One thread uses an instance.
class ClipFrameRenderer {
 public:
  explicit ClipFrameRenderer(sefra::Gpu* gpu);
  ClipFrameRenderer(const ClipFrameRenderer&) = delete;
  ClipFrameRenderer& operator=(const ClipFrameRenderer&) = delete;
  ~ClipFrameRenderer();

  // Into the caller's image (playback). Throws ErrorValue.
  void renderFrame(Clips::ClipReader& reader, int frame, GuiComponents::Image& target);
  // Into a new rectangle texture of the frame's size (previews). Throws ErrorValue.
  std::shared_ptr<sefra::Texture> renderTexture(Clips::ClipReader& reader, int frame);

 private:
  sefra::Gpu* mGpu;
  Clips::ClipImage mImage;
};

}  // namespace LMR
