#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class ThreadPool;

namespace sefra {
class Gpu;
class Texture;
}  // namespace sefra

namespace GuiComponents {
class Image;
}

namespace quicktime {
struct Reader;
}

namespace LMR {

// Decodes the ProRes frames of a camera QuickTime movie into 16-bit RGB on
// the GPU. The decode buffer only grows; the texture of renderTexture is
// kept while the frame size stays. One thread uses an instance.
class QuicktimeRenderer {
 public:
  // The pool is kept for the caller; decoding runs on the movie's decoder.
  QuicktimeRenderer(sefra::Gpu* gpu, ThreadPool* threadPool);
  QuicktimeRenderer(const QuicktimeRenderer&) = delete;
  QuicktimeRenderer& operator=(const QuicktimeRenderer&) = delete;
  virtual ~QuicktimeRenderer();

  // Into the caller's image (playback). Throws ErrorValue.
  void renderFrame(quicktime::Reader* movie, uint32_t frame, GuiComponents::Image& target);
  // Into the renderer's own texture, shared with the caller: a later call
  // overwrites it unless the frame size changes (previews). Throws ErrorValue.
  std::shared_ptr<sefra::Texture> renderTexture(quicktime::Reader* movie, uint32_t frame);

 private:
  struct FrameShape {
    uint32_t width;
    uint32_t height;
    uint32_t rowBytes;
  };

  FrameShape decode(quicktime::Reader* movie, uint32_t frame);

  sefra::Gpu* mGpu;
  [[maybe_unused]] ThreadPool* mThreadPool;
  std::vector<uint8_t> mBuffer;
  std::shared_ptr<sefra::Texture> mTexture;
};

}  // namespace LMR
