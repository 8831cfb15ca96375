/*
 * Tests a group that is built with a number of tasks, lets its waiters go once that many are
 * reported done, and keeps the first error. Tasks report through taskDone, or through wrap, which
 * does so for them even when they throw or are destroyed unrun.
 */
#include "base/TaskGroup.h"

#include "base/ThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(TaskGroup, WaitWithNothingPendingReturnsAtOnce) {
  TaskGroup group(0);
  group.wait();
  EXPECT_EQ(group.getError().isError, 0);
}

TEST(TaskGroup, KeepsTheFirstErrorReported) {
  TaskGroup group(4);
  group.taskDone();
  group.taskDone(ErrorValue(3, "first"));
  group.taskDone(ErrorValue());
  group.taskDone(ErrorValue(5, "second"));
  // Returns because the four reports above, with and without errors, match the count of 4.
  group.wait();
  ErrorValue error = group.getError();
  EXPECT_EQ(error.message, "first");
  EXPECT_EQ(error.code, 3);
  EXPECT_EQ(error.isError, 1);
}

TEST(TaskGroup, CallerWaitsForEveryPostedTaskWhileDoingItsOwnShare) {
  ThreadPool pool("Share", 4);
  std::vector<int> parts(9, 0);
  TaskGroup group(8);
  for (int i = 0; i < 8; ++i) {
    pool.post([&, i] {
      // Each task writes its own element and reports afterwards, so the caller may read the vector
      // without a lock once wait returns.
      parts[i] = i + 1;
      group.taskDone();
    });
  }
  parts[8] = 9;
  group.wait();
  EXPECT_EQ(parts, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(TaskGroup, EveryWaiterIsWoken) {
  TaskGroup group(1);
  std::atomic<int> woken{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i) {
    waiters.emplace_back([&] {
      group.wait();
      woken.fetch_add(1);
    });
  }
  group.taskDone();
  for (std::thread& waiter : waiters) waiter.join();
  EXPECT_EQ(woken.load(), 3);
}

TEST(TaskGroup, WrappedTaskThatThrowsStillCompletesWithItsError) {
  ThreadPool pool("Wrapped", 2);
  TaskGroup group(2);
  pool.post(group.wrap([] { throw std::runtime_error("bad row"); }));
  pool.post(group.wrap([] {}));
  group.wait();
  const std::string message = group.getError().message;
  // Only the start is compared, because either of the two workers may have run the task and the
  // next digit is its index.
  EXPECT_EQ(message.rfind("'bad row' in thread 'Wrapped0", 0), 0u) << message;
}

TEST(TaskGroup, WrappedTaskDroppedByAClosedPoolStillCompletes) {
  ThreadPool pool("Closed", 1);
  pool.shutdown();
  TaskGroup group(1);
  bool ran = false;
  pool.post(group.wrap([&] { ran = true; }));
  // Would block forever if the dropped task were not counted as done.
  group.wait();
  EXPECT_FALSE(ran);
  EXPECT_EQ(group.getError().message, "Task was destroyed without running");
}

}  // namespace
