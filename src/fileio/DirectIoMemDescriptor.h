#pragma once

#include <cstdint>

#include "tobel/MemDescriptor.h"

namespace Tobel {

// A block of n + 1024 bytes whose data pointer is rounded up to the next
// multiple of 512, so at least n + 512 bytes are usable behind it. Blocks that
// are written to files are zeroed, so no byte of an earlier allocation ever
// reaches one; blocks that a read fills whole are not.
class DirectIoMemDescriptor : public Kova::Memory::MemDescriptor {
 public:
  static constexpr int kAlignment = 512;
  static constexpr uint64_t kSpare = 1024;

  // Throws ErrorValue when the memory cannot be had.
  DirectIoMemDescriptor(uint64_t usableBytes, Kova::Memory::MemAllocator& allocator, bool zeroed);

  uint8_t* data() const { return m_data; }
  // Bytes usable behind the aligned pointer.
  uint64_t capacity() const { return m_size - kAlignment; }

 private:
  uint8_t* m_data = nullptr;
};

}  // namespace Tobel
