#pragma once

#include <memory>
#include <vector>

#include "tobel/MemAllocator.h"

// An allocator that counts what it is asked for and fails on demand. Its
// clones share one record, so the blocks a matrix allocates through its own
// clone are seen here.
class TestAllocator : public Kova::Memory::MemAllocator {
 public:
  enum class Mode { Normal, ReportFailure, SucceedWithoutBlock, FailToClone };

  struct Record {
    Mode mode = Mode::Normal;
    int blocksBeforeFailure = -1;  // with Normal: refuse once this many were given; -1 never
    std::vector<uint64_t> allocated;  // sizes in call order
    int frees = 0;
    int nullFrees = 0;
    int liveBlocks = 0;
  };

  TestAllocator();
  explicit TestAllocator(std::shared_ptr<Record> record);

  ErrorValue allocate(void*& block, uint64_t bytes) override;
  ErrorValue free(void*& block, uint64_t bytes) override;
  std::unique_ptr<MemAllocator> clone() const override;
  std::string name() const override;

  Record& record() const { return *shared; }

 private:
  std::shared_ptr<Record> shared;
};
