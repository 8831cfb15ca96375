#pragma once

#include <concepts>
#include <cstdint>
#include <vector>

#include "base/ErrorValue.h"
#include "sefra/BindableProperty.h"
#include "sefra/FrameBufferStorage.h"
#include "sefra/GpuProperty.h"
#include "sefra/StorageProperty.h"
#include "sefra/TextureSurface.h"

namespace sefra {

// An EXT framebuffer object with up to 16 colour attachments and an optional
// 24-bit depth renderbuffer. While bound, drawing goes into the attached
// textures with one unit per texel and the origin at the top left.
class FrameBuffer : public GpuProperty, public BindableProperty, public sefraStorageProperty<FrameBufferStorage> {
 public:
  explicit FrameBuffer(Gpu* gpu);
  FrameBuffer(const FrameBuffer&) = default;
  FrameBuffer& operator=(const FrameBuffer&) = default;
  ~FrameBuffer() override;

  virtual ErrorValue attach(const std::vector<TextureSurface*>& textures, bool withDepth);
  virtual ErrorValue attach(TextureSurface* texture, bool withDepth);
  // A list of textures of one kind, as callers keep them.
  template <std::derived_from<TextureSurface> T>
  ErrorValue attach(const std::vector<T*>& textures, bool withDepth) {
    return attach(std::vector<TextureSurface*>(textures.begin(), textures.end()), withDepth);
  }

  bool isValid() const;
  uint32_t getId() const { return getStorage()->mFramebuffer; }
  using sefraStorageProperty<FrameBufferStorage>::getStorage;
  using sefraStorageProperty<FrameBufferStorage>::print;

 protected:
  ErrorValue doBind(int32_t unit) override;
  ErrorValue doUnbind(int32_t unit) override;

 private:
  void attachAll(const std::vector<TextureSurface*>& textures, bool withDepth);
  // Pops the matrices and attributes of a bind and binds the frame buffer
  // that was bound before it.
  void restorePrevious();
};

}  // namespace sefra
