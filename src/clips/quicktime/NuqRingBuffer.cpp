/*
 * Allocates one page-aligned block and keeps its size and usable end.
 */
#include "clips/quicktime/NuqRingBuffer.h"

#include "base/LogFrontEnds.h"

#include <cstdlib>

namespace Nuq {

NuqRingBuffer::NuqRingBuffer(uint64_t size) { allocate(size); }

NuqRingBuffer::~NuqRingBuffer() { std::free(memory); }

void NuqRingBuffer::allocate(uint64_t wanted) {
  // The first successful allocation fixes the size: a repeat with the same size only sets end
  // again, another size changes nothing. After a failure size is still 0, so a new attempt is
  // possible.
  if (size != 0 && size != wanted) {
    logError("Assert: buffer already allocated with other size");
    return;
  }
  if (memory != nullptr) {
    end = memory + size + kOverrun;
    return;
  }
  void* block = nullptr;
  if (posix_memalign(&block, 4096, wanted + kExtra) != 0) {
    logError("can't malloc buffer!");
    logError("can't malloc buffer!");
    return;
  }
  memory = static_cast<unsigned char*>(block);
  size = wanted;
  deviceAddress = 0;
  end = memory + size + kOverrun;
}

}  // namespace Nuq
