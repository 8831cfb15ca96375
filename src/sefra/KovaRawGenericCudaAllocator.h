#pragma once

#include "sefra/KovaRawGenericAllocator.h"

namespace KovaRaw {

// CUDA device memory; this build has none, so both calls report so.
class KovaRawGenericCudaAllocator : public KovaRawGenericAllocator {
 public:
  int getMemType() const override;
  ErrorValue deallocate(ErrorValue& error, void** data, size_t byteSize) override;
  ErrorValue allocate(ErrorValue& error, void** data, size_t* pitch, size_t lineBytes, size_t lines) override;
};

}  // namespace KovaRaw
