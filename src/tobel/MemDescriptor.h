#pragma once

#include <cstdint>
#include <memory>

namespace Kova::Memory {

class MemAllocator;

// One block of memory and the allocator clone that made it. A descriptor
// without allocator describes memory somebody else owns and never frees it.
class MemDescriptor {
 public:
  // Clones the allocator and allocates exactly bytes; throws ErrorValue.
  MemDescriptor(uint64_t bytes, MemAllocator& allocator);
  // Describes a caller's block; it is never freed through this descriptor.
  MemDescriptor(void* mem, uint64_t size);
  MemDescriptor(const MemDescriptor&) = delete;
  MemDescriptor& operator=(const MemDescriptor&) = delete;
  virtual ~MemDescriptor();

  // Frees the block through the allocator clone; safe to call again.
  void release();

  void* m_mem = nullptr;
  uint64_t m_size = 0;
  std::unique_ptr<MemAllocator> m_allocator;

 private:
  void allocate(uint64_t bytes);
};

}  // namespace Kova::Memory
