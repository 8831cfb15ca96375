// The codec's threading layer and the worker pool built on it.

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <set>
#include <vector>

#include "prores/ProResThreadPool.h"
#include "prores/ProResThreading.h"

namespace ProResThreadingTest {

TEST(ProResThreading, MissingMutexGivesNotEnoughMemory) {
  using MutexOperation = int32_t (*)(ProResMutex*);
  for (MutexOperation operation : {proResMutexInit, proResMutexLock, proResMutexUnlock, proResMutexDestroy}) {
    // Cleared for each operation, so the ENOMEM seen below was set by this call and not left over
    // from the one before.
    errno = 0;
    EXPECT_EQ(operation(nullptr), kProResThreadNoMutex);
    EXPECT_EQ(errno, ENOMEM);
  }
  ProResMutex mutex;
  EXPECT_EQ(proResMutexInit(&mutex), kProResThreadOk);
  EXPECT_EQ(proResMutexLock(&mutex), kProResThreadOk);
  EXPECT_NE(mutex.lastLocker, 0);
  EXPECT_EQ(proResMutexUnlock(&mutex), kProResThreadOk);
  EXPECT_EQ(proResMutexDestroy(&mutex), kProResThreadOk);
}

// Threads that wait on one condition until released by one broadcast.
struct Gathering {
  ProResMutex mutex;
  ProResCondition arrived;
  ProResCondition go;
  int waiting = 0;
  bool released = false;
  int woken = 0;
};

// woken is raised under the mutex, so each thread gets its own number from 1 to 6 and returns 101
// to 106 in wake order. The loop around the wait rechecks released, because a condition wait may
// also end without a signal.
uint64_t waitForRelease(void* argument) {
  auto* gathering = static_cast<Gathering*>(argument);
  proResMutexLock(&gathering->mutex);
  ++gathering->waiting;
  proResCondSignal(&gathering->arrived);
  while (!gathering->released) proResCondWait(&gathering->go, &gathering->mutex);
  const uint64_t order = uint64_t(++gathering->woken);
  proResMutexUnlock(&gathering->mutex);
  return 100 + order;
}

TEST(ProResThreading, BroadcastWakesEveryWaiterAndJoinHandsOutExitValues) {
  constexpr int kThreads = 6;
  Gathering gathering;
  ASSERT_EQ(proResMutexInit(&gathering.mutex), kProResThreadOk);
  ASSERT_EQ(proResCondInit(&gathering.arrived), kProResThreadOk);
  ASSERT_EQ(proResCondInit(&gathering.go), kProResThreadOk);
  ProResThread threads[kThreads] = {};
  for (ProResThread& thread : threads)
    ASSERT_EQ(proResStartThread(&thread, waitForRelease, &gathering), kProResThreadOk);

  proResMutexLock(&gathering.mutex);
  while (gathering.waiting < kThreads) proResCondWait(&gathering.arrived, &gathering.mutex);
  // Set under the mutex that the waiters hold when they test it, so none can miss the change
  // between its test and its wait.
  gathering.released = true;
  // Every thread is inside its wait now (it holds the mutex until it waits):
  // one broadcast must wake them all, or the joins below never return.
  EXPECT_EQ(proResCondBroadcast(&gathering.go), kProResThreadOk);
  proResMutexUnlock(&gathering.mutex);

  std::set<uint64_t> exitValues;
  std::set<uint32_t> ids;
  for (ProResThread& thread : threads) {
    uint64_t exitValue = 0;
    ASSERT_EQ(proResJoinThread(&thread, &exitValue), kProResThreadOk);
    exitValues.insert(exitValue);
    ids.insert(thread.id);
  }
  EXPECT_EQ(gathering.woken, kThreads);
  EXPECT_EQ(exitValues, (std::set<uint64_t>{101, 102, 103, 104, 105, 106}));
  EXPECT_EQ(ids.size(), size_t(kThreads));
  // Only after the joins can no thread still be using the conditions or the mutex, so they are
  // destroyed here and not sooner.
  EXPECT_EQ(proResCondDestroy(&gathering.go), kProResThreadOk);
  EXPECT_EQ(proResCondDestroy(&gathering.arrived), kProResThreadOk);
  EXPECT_EQ(proResMutexDestroy(&gathering.mutex), kProResThreadOk);
}

// A pool whose jobs record which worker context ran them; contexts count
// themselves so that a test can make one of them fail.
struct CountingJob {
  int ranOn = -1;
};

std::atomic<int> gContextsMade{0};
std::atomic<int> gContextsLive{0};
int gFailingContext = -1;

// Each context is an int holding its order of creation. A failing one still raises gContextsMade
// but not gContextsLive, and destroying nullptr leaves the count alone, so gContextsLive returns
// to 0 once every context made has been destroyed.
const ProResPoolWork kCountingWork{
    []() -> void* {
      const int index = gContextsMade++;
      if (index == gFailingContext) return nullptr;
      ++gContextsLive;
      return new int(index);
    },
    [](void* context) {
      if (context == nullptr) return;
      --gContextsLive;
      delete static_cast<int*>(context);
    },
    [](void* context, void* job) { static_cast<CountingJob*>(job)->ranOn = *static_cast<int*>(context); },
    sizeof(CountingJob)};

// The failing index is set before the pool is created, so the callbacks find it in place; -1
// matches no index and lets every context succeed. gContextsLive is not reset here, so a context
// left by an earlier pool would still show.
ProResThreadPool* countingPool(int32_t workers, int failing) {
  gContextsMade = 0;
  gFailingContext = failing;
  return proResCreateWorkerPool(workers, nullptr, kCountingWork);
}

TEST(ProResThreadPool, RunsEveryJobAndReturnsWithNone) {
  for (int32_t workers : {1, 4}) {
    ProResThreadPool* pool = countingPool(workers, -1);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(gContextsLive.load(), workers);
    std::vector<CountingJob> jobs(97);
    proResRunPoolJobs(pool, jobs.data(), int32_t(jobs.size()));
    std::set<int> contexts;
    for (const CountingJob& job : jobs) {
      ASSERT_GE(job.ranOn, 0);
      contexts.insert(job.ranOn);
    }
    // A quick worker may take several jobs and another none, so fewer contexts than workers is
    // allowed.
    EXPECT_LE(contexts.size(), size_t(workers));
    if (workers == 1) {
      EXPECT_EQ(contexts.size(), 1u);
    }
    proResRunPoolJobs(pool, jobs.data(), 0);
    proResDestroyThreadPool(pool);
    EXPECT_EQ(gContextsLive.load(), 0);
  }
}

TEST(ProResThreadPool, OneWorkerWithoutContextFailsTheWholePool) {
  // The second context fails: 3 made shows that the third was still tried, and 0 live shows that
  // the two good ones were destroyed.
  EXPECT_EQ(countingPool(3, 1), nullptr);
  EXPECT_EQ(gContextsMade.load(), 3);
  EXPECT_EQ(gContextsLive.load(), 0);
  EXPECT_EQ(countingPool(0, -1), nullptr);
}

}  // namespace ProResThreadingTest
