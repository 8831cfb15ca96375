/*
 * Hands out malloc blocks and fails as the shared record demands. A request is logged before its
 * outcome is decided, so refused ones count too, and clones log to the same record.
 */
#include "TestAllocator.h"

#include <cstdlib>

#include "base/ErrorValue.h"

TestAllocator::TestAllocator() : shared(std::make_shared<Record>()) {}

TestAllocator::TestAllocator(std::shared_ptr<Record> record) : shared(std::move(record)) {}

ErrorValue TestAllocator::allocate(void*& block, uint64_t bytes) {
  shared->allocated.push_back(bytes);
  block = nullptr;
  // The current request is already in the list: with a limit of 2, the third gives 3 > 2 and is
  // refused. A negative limit switches this off.
  const bool exhausted = shared->blocksBeforeFailure >= 0 &&
                         static_cast<int>(shared->allocated.size()) > shared->blocksBeforeFailure;
  if (shared->mode == Mode::ReportFailure || exhausted) return ErrorValue("test allocator refuses %llu bytes", (unsigned long long)bytes);
  if (shared->mode == Mode::SucceedWithoutBlock) return ErrorValue();
  block = std::malloc(bytes);
  ++shared->liveBlocks;
  return ErrorValue();
}

ErrorValue TestAllocator::free(void*& block, uint64_t) {
  ++shared->frees;
  if (block == nullptr) {
    ++shared->nullFrees;
  } else {
    --shared->liveBlocks;
    std::free(block);
  }
  block = nullptr;
  return ErrorValue();
}

std::unique_ptr<Kova::Memory::MemAllocator> TestAllocator::clone() const {
  if (shared->mode == Mode::FailToClone) return nullptr;
  return std::make_unique<TestAllocator>(shared);
}

std::string TestAllocator::name() const { return "TestAllocator"; }
