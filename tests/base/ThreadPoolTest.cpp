/*
 * Tests how a pool counts and names its workers, that it runs what was queued before shutdown, and
 * that a worker survives a task that throws. Names are read from the process while latches hold
 * the workers inside tasks. Tests that record into a plain vector of results use a single worker,
 * and read it only after shutdown or the pool's destructor has joined that worker. The test that
 * makes thread creation fail runs in a child process, because it caps the address space.
 */
#include "base/ThreadPool.h"

#include "base/ErrorValue.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <latch>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>
#include "support/ThreadNames.h"

namespace {

// Names of the threads whose name starts with prefix, read while every worker
// of a pool of workerCount workers is held inside a task (so all of them have
// started and named themselves).
std::vector<std::string> workerNamesWhileBusy(ThreadPool& pool, int workerCount,
                                              const std::string& prefix) {
  // A worker blocks in the first task it takes and so cannot take a second; the count reaches zero
  // only when workerCount different workers are inside.
  std::latch started(workerCount);
  std::latch release(1);
  for (int i = 0; i < workerCount; ++i) {
    pool.post([&] {
      started.count_down();
      release.wait();
    });
  }
  started.wait();
  std::vector<std::string> names;
  for (const std::string& name : TestSupport::threadNamesOfProcess()) {
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  }
  // Must come before the shutdown, which would otherwise join workers that still wait. The tasks
  // use both latches by reference, so the shutdown in turn must come before the return.
  release.count_down();
  pool.shutdown();
  return names;
}

// The processors the calling thread may run on, read from its affinity mask.
int processorsInAffinityMask() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  // The -1 makes the callers' checks fail instead of passing for a real count.
  if (sched_getaffinity(0, sizeof mask, &mask) != 0) return -1;
  return CPU_COUNT(&mask);
}

TEST(ThreadPool, WorkersOfAPoolOfManyCarryTwoDigitIndexes) {
  const int hardware = processorsInAffinityMask();
  ASSERT_GE(hardware, 1);
  ThreadPool pool("ThreadPool", 0);
  std::vector<std::string> expected;
  for (int i = 0; i < hardware; ++i) {
    char name[32];
    // A lone worker bears the bare pool name, and the unused index is then ignored by snprintf;
    // four workers give ThreadPool00 to ThreadPool03.
    std::snprintf(name, sizeof name, hardware == 1 ? "ThreadPool" : "ThreadPool%02d", i);
    expected.push_back(name);
  }
  // Text order is not index order from 100 workers on: ThreadPool100 sorts before ThreadPool11.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(workerNamesWhileBusy(pool, hardware, "ThreadPool"), expected);
}

// As taskset does: a thread narrowed to the first one and the first two
// processors of its mask makes a pool of that many workers, whatever the
// machine has.
TEST(ThreadPool, DefaultPoolHasOneWorkerPerProcessorOfTheAffinityMask) {
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  std::vector<int> allowed;
  // Collects at most two processors; where only one is allowed, the loop below makes a single
  // round.
  for (int cpu = 0; cpu < CPU_SETSIZE && allowed.size() < 2; ++cpu) {
    if (CPU_ISSET(cpu, &all)) allowed.push_back(cpu);
  }
  for (size_t narrowed = 1; narrowed <= allowed.size(); ++narrowed) {
    int workers = -1;
    int inMask = -1;
    // The mask is narrowed on a thread of its own, so the test's thread keeps its full mask for
    // the next round. If narrowing fails, both results stay -1 and the checks fail; the join makes
    // them readable here.
    std::thread([&] {
      cpu_set_t mask;
      CPU_ZERO(&mask);
      for (size_t i = 0; i < narrowed; ++i) CPU_SET(allowed[i], &mask);
      if (sched_setaffinity(0, sizeof mask, &mask) != 0) return;
      inMask = processorsInAffinityMask();
      workers = ThreadPool("Narrowed", 0).workerCount();
    }).join();
    EXPECT_EQ(inMask, static_cast<int>(narrowed));
    EXPECT_EQ(workers, static_cast<int>(narrowed));
  }
}

TEST(ThreadPool, SingleWorkerIsNamedAfterThePool) {
  ThreadPool pool("QBaker", 1);
  EXPECT_EQ(workerNamesWhileBusy(pool, 1, "QBaker"), std::vector<std::string>{"QBaker"});
}

TEST(ThreadPool, IndexesFromOneHundredPrintInFull) {
  // Indexes run from 0 to 100, so the last one needs three digits: two is the least width, not a
  // limit.
  ThreadPool pool("Wide", 101);
  std::vector<std::string> names = workerNamesWhileBusy(pool, 101, "Wide");
  ASSERT_EQ(names.size(), 101u);
  EXPECT_TRUE(std::find(names.begin(), names.end(), "Wide00") != names.end());
  EXPECT_TRUE(std::find(names.begin(), names.end(), "Wide99") != names.end());
  EXPECT_TRUE(std::find(names.begin(), names.end(), "Wide100") != names.end());
}

TEST(ThreadPool, NegativeWorkerCountIsRefused) {
  EXPECT_THROW(ThreadPool("Bad", -1), ErrorValue);
}

// Caps the address space a little above what the process uses now, so that
// only a few more thread stacks fit.
void limitAddressSpace() {
  // The first field of statm is the total size of the process's address space in pages.
  std::ifstream statm("/proc/self/statm");
  unsigned long pages = 0;
  statm >> pages;
  // The margin is 48 MiB: with stacks of 8 MiB, for example, at most six more fit, far fewer than
  // the 64 workers asked for.
  const rlim_t limit = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (48u << 20);
  const rlimit cap{limit, limit};
  setrlimit(RLIMIT_AS, &cap);
}

// Stops the started workers and reports the thread library's error; a worker
// left running would end the process when the pool's members are destroyed.
[[maybe_unused]] int constructPoolBeyondTheLimit() {
  // The cap stays on the process, so this function belongs in the child of the death test.
  limitAddressSpace();
  try {
    ThreadPool pool("Huge", 64);
  } catch (const std::system_error&) {
    // The exit code the test expects; a pool that starts in full gives 1, and an exception of
    // another type ends the child abnormally.
    return 0;
  }
  return 1;
}

TEST(ThreadPoolDeathTest, WorkersThatCannotStartStopTheOnesAlreadyRunning) {
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "sanitizer runtimes need address space of their own";
#else
  // In this style the child runs the test binary afresh instead of going on from a bare fork,
  // which is unreliable once a process has threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(constructPoolBeyondTheLimit()), testing::ExitedWithCode(0), "");
#endif
}

TEST(ThreadPool, TasksPostedBeforeShutdownAllRunInPostingOrder) {
  ThreadPool pool("Order", 1);
  std::latch gate(1);
  std::vector<int> order;  // written by the one worker only
  // Holds the only worker, so the 200 tasks pile up in the queue first. The gate has to open
  // before shutdown, which waits for this task too.
  pool.post([&] { gate.wait(); });
  for (int i = 0; i < 200; ++i) pool.post([&order, i] { order.push_back(i); });
  gate.count_down();
  pool.shutdown();

  std::vector<int> expected(200);
  for (int i = 0; i < 200; ++i) expected[i] = i;
  EXPECT_EQ(order, expected);
}

TEST(ThreadPool, ManyWorkersRunEveryQueuedTaskBeforeStopping) {
  std::atomic<int> ran{0};
  {
    // Leaving the block runs the destructor, which must drain the queue and join the workers
    // before the count is read.
    ThreadPool pool("Many", 4);
    for (int i = 0; i < 1000; ++i) pool.post([&] { ran.fetch_add(1); });
  }
  EXPECT_EQ(ran.load(), 1000);
}

TEST(ThreadPool, PostAfterShutdownIsDroppedAndDestroyed) {
  ThreadPool pool("Late", 2);
  pool.shutdown();
  bool ran = false;
  auto witness = std::make_shared<int>(0);
  std::weak_ptr<int> alive = witness;
  pool.post([&ran, witness] { ran = true; });
  // Leaves the task's own copy as the only possible owner, so an expired pointer proves the task
  // was destroyed and not merely left unrun.
  witness.reset();
  EXPECT_FALSE(ran);
  EXPECT_TRUE(alive.expired());
}

TEST(ThreadPool, RepeatedShutdownJoinsEachWorkerOnce) {
  std::mutex lock;
  std::vector<int> exited;
  {
    ThreadPool pool("Twice", 3);
    // Runs on the workers as they exit, possibly at the same time and in no fixed order, hence the
    // lock here and the sort below. The mutex and the vector are declared before the pool so that
    // they outlive it.
    pool.exitHandler = [&](int index) {
      std::lock_guard<std::mutex> guard(lock);
      exited.push_back(index);
    };
    pool.shutdown();
    pool.shutdown();
  }
  std::sort(exited.begin(), exited.end());
  EXPECT_EQ(exited, (std::vector<int>{0, 1, 2}));
}

// One way for a task to fail, with the message and code the error handler must receive for it.
struct FailingTask {
  const char* what;
  std::function<void()> task;
  std::string message;
  int code;
};

TEST(ThreadPool, AFailingTaskReachesTheErrorHandlerAndTheWorkerGoesOn) {
  // An ErrorValue arrives with its own message and code; anything else gets code 0 and a message
  // naming the thread. Calling an empty std::function throws bad_function_call, so it takes the
  // same path as a standard exception.
  const std::vector<FailingTask> cases = {
      {"ErrorValue", [] { throw ErrorValue(42, "disk %s", "full"); }, "disk full", 42},
      {"std::exception", [] { throw std::runtime_error("boom"); }, "'boom' in thread 'Solo'", 0},
      {"other", [] { throw 7; }, "Unknown exception in thread 'Solo'", 0},
      {"empty task", std::function<void()>(), "'bad_function_call' in thread 'Solo'", 0},
  };
  std::vector<ErrorValue> errors;  // written by the one worker only
  bool nextRan = false;
  {
    ThreadPool pool("Solo", 1);
    pool.errorHandler = [&](const ErrorValue& error) { errors.push_back(error); };
    // A single worker takes the tasks in posting order, so errors[i] belongs to cases[i].
    for (const FailingTask& c : cases) pool.post(c.task);
    pool.post([&] { nextRan = true; });
  }
  ASSERT_EQ(errors.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(errors[i].message, cases[i].message);
    EXPECT_EQ(errors[i].code, cases[i].code);
    EXPECT_EQ(errors[i].isError, 1);
  }
  EXPECT_TRUE(nextRan);
}

TEST(ThreadPool, AFailingTaskWithoutHandlerIsLoggedAndTheWorkerGoesOn) {
  std::atomic<int> ran{0};
  // The capture spans the pool's whole life: the destructor joins the worker at the end of the
  // block, so the message is written before the output is fetched.
  testing::internal::CaptureStdout();
  {
    ThreadPool pool("NoHandler", 1);
    pool.post([] { throw std::runtime_error("lost row"); });
    pool.post([&] { ran.fetch_add(1); });
  }
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(ran.load(), 1);
  EXPECT_NE(out.find("ERR: 'lost row' in thread 'NoHandler'\n"), std::string::npos) << out;
}

}  // namespace
