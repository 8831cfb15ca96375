/*
 * Checks how a MemDescriptor obtains a block, keeps it and gives it back. The descriptor is built
 * from a size and an allocator, works with its own clone of that allocator, and returns the block
 * on release or destruction. TestAllocator's record serves both to set failure modes and to count
 * frees, with null frees counted apart. A block handed in by pointer has no allocator and stays
 * with the caller.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "TestAllocator.h"
#include "base/ErrorValue.h"
#include "tobel/MatrixMemDescriptor.h"
#include "tobel/StandardMemAllocator.h"

using Kova::Memory::MemDescriptor;
using Kova::Memory::StandardMemAllocator;

namespace {

// Builds a descriptor only to see whether the constructor throws, and returns the message. A
// successful construction yields a text that matches no expected failure.
std::string constructionError(uint64_t bytes, TestAllocator& allocator) {
  try {
    MemDescriptor descriptor(bytes, allocator);
  } catch (const ErrorValue& error) {
    EXPECT_EQ(error.isError, 1);
    return error.message;
  }
  return "no error";
}

}  // namespace

TEST(MemDescriptor, StandardAllocatorBlockOfExactSizeOutlivesTheCallersAllocator) {
  auto allocator = std::make_unique<StandardMemAllocator>();
  EXPECT_EQ(allocator->name(), "KovaMem::StandardMemAllocator");
  MemDescriptor descriptor(4096, *allocator);
  // The later release must not depend on the caller's object, which is gone from here on.
  allocator.reset();
  ASSERT_NE(descriptor.m_mem, nullptr);
  EXPECT_EQ(descriptor.m_size, 4096u);
  // Writing the last byte shows that all 4096 bytes are usable.
  static_cast<char*>(descriptor.m_mem)[4095] = 1;
  descriptor.release();
  EXPECT_EQ(descriptor.m_mem, nullptr);
  EXPECT_EQ(descriptor.m_size, 0u);
}

TEST(MemDescriptor, ZeroBytesHoldsNoBlockButReleaseStillFrees) {
  TestAllocator allocator;
  {
    MemDescriptor descriptor(0, allocator);
    EXPECT_EQ(descriptor.m_mem, nullptr);
    EXPECT_EQ(descriptor.m_size, 0u);
    EXPECT_TRUE(allocator.record().allocated.empty());
  }
  // Nothing was allocated, yet the destructor still calls the allocator's free, with null.
  EXPECT_EQ(allocator.record().nullFrees, 1);
}

TEST(MemDescriptor, ReleaseTwiceFreesOnce) {
  TestAllocator allocator;
  {
    MemDescriptor descriptor(100, allocator);
    descriptor.release();
    descriptor.release();
    EXPECT_EQ(allocator.record().liveBlocks, 0);
  }
  // Subtracting the null frees leaves those of real blocks, so further calls with null from the
  // second release or the destructor do not count.
  EXPECT_EQ(allocator.record().frees - allocator.record().nullFrees, 1);
}

TEST(MemDescriptor, AllocatorFailuresAreThrownWithTheirCause) {
  TestAllocator allocator;
  allocator.record().mode = TestAllocator::Mode::ReportFailure;
  EXPECT_EQ(constructionError(64, allocator), "failed to allocate memory: test allocator refuses 64 bytes");
  // An allocator that reports success but delivers no block is treated as a failure; with no cause
  // reported, the message ends after the colon.
  allocator.record().mode = TestAllocator::Mode::SucceedWithoutBlock;
  EXPECT_EQ(constructionError(64, allocator), "failed to allocate memory: ");
  // Cloning fails before any memory is requested, hence the different message without a cause.
  allocator.record().mode = TestAllocator::Mode::FailToClone;
  EXPECT_EQ(constructionError(64, allocator), "failed to create allocator");
}

TEST(MemDescriptor, StandardAllocatorRefusalNamesTheSize) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "The sanitizers abort on impossible allocation sizes instead of returning null";
#endif
  StandardMemAllocator allocator;
  try {
    // More than any address space: malloc refuses it without trying.
    MemDescriptor descriptor(~uint64_t{0} - 4096, allocator);
    // Reached only if the constructor returns, which would mean that the size was accepted.
    FAIL() << "allocation succeeded";
  } catch (const ErrorValue& error) {
    EXPECT_EQ(error.message, "failed to allocate memory: Failed to allocate memory of " +
                                 std::to_string(~uint64_t{0} - 4096) + " bytes");
  }
}

TEST(MemDescriptor, ForeignBlockIsNeverFreed) {
  void* block = std::malloc(32);
  {
    Tobel::MatrixMemDescriptor descriptor(block, 32);
    EXPECT_EQ(descriptor.m_allocator, nullptr);
    // The descriptor knows the block but no line layout, as none was passed to it.
    EXPECT_EQ(descriptor.m_layout.memstart, nullptr);
  }
  static_cast<char*>(block)[31] = 7;  // still ours; ASan reports a use after free otherwise
  std::free(block);
}
