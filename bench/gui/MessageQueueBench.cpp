/*
 * Measures how fast messages pass through one queue from a single producer to one or eight
 * consumer threads. Every iteration builds a fresh queue and fresh threads, so their start and
 * join are part of the measured time.
 */
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include "gui/Thread.h"

namespace MessageQueueBenchCases {

namespace {

// One producer pushes a batch; the consumers pop until the batch is done.
void BM_MessageQueuePushPop(benchmark::State& state) {
  const int consumers = static_cast<int>(state.range(0));
  constexpr int kBatch = 20000;
  for (auto _ : state) {
    Gui::Thread::MessageQueue queue;
    std::atomic<int> popped{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < consumers; ++c) {
      threads.emplace_back([&] {
        while (true) {
          std::unique_ptr<Gui::Thread::Message> message = queue.pop();
          if (message->mType < 0) return;
          popped.fetch_add(1, std::memory_order_relaxed);
        }
      });
    }
    for (int i = 0; i < kBatch; ++i) queue.push(std::make_unique<Gui::Thread::Message>(i), 1, false);
    // A negative type tells a consumer to return, and each consumer takes just one of these before
    // it leaves. There must be one per consumer, or a join below would wait forever.
    for (int c = 0; c < consumers; ++c) queue.push(std::make_unique<Gui::Thread::Message>(-1), 1, false);
    for (std::thread& thread : threads) thread.join();
    benchmark::DoNotOptimize(popped.load());
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_MessageQueuePushPop)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace MessageQueueBenchCases
