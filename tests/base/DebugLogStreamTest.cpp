#include "base/DebugLogStream.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// Each complete line is one debug entry; a line waits for its line feed,
// also across a flush, and each thread has a stream of its own.
TEST(DebugLogStream, CompleteLinesBecomeDebugEntries) {
  TestSupport::LogCapture log;
  DebugLogStream& stream = DebugLogStream::forThisThread();
  stream << "MainWindow::undoSlot() - iteratorIndex: " << 3 << '\n' << std::flush;
  stream << "first half, " << std::flush;
  EXPECT_EQ(log.count("DBG: "), 1) << log.text();
  std::thread([] { DebugLogStream::forThisThread() << "other thread\n"; }).join();
  stream << "second half\n";
  EXPECT_EQ(log.count("DBG: MainWindow::undoSlot() - iteratorIndex: 3\n"), 1) << log.text();
  EXPECT_EQ(log.count("DBG: other thread\n"), 1) << log.text();
  EXPECT_EQ(log.count("DBG: first half, second half\n"), 1) << log.text();
  EXPECT_EQ(log.count("DBG: "), 3) << log.text();
}

}  // namespace
