/*
 * Maps an inaccessible region, opens its middle pages for access and places the buffer there,
 * leaving one closed page at each end.
 */
#include "support/GuardedBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace TestSupport {

GuardedBuffer::GuardedBuffer(size_t bytes, bool tailAligned, size_t startOffset, uint8_t fill) : length(bytes) {
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  // With 4096-byte pages, 100 bytes and no offset this gives 1 + 1 = 2 pages, so even 0 bytes get
  // one.
  const size_t bodyPages = (bytes + startOffset + page - 1) / page + 1;
  mappingBytes = (bodyPages + 2) * page;
  void* memory = mmap(nullptr, mappingBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::runtime_error("GuardedBuffer: mmap failed");
  mapping = static_cast<uint8_t*>(memory);
  uint8_t* body = mapping + page;
  if (mprotect(body, bodyPages * page, PROT_READ | PROT_WRITE) != 0) {
    munmap(mapping, mappingBytes);
    throw std::runtime_error("GuardedBuffer: mprotect failed");
  }
  // Tail alignment ignores startOffset: those 100 bytes start at body + 8092.
  start = tailAligned ? body + bodyPages * page - bytes : body + startOffset;
  std::memset(body, fill, bodyPages * page);
}

GuardedBuffer::~GuardedBuffer() {
  if (mapping != nullptr) munmap(mapping, mappingBytes);
}

}  // namespace TestSupport
