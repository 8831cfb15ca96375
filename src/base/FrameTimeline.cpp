/*
 * Collects time-stamped marks from several threads in one preallocated buffer, to be evaluated
 * afterwards. An atomic counter hands each mark its own slot, so marking takes no lock. start
 * resets the counter but keeps the buffer, moments copies and sorts the marks, and
 * medianMilliseconds pairs those of two stages.
 */
#include "base/FrameTimeline.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>

namespace {

constexpr uint32_t kCapacity = 1u << 18;

std::atomic<bool> gOn{false};
std::atomic<uint32_t> gCount{0};
// Made once, before the first start; never freed, so that a late mark of a
// worker cannot meet a freed buffer.
std::atomic<FrameTimeline::Moment*> gMoments{nullptr};

}  // namespace

void FrameTimeline::start() {
  if (!gMoments.load()) gMoments = new Moment[kCapacity];
  gCount = 0;
  // mark does not test the buffer pointer, so the switch goes on only after the buffer exists.
  gOn = true;
}

void FrameTimeline::stop() { gOn = false; }

void FrameTimeline::mark(Stage stage) {
  if (!gOn.load(std::memory_order_relaxed)) return;
  const uint32_t index = gCount.fetch_add(1, std::memory_order_relaxed);
  // The counter keeps rising once the buffer is full, which is why moments limits it to the
  // capacity.
  if (index >= kCapacity) return;
  const int64_t now =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  gMoments.load()[index] = Moment{now, stage};
}

std::vector<FrameTimeline::Moment> FrameTimeline::moments() {
  Moment* kept = gMoments.load();
  if (!kept) return {};
  std::vector<Moment> all(kept, kept + std::min(gCount.load(), kCapacity));
  // A slot is claimed before the clock is read, so two threads can store their times in the
  // opposite order of their slots.
  std::stable_sort(all.begin(), all.end(),
                   [](const Moment& a, const Moment& b) { return a.nanoseconds < b.nanoseconds; });
  return all;
}

// A mark of to answers the oldest mark of from not yet answered.
double FrameTimeline::medianMilliseconds(const std::vector<Moment>& moments, Stage from, Stage to) {
  std::deque<int64_t> open;
  std::vector<double> spans;
  for (const Moment& moment : moments) {
    if (moment.stage == from) {
      open.push_back(moment.nanoseconds);
    } else if (moment.stage == to && !open.empty()) {
      // With from at 0 and 10 ms and to at 4 and 16 ms, the spans are 4 and 6 ms.
      spans.push_back(static_cast<double>(moment.nanoseconds - open.front()) / 1.0e6);
      open.pop_front();
    }
  }
  if (spans.empty()) return 0.0;
  std::nth_element(spans.begin(), spans.begin() + static_cast<std::ptrdiff_t>(spans.size() / 2), spans.end());
  // For an even number of spans this is the upper of the middle two: 4 and 6 give 6.
  return spans[spans.size() / 2];
}
