#pragma once

#include <cstdint>

#include "tobel/MemDescriptor.h"

namespace Tobel {

// A block of n + 1024 bytes whose data pointer is rounded up to the next
// multiple of 512, so at least n + 512 bytes are usable behind it. The whole
// block is zeroed, so no byte of an earlier allocation ever reaches a file.
class DirectIoMemDescriptor : public Kova::Memory::MemDescriptor {
 public:
  static constexpr int kAlignment = 512;
  static constexpr uint64_t kSpare = 1024;

  // Throws ErrorValue when the memory cannot be had.
  DirectIoMemDescriptor(uint64_t usableBytes, Kova::Memory::MemAllocator& allocator);

  uint8_t* data() const { return m_data; }
  // Bytes usable behind the aligned pointer.
  uint64_t capacity() const { return m_size - kAlignment; }

 private:
  uint8_t* m_data = nullptr;
};

}  // namespace Tobel
