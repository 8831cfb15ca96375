/*
 * Allocates spare room beyond the requested size and points m_data at the first 512-byte boundary
 * inside the block.
 */
#include "fileio/DirectIoMemDescriptor.h"

#include <cstring>

namespace Tobel {

DirectIoMemDescriptor::DirectIoMemDescriptor(uint64_t usableBytes, Kova::Memory::MemAllocator& allocator,
                                             bool zeroed)
    : MemDescriptor(usableBytes + kSpare, allocator) {
  if (zeroed) std::memset(m_mem, 0, m_size);
  const uintptr_t start = reinterpret_cast<uintptr_t>(m_mem);
  // Rounds up: address 1000 becomes 1511 / 512 * 512 = 1024, while 1024 stays.
  const uintptr_t aligned = (start + kAlignment - 1) / kAlignment * kAlignment;
  m_data = reinterpret_cast<uint8_t*>(aligned);
}

}  // namespace Tobel
