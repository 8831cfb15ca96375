#pragma once

#include "sefra/KovaRawGenericAllocator.h"

namespace KovaRaw {

// Images over OpenGL textures made elsewhere: the "data pointer" holds the
// texture name, which deallocate deletes. Nothing is allocated here.
class KovaRawGenericTextureAllocator : public KovaRawGenericAllocator {
 public:
  int getMemType() const override;
  ErrorValue deallocate(ErrorValue& error, void** data, size_t byteSize) override;
  ErrorValue allocate(ErrorValue& error, void** data, size_t* pitch, size_t lineBytes, size_t lines) override;
};

}  // namespace KovaRaw
