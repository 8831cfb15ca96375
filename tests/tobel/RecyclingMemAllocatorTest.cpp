#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "tobel/MemDescriptor.h"
#include "tobel/RecyclingMemAllocator.h"

using Kova::Memory::MemDescriptor;
using Kova::Memory::RecyclingMemAllocator;

// Blocks come back through the clones descriptors keep, even after the
// allocator that made them is gone, and serve the next request they fit; a
// request larger than every kept block takes a fresh one.
TEST(RecyclingMemAllocator, KeptBlocksServeLaterRequestsThroughEveryClone) {
  auto allocator = std::make_unique<RecyclingMemAllocator>();
  auto first = std::make_unique<MemDescriptor>(1 << 20, *allocator);
  void* const block = first->m_mem;
  std::memset(block, 1, 1 << 20);
  first.reset();
  MemDescriptor same(1 << 20, *allocator);
  EXPECT_EQ(same.m_mem, block);
  same.release();
  MemDescriptor smaller(1000, *allocator);
  EXPECT_EQ(smaller.m_mem, block);
  smaller.release();
  EXPECT_EQ(allocator->freshAllocations(), 1u);

  auto larger = std::make_unique<MemDescriptor>(2 << 20, *allocator);
  void* const largerBlock = larger->m_mem;
  EXPECT_EQ(allocator->freshAllocations(), 2u);
  const std::unique_ptr<Kova::Memory::MemAllocator> clone = allocator->clone();
  allocator.reset();
  larger.reset();
  MemDescriptor again(2 << 20, *clone);
  EXPECT_EQ(again.m_mem, largerBlock);
}
