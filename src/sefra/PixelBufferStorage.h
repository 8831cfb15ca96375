#pragma once

#include <cstdint>

#include "sefra/ManagedStorage.h"

namespace sefra {

class TextureSurface;

// The buffer object of a pixel buffer, its mode and the texture it serves.
class PixelBufferStorage : public sefraManagedStorage {
 public:
  PixelBufferStorage();
  ~PixelBufferStorage() override;

  void deleteBuffer();

  uint32_t mBuffer = 0;
  bool mCreated = false;
  // 0 READ (pack), 1 WRITE (unpack).
  int32_t mMode = 0;
  uint32_t mTarget;
  TextureSurface* mTexture = nullptr;
};

}  // namespace sefra
