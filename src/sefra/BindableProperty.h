#pragma once

#include <cstdint>

#include "sefra/BindableStorage.h"
#include "sefra/StorageProperty.h"

class ErrorValue;

namespace sefra {

// Base of every GPU object that can be made current (textures, shaders, frame
// and pixel buffers). Nested binds on the same unit make no GL call; a bind on
// another unit while bound is refused.
class BindableProperty : public sefraStorageProperty<BindableStorage> {
 public:
  BindableProperty();

  ErrorValue bind(int32_t unit);
  ErrorValue unbind();
  // The calling thread's outstanding binds and their unit.
  uint32_t getBindCount();
  int32_t getBoundUnit();

 protected:
  virtual ErrorValue doBind(int32_t unit) = 0;
  virtual ErrorValue doUnbind(int32_t unit) = 0;
};

}  // namespace sefra
