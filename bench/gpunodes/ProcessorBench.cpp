#include <benchmark/benchmark.h>

#include <atomic>

#include "base/ErrorValue.h"
#include "base/TaskGroup.h"
#include "base/ThreadPool.h"
#include "gpunodes/GenericParallelProcessor.h"

namespace ProcessorBenchCases {

// Trivial parts, so what is timed is the dispatch of each model.
namespace {

std::atomic<int> sink{0};

class TrivialParts : public sefra::GenericParallelProcessor {
 public:
  ErrorValue processPart(int part) override {
    sink.fetch_add(part, std::memory_order_relaxed);
    return ErrorValue();
  }
};

ThreadPool& sharedPool() {
  static ThreadPool pool("BenchPool", 4);
  return pool;
}

void BM_Process(benchmark::State& state) {
  TrivialParts parts;
  parts.setThreadingModel(static_cast<int>(state.range(0)));
  parts.setNumThreads(static_cast<int>(state.range(1)));
  parts.setActive(&sharedPool());
  for (auto _ : state) benchmark::DoNotOptimize(parts.process());
}
BENCHMARK(BM_Process)->ArgsProduct({{0, 1, 2}, {1, 4, 16, 64}})->ArgNames({"model", "parts"})->UseRealTime();

// The base layer's TaskGroup running the same parts on the same pool: all
// parts as pool tasks, the caller only waiting.
void BM_TaskGroup(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  ThreadPool& pool = sharedPool();
  for (auto _ : state) {
    TaskGroup group(count);
    for (int part = 0; part < count; ++part) {
      pool.post(group.wrap([part] { sink.fetch_add(part, std::memory_order_relaxed); }));
    }
    group.wait();
  }
}
BENCHMARK(BM_TaskGroup)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->ArgName("parts")->UseRealTime();

}  // namespace

}  // namespace ProcessorBenchCases
