#pragma once

#include <cstdint>

#include "sefra/BindableProperty.h"
#include "sefra/GpuProperty.h"
#include "sefra/PixelBufferStorage.h"
#include "sefra/StorageProperty.h"
#include "sefra/TextureSurface.h"

class ErrorValue;

namespace sefra {

// An ARB pixel buffer object sized for one whole texture: mode 0 (READ) packs
// texture pixels for the host, any other mode (WRITE) unpacks host pixels.
class PixelBuffer : public GpuProperty, public BindableProperty, public sefraStorageProperty<PixelBufferStorage> {
 public:
  explicit PixelBuffer(Gpu* gpu);
  PixelBuffer(const PixelBuffer&) = default;
  PixelBuffer& operator=(const PixelBuffer&) = default;
  ~PixelBuffer() override;

  virtual ErrorValue attach(TextureSurface* texture, int32_t mode);

  bool isValid() const;
  uint32_t getId() const { return getStorage()->mBuffer; }
  TextureSurface* getTexture() const { return getStorage()->mTexture; }
  int32_t getMode() const { return getStorage()->mMode; }
  uint32_t getTarget() const { return getStorage()->mTarget; }
  using sefraStorageProperty<PixelBufferStorage>::getStorage;
  using sefraStorageProperty<PixelBufferStorage>::print;

  static const char* modeName(int32_t mode) { return mode == 0 ? "READ" : "WRITE"; }

 protected:
  ErrorValue doBind(int32_t unit) override;
  ErrorValue doUnbind(int32_t unit) override;
};

}  // namespace sefra
