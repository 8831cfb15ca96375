#pragma once

#include <cstdint>

#include "sefra/TextureSurface.h"

class sefraTextureExternalFormat;

namespace sefra {

class FrameBuffer;
class PixelBuffer;

// A texture as host transfers see it: its surface and external format, the
// frame buffer and pixel buffers it keeps for mapped transfers (made on first
// demand, set-up errors thrown), and the frame buffer a read mapping found
// bound, bound again when the mapping ends.
class MappableTexture : public TextureSurface {
 public:
  virtual sefraTextureExternalFormat& getExternalFormat() const = 0;
  virtual FrameBuffer* getFrameBuffer(bool withDepth) = 0;
  virtual PixelBuffer* getUnpackBuffer() = 0;
  virtual PixelBuffer* getPackBuffer() = 0;
  virtual uint32_t getFramebufferBeforeRead() const = 0;
  virtual void setFramebufferBeforeRead(uint32_t framebuffer) = 0;
};

}  // namespace sefra
