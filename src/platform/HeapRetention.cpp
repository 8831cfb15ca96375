#include "platform/HeapRetention.h"

#include <malloc.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

namespace Platform {

namespace {

// Well below the size from which the allocator maps memory of its own,
// which it would hand back to the system when freed.
constexpr std::size_t kHeapBlockBytes = 64u << 10;

// A write a page faults it in; through a volatile pointer, so that writes
// to memory freed unread are not left out.
void touchPages(char* start, std::size_t bytes) {
  static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  volatile char* bytesOf = start;
  for (std::size_t offset = 0; offset < bytes; offset += page) bytesOf[offset] = 0;
}

}  // namespace

void retainFreedHeapMemory(std::size_t bytes) {
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(bytes > INT_MAX ? INT_MAX : bytes));
}

void prefaultHeapMemory(std::size_t bytes) {
  std::vector<void*> blocks;
  blocks.reserve(bytes / kHeapBlockBytes);
  for (std::size_t done = 0; done < bytes; done += kHeapBlockBytes) {
    void* block = std::malloc(kHeapBlockBytes);
    if (!block) break;
    touchPages(static_cast<char*>(block), kHeapBlockBytes);
    blocks.push_back(block);
  }
  // Freed from the top down, they merge into one free stretch at the top.
  for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) std::free(*block);
}

}  // namespace Platform
