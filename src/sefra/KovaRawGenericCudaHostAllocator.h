#pragma once

#include "sefra/KovaRawGenericAllocator.h"

namespace KovaRaw {

// Pinned host memory from CUDA; this build has none. Images only map caller
// memory through it.
class KovaRawGenericCudaHostAllocator : public KovaRawGenericAllocator {
 public:
  explicit KovaRawGenericCudaHostAllocator(int flags) : flags(flags) {}
  ErrorValue deallocate(ErrorValue& error, void** data, size_t byteSize) override;
  ErrorValue allocate(ErrorValue& error, void** data, size_t* pitch, size_t lineBytes, size_t lines) override;
  int getFlags() const { return flags; }

 private:
  int flags;
};

}  // namespace KovaRaw
