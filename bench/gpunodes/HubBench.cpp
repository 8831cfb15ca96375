/*
 * Measures what the message hub adds on top of the signal mechanism. Both benchmarks connect one
 * slot that takes its batch by value and adds the batch size to a counter. That counter becomes
 * the item count, so the rates are messages delivered, not publish calls.
 */
#include <benchmark/benchmark.h>

#include <boost/signals2/signal.hpp>
#include <vector>

#include "base/ElementIdHashedString.h"
#include "base/ErrorValue.h"
#include "gpunodes/NodeComHub.h"

namespace HubBenchCases {

// One publish of a batch of 8 messages to 10 subscribers of every message,
// beside a bare signal emitting the same batch once per subscriber.
namespace {

constexpr int kSubscribers = 10;
constexpr int kBatch = 8;

std::vector<sefra::NodeComMessage> batch() {
  std::vector<sefra::NodeComMessage> messages;
  // The messages differ only in their value, 0 to 7.
  for (int i = 0; i < kBatch; ++i) messages.push_back({{"value", boost::any(i)}, 0});
  return messages;
}

void BM_HubPublish(benchmark::State& state) {
  sefra::NodeComHub hub(nullptr);
  size_t received = 0;
  hub.connect([&](const ElementIdHashedString&, int, std::vector<sefra::NodeMessage> m) { received += m.size(); });
  const ElementIdHashedString node("Bench", "Node");
  // Each pass registers a new subscriber id and subscribes it to the node, before timing starts.
  for (int i = 0; i < kSubscribers; ++i) hub.subscribeAll(hub.addSubscriber(), node);
  const auto messages = batch();
  for (auto _ : state) benchmark::DoNotOptimize(hub.publish(node, messages));
  state.SetItemsProcessed(static_cast<int64_t>(received));
}
BENCHMARK(BM_HubPublish);

void BM_BareSignal(benchmark::State& state) {
  boost::signals2::signal<void(const ElementIdHashedString&, int, std::vector<sefra::NodeMessage>)> signal;
  size_t received = 0;
  signal.connect([&](const ElementIdHashedString&, int, std::vector<sefra::NodeMessage> m) { received += m.size(); });
  const ElementIdHashedString node("Bench", "Node");
  std::vector<sefra::NodeMessage> messages;
  // The signal's slot takes bare NodeMessage values, so the wrapper around each one is dropped
  // here.
  for (const auto& m : batch()) messages.push_back(m.message);
  for (auto _ : state) {
    // Ten emissions of 8 messages make 80 received items per iteration.
    for (int id = 0; id < kSubscribers; ++id) signal(node, id, messages);
  }
  state.SetItemsProcessed(static_cast<int64_t>(received));
}
BENCHMARK(BM_BareSignal);

}  // namespace

}  // namespace HubBenchCases
