#pragma once

#include <cstdint>
#include <memory>

#include "sefra/ManagedStorage.h"
#include "sefra/PointGrid.h"
#include "sefra/TextureExternalFormat.h"
#include "sefra/TextureInternalFormat.h"

namespace sefra {

class FrameBuffer;
class Gpu;
class PixelBuffer;

// What all copies of a texture share: the GL texture, its size and formats,
// and the frame buffer and pixel buffers made for it on first demand.
class TextureStorage : public sefraManagedStorage {
 public:
  explicit TextureStorage(Gpu* gpu);
  ~TextureStorage() override;

  bool mCreated = false;
  int32_t mWidth = 0;
  // For a 3D texture the height is recorded as passed; the cube's edge is the width.
  int32_t mHeight = 0;
  int32_t mColorPlanes = 0;
  uint32_t mId = 0;
  uint32_t mTarget = 0;
  sefraTextureInternalFormat mInternalFormat;
  sefraTextureExternalFormat mExternalFormat;
  std::unique_ptr<FrameBuffer> mFrameBuffer;
  std::unique_ptr<PixelBuffer> mUnpackBuffer;
  std::unique_ptr<PixelBuffer> mPackBuffer;
  PointGrid mPointGrid;
  // The frame buffer that was bound when the texture was mapped for reading,
  // bound again when it is unmapped.
  uint32_t mFramebufferBeforeRead = 0;
};

}  // namespace sefra
