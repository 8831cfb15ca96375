#pragma once

#include <cstddef>
#include <vector>

namespace Platform {

// Faults in heap memory ahead of the work that will grow into it, in steps
// short enough to run between two frames, and frees it again after the last:
// kept at the heap's top (within what retainFreedHeapMemory lets it keep),
// it is handed out later without a fault a page. Each step takes the memory
// in blocks small enough to come from the heap and holds them until the
// whole is faulted in; freed after each step, every step would be handed the
// same pages again.
class HeapPrefault {
 public:
  explicit HeapPrefault(std::size_t bytes);
  ~HeapPrefault();
  HeapPrefault(const HeapPrefault&) = delete;
  HeapPrefault& operator=(const HeapPrefault&) = delete;

  // Faults in up to `bytes` more; the step that completes the whole (or
  // finds no more memory) frees it all.
  void step(std::size_t bytes);
  bool done() const { return mDone; }

 private:
  void release();

  std::size_t mBytes;
  std::size_t mFaulted = 0;
  std::vector<void*> mBlocks;
  bool mDone = false;
};

}  // namespace Platform
