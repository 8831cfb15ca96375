/*
 * Answers each call with an error because no CUDA code is compiled in, and leaves the caller's
 * pointers untouched.
 */
#include "sefra/KovaRawGenericCudaAllocator.h"

#include "sefra/KovaRawErrorValue.h"

namespace KovaRaw {

namespace {
const char* const kSource = "../../src/KovaRawGenericCudaAllocator";
}

int KovaRawGenericCudaAllocator::getMemType() const { return CUDA_MEM; }

ErrorValue KovaRawGenericCudaAllocator::deallocate(ErrorValue& error, void**, size_t) {
  error = withoutCuda("deallocate", kSource, __LINE__);
  return error;
}

ErrorValue KovaRawGenericCudaAllocator::allocate(ErrorValue& error, void**, size_t*, size_t lineBytes, size_t lines) {
  // A zero size is reported first, ahead of the lack of CUDA.
  if (!checkSize(error, lineBytes, lines)) return error;
  error = withoutCuda("allocate", kSource, __LINE__);
  return error;
}

}  // namespace KovaRaw
