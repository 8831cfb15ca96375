#pragma once

#include "tobel/MemAllocator.h"

namespace Kova::Memory {

// Allocator on the C heap; stateless, copied and placed on the stack freely.
class StandardMemAllocator : public MemAllocator {
 public:
  ErrorValue allocate(void*& block, uint64_t bytes) override;
  ErrorValue free(void*& block, uint64_t bytes) override;
  std::unique_ptr<MemAllocator> clone() const override;
  std::string name() const override;
};

}  // namespace Kova::Memory
