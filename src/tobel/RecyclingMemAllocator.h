#pragma once

#include <cstdint>
#include <memory>

#include "tobel/MemAllocator.h"

namespace Kova::Memory {

// Keeps the blocks given back and hands them out again, so that a reader
// taking a frame-sized buffer for every frame touches fresh pages only for
// the first (a fresh page costs far more than the copy into it). Clones share
// the kept blocks. A request that no kept block serves first frees the kept
// blocks too small for it: frames of another size have begun. Thread-safe.
class RecyclingMemAllocator : public MemAllocator {
 public:
  // At most this many blocks are kept; the smallest give way.
  static constexpr size_t kMaxKept = 4;

  RecyclingMemAllocator();
  ~RecyclingMemAllocator() override;

  ErrorValue allocate(void*& block, uint64_t bytes) override;
  ErrorValue free(void*& block, uint64_t bytes) override;
  std::unique_ptr<MemAllocator> clone() const override;
  std::string name() const override;

  // Blocks taken from the heap so far by this allocator and its clones.
  uint64_t freshAllocations() const;

 private:
  struct Pool;
  explicit RecyclingMemAllocator(std::shared_ptr<Pool> pool);

  std::shared_ptr<Pool> mPool;
};

}  // namespace Kova::Memory
