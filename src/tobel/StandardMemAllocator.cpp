/*
 * Passes requests to malloc and returns to free. Having no state, a clone is just a new object,
 * and any instance can free another's block.
 */
#include "tobel/StandardMemAllocator.h"

#include <cstdlib>

#include "base/ErrorValue.h"

namespace Kova::Memory {

ErrorValue StandardMemAllocator::allocate(void*& block, uint64_t bytes) {
  block = std::malloc(bytes);
  if (block == nullptr) return ErrorValue("Failed to allocate memory of %zu bytes", static_cast<size_t>(bytes));
  return ErrorValue();
}

ErrorValue StandardMemAllocator::free(void*& block, uint64_t) {
  // std::free accepts null, so an empty block needs no test.
  std::free(block);
  block = nullptr;
  return ErrorValue();
}

std::unique_ptr<MemAllocator> StandardMemAllocator::clone() const {
  return std::make_unique<StandardMemAllocator>();
}

std::string StandardMemAllocator::name() const { return "KovaMem::StandardMemAllocator"; }

}  // namespace Kova::Memory
