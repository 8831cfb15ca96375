/*
 * Refuses both calls with the error for builds without CUDA, written to the error argument and
 * also returned. The memory type stays the inherited HOST_MEM, so images using this allocator
 * count as host images.
 */
#include "sefra/KovaRawGenericCudaHostAllocator.h"

#include "sefra/KovaRawErrorValue.h"

namespace KovaRaw {

namespace {
const char* const kHostSource = "../../src/KovaRawGenericCudaHostAllocator";
}

ErrorValue KovaRawGenericCudaHostAllocator::deallocate(ErrorValue& error, void**, size_t) {
  error = withoutCuda("deallocate", kHostSource, __LINE__);
  return error;
}

ErrorValue KovaRawGenericCudaHostAllocator::allocate(ErrorValue& error, void**, size_t*, size_t lineBytes,
                                                     size_t lines) {
  if (!checkSize(error, lineBytes, lines)) return error;
  error = withoutCuda("allocate", kHostSource, __LINE__);
  return error;
}

}  // namespace KovaRaw
