/*
 * Holds what the allocators share: the default memory type, the size check and the error text for
 * builds without CUDA.
 */
#include "sefra/KovaRawGenericAllocator.h"

#include "sefra/KovaRawErrorValue.h"

namespace KovaRaw {

KovaRawGenericAllocator::~KovaRawGenericAllocator() = default;

int KovaRawGenericAllocator::getMemType() const { return HOST_MEM; }

// Refusing zero lines here also lets the host allocator divide by lines.
bool KovaRawGenericAllocator::checkSize(ErrorValue& error, size_t lineBytes, size_t lines) {
  if (lineBytes != 0 && lines != 0) return true;
  error.set("allocate(): invalid size parameters");
  return false;
}

ErrorValue KovaRawGenericAllocator::withoutCuda(const char* what, const char* source, int line) {
  const ErrorValue inner("Compiled without CUDA: %s:%d", source, line);
  return ErrorValue(inner.code, "%s(): %s", what, inner.message.c_str());
}

}  // namespace KovaRaw
