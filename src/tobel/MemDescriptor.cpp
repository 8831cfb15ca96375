/*
 * Ties a memory block to the allocator clone that frees it: construction clones and allocates,
 * destruction releases.
 */
#include "tobel/MemDescriptor.h"

#include "base/ErrorValue.h"
#include "tobel/MemAllocator.h"

namespace Kova::Memory {

MemDescriptor::MemDescriptor(uint64_t bytes, MemAllocator& allocator) : m_allocator(allocator.clone()) {
  if (!m_allocator) throw ErrorValue("failed to create allocator");
  allocate(bytes);
}

MemDescriptor::MemDescriptor(void* mem, uint64_t size) : m_mem(mem), m_size(size) {}

MemDescriptor::~MemDescriptor() { release(); }

void MemDescriptor::allocate(uint64_t bytes) {
  // A request for zero bytes is valid and leaves m_mem null.
  if (bytes == 0) return;
  ErrorValue result = m_allocator->allocate(m_mem, bytes);
  if (result.isError || m_mem == nullptr) {
    m_mem = nullptr;
    throw ErrorValue("failed to allocate memory: %s", result.message.c_str());
  }
  m_size = bytes;
}

void MemDescriptor::release() {
  // A failure to free cannot be acted on here; the descriptor is emptied anyway.
  if (m_allocator) m_allocator->free(m_mem, m_size);
  // Also clears a caller-owned pointer, and makes a second release, such as the destructor's, find
  // no block.
  m_mem = nullptr;
  m_size = 0;
}

}  // namespace Kova::Memory
