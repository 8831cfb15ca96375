#include "platform/HeapPrefault.h"

#include <unistd.h>

#include <cstdlib>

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

HeapPrefault::HeapPrefault(std::size_t bytes) : mBytes(bytes) { mBlocks.reserve(bytes / kHeapBlockBytes + 1); }

HeapPrefault::~HeapPrefault() { release(); }

void HeapPrefault::step(std::size_t bytes) {
  if (mDone) return;
  for (std::size_t done = 0; done < bytes && mFaulted < mBytes; done += kHeapBlockBytes) {
    void* block = std::malloc(kHeapBlockBytes);
    if (!block) {
      mFaulted = mBytes;
      break;
    }
    touchPages(static_cast<char*>(block), kHeapBlockBytes);
    mBlocks.push_back(block);
    mFaulted += kHeapBlockBytes;
  }
  if (mFaulted >= mBytes) release();
}

// Freed from the top down, the blocks merge into one free stretch at the top.
void HeapPrefault::release() {
  for (auto block = mBlocks.rbegin(); block != mBlocks.rend(); ++block) std::free(*block);
  mBlocks.clear();
  mDone = true;
}

}  // namespace Platform
