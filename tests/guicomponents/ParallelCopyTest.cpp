/*
 * Checks that the parallel copies give the same bytes as the source and write nothing past their
 * destination. Each buffer is prefilled with a marker value, and the bytes just behind the copied
 * range must still hold it afterwards. The first test varies size and pool for the blocking and
 * the asynchronous call, the second covers rows whose strides differ.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/TaskGroup.h"
#include "base/ThreadPool.h"
#include "guicomponents/image/ParallelCopy.h"

using namespace GuiComponents;

namespace {

// Neighbouring bytes differ (0, 16, 32, 49 for the first four), so a copy shifted by one byte does
// not compare equal.
std::vector<uint8_t> pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 131) >> 3);
  return bytes;
}

}  // namespace

// Sizes around the chunk edges, with a running pool, a closed one (chunks
// it drops are copied by the caller) and none.
TEST(ParallelCopy, CopiesEverySizeWithAnyPool) {
  ThreadPool running("copy", 3);
  ThreadPool closed("closed", 2);
  closed.shutdown();
  ThreadPool* pools[] = {&running, &closed, nullptr};
  const size_t sizes[] = {0, 1, kCopyChunk - 1, kCopyChunk, kCopyChunk + 1, 3 * kCopyChunk / 2, 5 * kCopyChunk + 7};
  for (ThreadPool* pool : pools) {
    for (size_t size : sizes) {
      const std::vector<uint8_t> source = pattern(size);
      std::vector<uint8_t> copy(size + 1, 0xCD);
      parallelCopy(copy.data(), source.data(), size, pool);
      EXPECT_TRUE(std::equal(source.begin(), source.end(), copy.begin())) << size;
      EXPECT_EQ(copy[size], 0xCD);
      std::vector<uint8_t> async(size + 1, 0xCD);
      std::unique_ptr<TaskGroup> group = parallelCopyAsync(async.data(), source.data(), size, pool);
      // A group comes back when there is a pool and at least one full chunk to copy. Without a
      // group the bytes must already be in place.
      EXPECT_EQ(group != nullptr, pool != nullptr && size >= kCopyChunk) << size;
      // The comparison below relies on the group's destruction waiting for its tasks.
      group.reset();
      EXPECT_TRUE(std::equal(source.begin(), source.end(), async.begin())) << size;
      EXPECT_EQ(async[size], 0xCD);
    }
  }
}

TEST(ParallelCopy, RowsWithStrides) {
  ThreadPool pool("rows", 2);
  struct Case {
    size_t rowBytes, rows;
  };
  const Case cases[] = {{4096, 1000}, {10, 3}, {3 * kCopyChunk, 1}, {4097, 1531}};
  for (const Case& c : cases) {
    // Source rows are 16 bytes apart and destination rows 3, so mixing up the two strides shows
    // from the second row on.
    const size_t sourceStride = c.rowBytes + 16;
    const size_t destinationStride = c.rowBytes + 3;
    const std::vector<uint8_t> source = pattern(sourceStride * c.rows);
    std::vector<uint8_t> destination(destinationStride * c.rows, 0xAA);
    parallelCopyRows(destination.data(), destinationStride, source.data(), sourceStride, c.rowBytes, c.rows, &pool);
    for (size_t r = 0; r < c.rows; ++r) {
      ASSERT_TRUE(std::equal(source.begin() + r * sourceStride, source.begin() + r * sourceStride + c.rowBytes,
                             destination.begin() + r * destinationStride))
          << c.rowBytes << " row " << r;
      // The gap between destination rows must stay untouched.
      ASSERT_EQ(destination[r * destinationStride + c.rowBytes], 0xAA);
    }
  }
}
