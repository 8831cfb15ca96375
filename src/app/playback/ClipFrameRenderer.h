#pragma once

#include <cstdint>
#include <functional>
#include <cstddef>
#include <memory>

#include "clips/reader/ClipImage.h"

class ThreadPool;

namespace sefra {
class Gpu;
class Texture;
}  // namespace sefra

namespace GuiComponents {
class Image;
class TextureImage;
}

namespace Clips {
class ClipReader;
}

namespace LMR {

// Puts the frames a clip reader decodes on the GPU as 16-bit RGB (RGBA with
// an opaque alpha for ProRes playback). A reader that can decodes straight
// into rows of the frame's layout: the mapped texture for renderTexture,
// rows the renderer keeps for renderFrame;
// otherwise the decode buffer only grows. The texture of renderTexture is
// kept while the frame size stays. A played frame may go up reduced, when
// the viewer shows it that much smaller. One thread uses an instance.
class ClipFrameRenderer {
 public:
  // With a pool, renderTexture converts 'b64a' frames in bands on it and
  // readers may decode frames in bands on it; the pool must outlive the
  // renderer.
  explicit ClipFrameRenderer(sefra::Gpu* gpu, ThreadPool* threadPool = nullptr);
  ClipFrameRenderer(const ClipFrameRenderer&) = delete;
  ClipFrameRenderer& operator=(const ClipFrameRenderer&) = delete;
  ~ClipFrameRenderer();

  // Into the caller's image (playback), reduced by the factor (1 to 16: a
  // box of factor x factor pixels a texel) when the frame comes in rows;
  // the image keeps the frame's size. Throws ErrorValue.
  void renderFrame(Clips::ClipReader& reader, int frame, GuiComponents::TextureImage& target, int reduction = 1);
  // The last frame rendered went up reduced, and its rows are kept.
  bool hasReducedFrame() const { return mKeptFrameReduced; }
  // That frame once more, at full size from the rows kept; only while
  // hasReducedFrame. Throws ErrorValue.
  void renderFullSize(GuiComponents::TextureImage& target);
  // A frame decoded elsewhere, into the caller's image. Throws ErrorValue.
  void renderImage(const Clips::ClipImage& image, GuiComponents::Image& target);
  // Into the renderer's own rectangle texture, shared with the caller: a
  // later call overwrites it unless the frame size changes (previews).
  // Throws ErrorValue.
  std::shared_ptr<sefra::Texture> renderTexture(Clips::ClipReader& reader, int frame);

  // The rows renderFrame decodes into are kept from frame to frame, so that
  // a playback does not fault in a frame's memory anew for every frame;
  // once the frame is on the screen and none follows, they (and their
  // reduction) only hold memory.
  bool keepsRows() const { return mRows != nullptr || mReducedRows != nullptr; }
  void releaseKeptRows();

 private:
  // Decodes the frame, into the texture map(width, height) maps when the
  // reader takes it; unmap(upload) runs, within a turn, whenever map did,
  // upload false when the decode failed.
  void decode(Clips::ClipReader& reader, int frame,
              const std::function<uint16_t*(uint32_t width, uint32_t height)>& map,
              const std::function<void(bool upload)>& unmap);

  void decodeIntoKeptRows(Clips::ClipReader& reader, int frame);
  uint16_t* keptRows(uint32_t width, uint32_t height, int planes);
  // The kept rows into the target, reduced by the factor.
  void uploadKeptRows(GuiComponents::TextureImage& target, int reduction);
  // Room for that many reduced samples; grows only, like keptRows.
  uint16_t* reducedRows(size_t samples);

  // The renderer's texture, made anew only for another frame size.
  void prepareTexture(uint32_t width, uint32_t height);

  sefra::Gpu* mGpu;
  ThreadPool* mThreadPool;
  Clips::ClipImage mImage;
  std::shared_ptr<sefra::Texture> mTexture;
  // Interleaved RGB or RGBA rows of the last frame played, room for
  // mRowSamples samples.
  std::unique_ptr<uint16_t[]> mRows;
  size_t mRowSamples = 0;
  // The kept rows reduced, grown like them.
  std::unique_ptr<uint16_t[]> mReducedRows;
  size_t mReducedSamples = 0;
  bool mKeptFrameReduced = false;
};

}  // namespace LMR
