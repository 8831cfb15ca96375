#pragma once

#include <cstdint>

#include "sefra/ManagedStorage.h"

class ErrorValue;

namespace sefra {

// The framebuffer object and depth renderbuffer shared by copies of a frame buffer.
class FrameBufferStorage : public sefraManagedStorage {
 public:
  ~FrameBufferStorage() override;

  ErrorValue generate();
  // Deletes the names of an earlier generate.
  void deleteNames();

  uint32_t mFramebuffer = 0;
  uint32_t mRenderbuffer = 0;
  bool mValid = false;
  uint32_t mMaxColorAttachments = 0;
  int32_t mAttachmentCount = 0;
  // The largest width and height attached so far; never lowered.
  int32_t mWidth = 0;
  int32_t mHeight = 0;
  // The frame buffer bound before this one, bound again on unbind.
  uint32_t mPrevious = 0;
};

}  // namespace sefra
