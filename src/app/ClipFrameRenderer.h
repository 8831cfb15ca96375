#pragma once

#include <memory>

#include "clips/reader/ClipImage.h"

class ThreadPool;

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
// decode buffer only grows; the texture of renderTexture is kept while the
// frame size stays. One thread uses an instance.
class ClipFrameRenderer {
 public:
  // With a pool, renderTexture converts 'b64a' frames in bands on it and
  // readers may decode frames in bands on it; the pool must outlive the
  // renderer.
  explicit ClipFrameRenderer(sefra::Gpu* gpu, ThreadPool* threadPool = nullptr);
  ClipFrameRenderer(const ClipFrameRenderer&) = delete;
  ClipFrameRenderer& operator=(const ClipFrameRenderer&) = delete;
  ~ClipFrameRenderer();

  // Into the caller's image (playback). Throws ErrorValue.
  void renderFrame(Clips::ClipReader& reader, int frame, GuiComponents::Image& target);
  // A frame decoded elsewhere, into the caller's image. Throws ErrorValue.
  void renderImage(const Clips::ClipImage& image, GuiComponents::Image& target);
  // Into the renderer's own rectangle texture, shared with the caller: a
  // later call overwrites it unless the frame size changes (previews).
  // Throws ErrorValue.
  std::shared_ptr<sefra::Texture> renderTexture(Clips::ClipReader& reader, int frame);

 private:
  void decode(Clips::ClipReader& reader, int frame);

  sefra::Gpu* mGpu;
  ThreadPool* mThreadPool;
  Clips::ClipImage mImage;
  std::shared_ptr<sefra::Texture> mTexture;
};

}  // namespace LMR
