/*
 * Drives a processor that splits its work into numbered parts and runs them under a threading
 * model: 0 uses the pool given to setActive(), 1 runs the parts in turn on the caller, and 2 gives
 * each part its own thread. The subclass here makes chosen parts fail or throw and records where
 * they ran. Model, part count and pool are set before process(), which merges the errors of the
 * parts into one nested message.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/ErrorValue.h"
#include "base/ThreadPool.h"
#include "gpunodes/GenericParallelProcessor.h"

using sefra::GenericParallelProcessor;

namespace {

// Parts listed in `failing` return an error "part <i>" with code 10 + i, parts
// in `throwing` throw; every part records the thread it ran on.
class Parts : public GenericParallelProcessor {
 public:
  // The records are made before a part fails or throws, so failing parts are counted too. A part
  // listed in both sets throws, because that set is looked up first.
  ErrorValue processPart(int part) override {
    ++calls;
    {
      // Parts can run at the same time, so the set and the vector need the lock. It is released
      // before the part throws or returns.
      std::lock_guard<std::mutex> lock(mutex);
      threads.insert(std::this_thread::get_id());
      ran.push_back(part);
    }
    if (throwing.count(part)) throw std::runtime_error("thrown " + std::to_string(part));
    if (failing.count(part)) return ErrorValue(10 + part, "part %d", part);
    return ErrorValue();
  }

  std::set<int> failing;
  std::set<int> throwing;
  // Atomic because it is raised outside the lock.
  std::atomic<int> calls{0};
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::vector<int> ran;
};

}  // namespace

TEST(GenericParallelProcessor, MergeOrderInEveryModel) {
  ThreadPool pool("Parts", 3);
  struct Case {
    int model;
    int parts;
    std::set<int> failing;
    std::set<int> throwing;
    int code;
    std::string message;
  };
  // Later errors go on top, while the code stays that of the first error merged. Models 1 and 2
  // merge in rising order, so failing parts 1 and 3 give part 3 above part 1 with code 11. Model 0
  // starts with the last part, so the same two give part 1 above part 3 with code 13.
  const Case cases[] = {
      {1, 4, {1, 3}, {}, 11, "part 3\n  - part 1"},
      {2, 4, {1, 3}, {}, 11, "part 3\n  - part 1"},
      {2, 5, {0, 2, 4}, {}, 10, "part 4\n  - part 2\n  - part 0"},
      {0, 4, {3, 1}, {}, 13, "part 1\n  - part 3"},
      {0, 4, {3}, {}, 13, "part 3"},
      {0, 4, {1}, {}, 11, "part 1"},
      {1, 3, {}, {1}, 0, "Part 1 failed: thrown 1"},
      {2, 3, {}, {2}, 0, "Part 2 failed: thrown 2"},
      {0, 3, {}, {0}, 0, "Part 0 failed: thrown 0"},
      {0, 3, {2}, {0}, 12, "Part 0 failed: thrown 0\n  - part 2"},
      {0, 8, {}, {}, 0, ""},
  };
  for (const Case& c : cases) {
    Parts p;
    p.failing = c.failing;
    p.throwing = c.throwing;
    ASSERT_FALSE(p.setThreadingModel(c.model).isError);
    ASSERT_FALSE(p.setNumThreads(c.parts).isError);
    ASSERT_FALSE(p.setActive(&pool).isError);
    const ErrorValue result = p.process();
    const std::string what = "model " + std::to_string(c.model) + ", " + std::to_string(c.parts) + " parts";
    EXPECT_EQ(result.isError != 0, !c.message.empty()) << what;
    EXPECT_EQ(result.message, c.message) << what;
    // A 0 in the table means that the code is not compared, as in the cases where the only failing
    // part throws.
    if (c.code) {
      EXPECT_EQ(result.code, c.code) << what;
    }
    EXPECT_EQ(p.calls.load(), c.parts) << what << ": a failing part does not stop the others";
  }
}

TEST(GenericParallelProcessor, WhereThePartsRun) {
  ThreadPool pool("Parts", 2);
  const auto caller = std::this_thread::get_id();

  Parts single;
  single.setActive(&pool);
  single.setNumThreads(1);
  EXPECT_FALSE(single.process().isError);
  EXPECT_EQ(single.threads, std::set<std::thread::id>{caller}) << "one part posts no job";

  Parts sequential;
  sequential.setThreadingModel(1);
  sequential.setNumThreads(4);
  EXPECT_FALSE(sequential.process().isError);
  // The exact order can be expected here because the parts run one after another on a single
  // thread.
  EXPECT_EQ(sequential.ran, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(sequential.threads, std::set<std::thread::id>{caller});

  Parts native;
  native.setThreadingModel(2);
  native.setNumThreads(4);
  EXPECT_FALSE(native.process().isError);
  // An id may be reused once its thread has ended and been joined, so four different ids mean that
  // no thread was joined before all four had started.
  EXPECT_EQ(native.threads.size(), 4u);
  EXPECT_EQ(native.threads.count(caller), 0u);
}

TEST(GenericParallelProcessor, RefusedSettingsAndRuns) {
  struct Case {
    int model;
    int parts;
    bool pool;
    std::string message;
  };
  ThreadPool pool("Parts", 1);
  // With 0 parts even the unknown model 7 passes without an error, while model 3 with 4 parts is
  // refused. Model 0 needs a pool once there is more than one part to hand out.
  const Case cases[] = {
      {7, 0, false, ""},
      {3, 4, true, "internal error: invalid threading mode 3"},
      {0, 4, false, "processActiveThreadPool internal error: Active has not been set"},
  };
  for (const Case& c : cases) {
    Parts p;
    p.setThreadingModel(c.model);
    p.setNumThreads(c.parts);
    if (c.pool) p.setActive(&pool);
    EXPECT_EQ(p.process().message, c.message);
    EXPECT_EQ(p.calls.load(), 0);
  }
  Parts p;
  p.setNumThreads(2);
  // A refused count leaves the earlier setting of 2 in place.
  const ErrorValue refused = p.setNumThreads(-1);
  EXPECT_TRUE(refused.isError);
  EXPECT_EQ(refused.message, "Invalid number of parts -1");
  EXPECT_EQ(p.getNumThreads(), 2);
}

TEST(GenericParallelProcessor, StoppedPoolRunsThePartsOnTheCaller) {
  ThreadPool pool("Parts", 2);
  pool.shutdown();
  Parts p;
  p.failing = {0, 2};
  p.setActive(&pool);
  p.setNumThreads(4);
  const ErrorValue result = p.process();
  EXPECT_EQ(p.threads, std::set<std::thread::id>{std::this_thread::get_id()});
  EXPECT_EQ(p.calls.load(), 4);
  // Part 3 is merged first and has no error, then parts 0 to 2 follow in rising order, so part 2
  // ends up above part 0.
  EXPECT_EQ(result.message, "part 2\n  - part 0");
}
