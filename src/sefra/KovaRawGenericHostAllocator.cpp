/*
 * Serves images from malloc and free, with rows packed so that the pitch equals the line size.
 */
#include "sefra/KovaRawGenericHostAllocator.h"

#include <cstdlib>
#include <limits>

#include "sefra/KovaRawErrorValue.h"

namespace KovaRaw {

ErrorValue KovaRawGenericHostAllocator::deallocate(ErrorValue& error, void** data, size_t) {
  std::free(*data);
  *data = nullptr;
  return error;
}

ErrorValue KovaRawGenericHostAllocator::allocate(ErrorValue& error, void** data, size_t* pitch, size_t lineBytes,
                                                 size_t lines) {
  if (!checkSize(error, lineBytes, lines)) return error;
  void* block = nullptr;
  // The division keeps lineBytes * lines from wrapping; an oversized request leaves block null and
  // ends as out of memory.
  if (lineBytes <= std::numeric_limits<size_t>::max() / lines) block = std::malloc(lineBytes * lines);
  if (!block) return error.set("allocate(): Out of host memory");
  *data = block;
  *pitch = lineBytes;
  return error;
}

}  // namespace KovaRaw
