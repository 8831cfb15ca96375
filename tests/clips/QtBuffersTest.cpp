/*
 * Drives block storage, running statistics, a start/stop timer and an aligned memory buffer
 * through short sequences whose results can be worked out by hand. Misuse and statistics are
 * checked through the text the objects log, so the exact wording of those messages matters here.
 */
#include "QtTestSupport.h"

#include "clips/quicktime/BlockBuffer.h"
#include "clips/quicktime/NuqRingBuffer.h"
#include "clips/quicktime/NuqValueStatistics.h"
#include "clips/quicktime/NuqVolumeTimer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace QtBuffersTests {

namespace {

TEST(QtBuffers, BlockBufferGrowsByBlocks) {
  // 524288 / 8 gives 65536 entries per block, so the first 3 blocks hold 196608. Append number
  // 196609 needs a fourth block, and entries 65536 and 196608 are the first ones of the second and
  // fourth blocks.
  BlockBuffer table(8, 524288);
  EXPECT_EQ(table.capacity(), 196608u);
  EXPECT_EQ(table.blocks(), 3u);
  for (uint64_t i = 0; i < 196609; ++i) table.append(&i);
  EXPECT_EQ(table.blocks(), 4u);
  EXPECT_EQ(table.entries(), 196609u);
  uint64_t value = 0;
  std::memcpy(&value, table.entryAddress(65536), 8);
  EXPECT_EQ(value, 65536u);
  std::memcpy(&value, table.entryAddress(196608), 8);
  EXPECT_EQ(value, 196608u);
  EXPECT_EQ(table.fullBlocks(), 3u);

  BlockBuffer shorts(2, 524288);
  shorts.rewind();
  EXPECT_EQ(shorts.next(), shorts.entryAddress(0));
  unsigned char* at = nullptr;
  // Entry 0 has been handed out, so 262144 more steps cross the 524288 / 2 entries of the first
  // block into the second.
  for (int i = 0; i < 262144; ++i) at = shorts.next();
  EXPECT_EQ(at, shorts.entryAddress(262144));
  EXPECT_EQ(shorts.seek(5), shorts.entryAddress(0) + 10);
}

TEST(QtBuffers, StatisticsWindowAndReport) {
  QtTests::QtLogLines log;
  NuqValueStatistics three("three", 100, -1);
  for (double v : {10.0, 20.0, 30.0}) three.add(v);
  // The first value stays out of the window: 20 and 30 remain, with average 25.
  EXPECT_EQ(three.windowMinimum(), 20);
  EXPECT_EQ(three.windowMaximum(), 30);
  EXPECT_EQ(three.windowAverage(), 25);
  three.report();
  EXPECT_TRUE(log.saw(" three: logged 2 values, 100 in memory (offset 1, count 2)."));
  EXPECT_TRUE(log.saw(" three: 20.00; 30.00; "));

  NuqValueStatistics wrapped("wrapped", 100, -1);
  for (int i = 0; i < 150; ++i) wrapped.add(i);
  // Of 150 values, 100 fit, so the window starts at 50 and spans 99, while the all-time minimum
  // still remembers 0.
  EXPECT_EQ(wrapped.windowStart(), 50u);
  EXPECT_EQ(wrapped.windowLength(), 99u);
  EXPECT_EQ(wrapped.allTimeMinimum(), 0);

  NuqValueStatistics limited("limited", 10, 100);
  limited.add(50);
  limited.add(150);
  EXPECT_EQ(limited.overThresholdCount(), 1);
  limited.report();
  EXPECT_TRUE(log.saw(" limited: 1 150.000000"));
}

TEST(QtBuffers, TimerOrderAndRingBuffer) {
  QtTests::QtLogLines log;
  NuqVolumeTimer timer("timer", 10);
  // A stop without a start is reported and must add no measurement.
  timer.stop();
  EXPECT_TRUE(log.saw("NuqVolumeTimer: order problem, ending too often!"));
  EXPECT_EQ(timer.statistics.addedCount(), 0);
  timer.start();
  timer.start();
  EXPECT_TRUE(log.saw("timer: order problem, starting too often!"));
  timer.stop();
  EXPECT_EQ(timer.statistics.addedCount(), 1);
  timer.lapReport();
  EXPECT_TRUE(log.saw("+++ timer: last lap (0): "));

  Nuq::NuqRingBuffer buffer(1 << 20);
  ASSERT_NE(buffer.getMemory(), nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.getMemory()) % 4096, 0u);
  EXPECT_EQ(buffer.getEnd(), buffer.getMemory() + (1 << 20) + 2097152);
  // Writes through the extra bytes behind the nominal size, to show that they are usable memory
  // too.
  std::memset(buffer.getMemory(), 1, (1 << 20) + Nuq::NuqRingBuffer::kExtra);
  buffer.allocate(2 << 20);
  EXPECT_TRUE(log.saw("Assert: buffer already allocated with other size"));
  EXPECT_EQ(buffer.getSize(), 1u << 20);
}

}  // namespace

}  // namespace QtBuffersTests
