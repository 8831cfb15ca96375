/*
 * Measures the cost of handing work to a ThreadPool and of borrowing objects from a ResourcePool.
 * The thread pool cases post tasks that report to a TaskGroup, and the caller waits on that group
 * before the next iteration. The resource pool case has several benchmark threads contend for one
 * small shared pool.
 */
#include "base/ResourcePool.h"
#include "base/TaskGroup.h"
#include "base/ThreadPool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

namespace ThreadPoolBenchCases {

namespace {

using Clock = std::chrono::steady_clock;

// Throughput of trivial tasks: the caller posts a batch and waits for it.
void BM_ThreadPoolTasks(benchmark::State& state) {
  ThreadPool pool("Bench", static_cast<int>(state.range(0)));
  constexpr int kBatch = 1000;
  std::atomic<int> counter{0};
  for (auto _ : state) {
    TaskGroup group(kBatch);
    for (int i = 0; i < kBatch; ++i) {
      // The task captures group by reference, so group.wait() has to return before the iteration
      // ends and destroys it.
      pool.post([&] {
        counter.fetch_add(1, std::memory_order_relaxed);
        group.taskDone();
      });
    }
    group.wait();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_ThreadPoolTasks)->Arg(1)->Arg(4)->Arg(0)->UseRealTime();

// Picks the value at the truncated rank: with 1000 values and 0.99, 989.01 gives index 989. It
// reorders values and needs at least one, since size() - 1 would wrap on an empty vector.
double percentile(std::vector<double>& values, double fraction) {
  const size_t index = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + static_cast<long>(index), values.end());
  return values[index];
}

// Time from post until a waiting worker starts the task, in microseconds.
void BM_ThreadPoolPostToStart(benchmark::State& state) {
  ThreadPool pool("Latency", static_cast<int>(state.range(0)));
  std::vector<double> latencies;
  // Room for 1,048,576 samples up front, so that growing the vector does not disturb the
  // measurements before then.
  latencies.reserve(1 << 20);
  for (auto _ : state) {
    TaskGroup group(1);
    Clock::time_point started;
    const Clock::time_point posted = Clock::now();
    pool.post([&] {
      // Written by the worker before taskDone() and read by the caller after wait(), so the two
      // threads do not touch it at once.
      started = Clock::now();
      group.taskDone();
    });
    group.wait();
    latencies.push_back(std::chrono::duration<double, std::micro>(started - posted).count());
  }
  if (latencies.empty()) return;
  state.counters["p50_us"] = percentile(latencies, 0.50);
  state.counters["p99_us"] = percentile(latencies, 0.99);
}
BENCHMARK(BM_ThreadPoolPostToStart)->Arg(1)->Arg(0)->UseRealTime();

// Fan-out of 8 tasks plus the caller's own share, then wait.
void BM_TaskGroupFanOut8(benchmark::State& state) {
  ThreadPool pool("FanOut", 0);
  std::atomic<int> sink{0};
  for (auto _ : state) {
    TaskGroup group(8);
    for (int i = 0; i < 8; ++i) {
      // The lambda does not call taskDone() itself; reporting completion is left to group.wrap.
      pool.post(group.wrap([&] { sink.fetch_add(1, std::memory_order_relaxed); }));
    }
    sink.fetch_add(1, std::memory_order_relaxed);
    group.wait();
  }
}
BENCHMARK(BM_TaskGroupFanOut8)->UseRealTime();

struct PooledObject {
  int value = 0;
};

struct FilledPool {
  FilledPool() {
    for (int i = 0; i < 4; ++i) pool.add(std::make_unique<PooledObject>());
  }
  Kova::ResourcePool<PooledObject> pool;
};

// The function-local static is initialised once even when several benchmark threads arrive
// together; the others wait until the pool is filled.
Kova::ResourcePool<PooledObject>& sharedPool() {
  static FilledPool filled;
  return filled.pool;
}

// Acquire/release pairs on a pool of four objects shared by all threads.
void BM_ResourcePoolAcquireRelease(benchmark::State& state) {
  Kova::ResourcePool<PooledObject>& pool = sharedPool();
  for (auto _ : state) {
    // Dropped at the end of each iteration, so a thread holds at most one object, and four threads
    // need no more than the four in the pool.
    std::shared_ptr<PooledObject> object = pool.acquire();
    benchmark::DoNotOptimize(object->value);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ResourcePoolAcquireRelease)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace

}  // namespace ThreadPoolBenchCases
