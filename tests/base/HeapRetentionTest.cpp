#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/HeapPrefault.h"
#include "platform/HeapRetention.h"

namespace {

long minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Takes and touches the bytes in blocks of the size software OpenGL draws
// into, then frees them; the page faults that cost.
long faultsToUse(std::size_t bytes) {
  constexpr std::size_t kBlock = 64u << 10;
  const long before = minorFaults();
  std::vector<void*> blocks;
  for (std::size_t done = 0; done < bytes; done += kBlock) {
    blocks.push_back(std::malloc(kBlock));
    std::memset(blocks.back(), 1, kBlock);
  }
  const long faults = minorFaults() - before;
  for (void* block : blocks) std::free(block);
  return faults;
}

// The process's resident memory.
long residentBytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0;
  long resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

}  // namespace

// Memory faulted in ahead, in steps, and kept is handed out again without a
// fault a page: the first frame that draws more than any before it would
// otherwise pay them all. The steps hold what they faulted in until the
// last: each would be handed the pages of the one before again otherwise.
TEST(HeapRetention, PrefaultedMemoryIsHandedOutWithoutFaults) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator keeps freed memory apart, in a heap of its own";
#endif
  constexpr std::size_t kBytes = 32u << 20;
  constexpr long kPages = static_cast<long>(kBytes / 4096);
  Platform::retainFreedHeapMemory(256u << 20);
  Platform::HeapPrefault prefault(kBytes);
  int steps = 0;
  while (!prefault.done()) {
    prefault.step(kBytes / 8);
    ++steps;
  }
  EXPECT_EQ(steps, 8);
  EXPECT_LT(faultsToUse(kBytes), kPages / 10);
  // Kept, it serves again.
  EXPECT_LT(faultsToUse(kBytes), kPages / 10);
}

// What the heap kept is handed back when asked: the process holds that
// much less.
TEST(HeapRetention, KeptMemoryGoesBackWhenGivenBack) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator keeps freed memory apart, in a heap of its own";
#endif
  constexpr long kBytes = 32l << 20;
  Platform::retainFreedHeapMemory(256u << 20);
  faultsToUse(kBytes);
  const long kept = residentBytes();
  Platform::giveBackFreedHeapMemory();
  EXPECT_LT(residentBytes(), kept - kBytes / 2);
}
