#pragma once

#include "sefra/KovaRawGenericAllocator.h"

namespace KovaRaw {

// Plain host memory, one block per image.
class KovaRawGenericHostAllocator : public KovaRawGenericAllocator {
 public:
  ErrorValue deallocate(ErrorValue& error, void** data, size_t byteSize) override;
  ErrorValue allocate(ErrorValue& error, void** data, size_t* pitch, size_t lineBytes, size_t lines) override;
};

}  // namespace KovaRaw
