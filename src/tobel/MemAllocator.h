#pragma once

#include <cstdint>
#include <memory>
#include <string>

class ErrorValue;

namespace Kova::Memory {

// Source of element memory. A memory descriptor keeps its own clone of the
// allocator that made its block, so the block always goes back to the same
// kind of allocator, whoever drops it last.
class MemAllocator {
 public:
  virtual ~MemAllocator();
  // Stores the block address (or null) in block.
  virtual ErrorValue allocate(void*& block, uint64_t bytes) = 0;
  // Frees the block (null allowed) and sets the caller's pointer to null.
  virtual ErrorValue free(void*& block, uint64_t bytes) = 0;
  // A new allocator of the same kind; may be null when it cannot be made.
  virtual std::unique_ptr<MemAllocator> clone() const = 0;
  virtual std::string name() const = 0;
};

}  // namespace Kova::Memory
