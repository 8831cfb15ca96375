#pragma once

#include <cstdint>

#include "sefra/BindableProperty.h"

namespace sefra {

// A GL texture as the buffers made for it see it: whether it exists, its
// name, target and size, and its bytes in its external format. A frame buffer
// draws into it, a pixel buffer is sized for it.
class TextureSurface : public BindableProperty {
 public:
  virtual bool isCreated() const = 0;
  virtual uint32_t getId() const = 0;
  virtual uint32_t getTarget() const = 0;
  virtual int32_t getWidth() const = 0;
  virtual int32_t getHeight() const = 0;
  virtual int64_t getSizeInBytes() const = 0;
};

}  // namespace sefra
