/*
 * Serves requests from blocks given back earlier and turns to malloc when none is large enough.
 * Clones hold the same pool through a shared_ptr, so kept blocks outlive a single allocator and
 * are freed with the pool's last holder. A block moves from kept to handedOut in allocate and back
 * in free, both under the pool's mutex.
 */
#include "tobel/RecyclingMemAllocator.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "base/ErrorValue.h"

namespace Kova::Memory {

struct RecyclingMemAllocator::Pool {
  struct Block {
    void* address;
    uint64_t capacity;
  };

  ~Pool() {
    for (const Block& block : kept) std::free(block.address);
  }

  // Frees kept blocks, smallest first, while the predicate holds for the smallest.
  template <class Predicate>
  void dropSmallest(Predicate predicate) {
    // Descending order puts the smallest block at the back, where it can be tested and popped
    // without moving the others.
    std::sort(kept.begin(), kept.end(), [](const Block& a, const Block& b) { return a.capacity > b.capacity; });
    while (!kept.empty() && predicate(kept.back())) {
      std::free(kept.back().address);
      kept.pop_back();
    }
  }

  std::mutex mutex;
  std::vector<Block> kept;
  // The capacity of every block handed out, which may exceed what its taker asked for.
  std::unordered_map<void*, uint64_t> handedOut;
  uint64_t fresh = 0;
};

RecyclingMemAllocator::RecyclingMemAllocator() : mPool(std::make_shared<Pool>()) {}

RecyclingMemAllocator::RecyclingMemAllocator(std::shared_ptr<Pool> pool) : mPool(std::move(pool)) {}

RecyclingMemAllocator::~RecyclingMemAllocator() = default;

ErrorValue RecyclingMemAllocator::allocate(void*& block, uint64_t bytes) {
  std::lock_guard<std::mutex> lock(mPool->mutex);
  std::vector<Pool::Block>& kept = mPool->kept;
  auto best = kept.end();
  // Picks the smallest block that suffices: with 100, 300 and 200 kept, a request for 150 takes
  // the 200.
  for (auto it = kept.begin(); it != kept.end(); ++it)
    if (it->capacity >= bytes && (best == kept.end() || it->capacity < best->capacity)) best = it;
  if (best != kept.end()) {
    block = best->address;
    // Records the full capacity instead of the requested bytes, so that the block does not shrink
    // with each reuse.
    mPool->handedOut[block] = best->capacity;
    kept.erase(best);
    return ErrorValue();
  }
  // Every kept block is smaller than bytes at this point, so this empties the list before malloc.
  mPool->dropSmallest([bytes](const Pool::Block& smallest) { return smallest.capacity < bytes; });
  block = std::malloc(bytes);
  if (block == nullptr) return ErrorValue("Failed to allocate memory of %zu bytes", static_cast<size_t>(bytes));
  mPool->handedOut[block] = bytes;
  ++mPool->fresh;
  return ErrorValue();
}

ErrorValue RecyclingMemAllocator::free(void*& block, uint64_t bytes) {
  if (block == nullptr) return ErrorValue();
  std::lock_guard<std::mutex> lock(mPool->mutex);
  const auto handed = mPool->handedOut.find(block);
  // The caller's byte count serves only for an address that this pool has no record of.
  const uint64_t capacity = handed == mPool->handedOut.end() ? bytes : handed->second;
  if (handed != mPool->handedOut.end()) mPool->handedOut.erase(handed);
  std::vector<Pool::Block>& kept = mPool->kept;
  kept.push_back({block, capacity});
  // A fifth block pushes out the smallest, which can be the one just returned.
  mPool->dropSmallest([&kept](const Pool::Block&) { return kept.size() > kMaxKept; });
  block = nullptr;
  return ErrorValue();
}

std::unique_ptr<MemAllocator> RecyclingMemAllocator::clone() const {
  return std::unique_ptr<MemAllocator>(new RecyclingMemAllocator(mPool));
}

std::string RecyclingMemAllocator::name() const { return "KovaMem::RecyclingMemAllocator"; }

uint64_t RecyclingMemAllocator::freshAllocations() const {
  std::lock_guard<std::mutex> lock(mPool->mutex);
  return mPool->fresh;
}

}  // namespace Kova::Memory
