#pragma once

#include <memory>

namespace Nuq {

class NuqRingBuffer;

// Base of the QuickTime layer's movies: owns the frame buffer its owner
// attaches.
class NuqQtMovie {
 public:
  NuqQtMovie();
  virtual ~NuqQtMovie();
  NuqQtMovie(const NuqQtMovie&) = delete;
  NuqQtMovie& operator=(const NuqQtMovie&) = delete;

  void setFrameBuffer(std::unique_ptr<NuqRingBuffer> buffer);
  NuqRingBuffer* getFrameBuffer() const { return frameBuffer.get(); }

 protected:
  std::unique_ptr<NuqRingBuffer> frameBuffer;
};

}  // namespace Nuq
