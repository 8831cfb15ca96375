/*
 * Passes frames from push to fetch through numbered queues: queue 0 takes pushed frames, and the
 * worker running bake moves them to queue 1 after synchronize. A fetch for stage s reads queue s +
 * 1, and for a stage before the last the returned handle's deleter appends the frame to the queue
 * after that. Queues, stop flag and generation floor sit in one State under one mutex. Stopping is
 * final: it empties the queues, and later pushes and appends drop their frame.
 */
#include "guicomponents/QBaker.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "base/ErrorValue.h"
#include "base/ThreadPool.h"
#include "gui/RedrawRequest.h"
#include "guicomponents/image/Image.h"

namespace GuiComponents {

// Shared with the forwarding handles, which may outlive the baker.
struct QBaker::State {
  std::mutex mutex;
  std::condition_variable condition;
  // Holds one queue more than there are stages and is sized once, in the constructor. That is why
  // its size is read without the mutex, while the contents of the deques need it.
  std::vector<std::deque<std::shared_ptr<Image>>> queues;
  bool stopped = false;
  // Points at a member of the baker, not of State, so read it only after finding stopped false
  // under the mutex; the destructor sets stopped before that member goes.
  const std::atomic<bool>* keepLatest = nullptr;
  uint64_t generationFloor = 0;

  // Appends a frame that passed a stage; the last queue may keep only the newest.
  void append(size_t queue, std::shared_ptr<Image> frame, bool keepOnlyNewest) {
    if (keepOnlyNewest && queue + 1 == queues.size()) queues[queue].clear();
    queues[queue].push_back(std::move(frame));
  }
};

QBaker::QBaker(int stageCount) : state(std::make_shared<State>()) {
  if (stageCount < 1) throw ErrorValue("minimum one stage!");
  state->queues.resize(static_cast<size_t>(stageCount) + 1);
  state->keepLatest = &keepLatest;
  pool = std::make_unique<ThreadPool>("QBaker", 1);
  // Posted last, because bake uses the state at once and then occupies the pool's single thread
  // until stop.
  pool->post([this] { bake(); });
}

QBaker::~QBaker() {
  // Must precede the pool's end: bake leaves its loop only once stopped is set.
  stop();
  pool.reset();
}

int QBaker::getQueueCount() const { return static_cast<int>(state->queues.size()); }

void QBaker::push(std::shared_ptr<Image> frame) {
  if (!frame) throw ErrorValue("QBaker::push needs a frame");
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    if (state->stopped) return;
    state->queues[0].push_back(std::move(frame));
  }
  state->condition.notify_all();
}

void QBaker::stop() {
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->stopped = true;
    for (auto& queue : state->queues) queue.clear();
  }
  state->condition.notify_all();
}

void QBaker::bake() {
  for (;;) {
    std::shared_ptr<Image> frame;
    {
      std::unique_lock<std::mutex> lock(state->mutex);
      state->condition.wait(lock, [this] { return state->stopped || !state->queues[0].empty(); });
      if (state->stopped) return;
      frame = std::move(state->queues[0].front());
      state->queues[0].pop_front();
    }
    try {
      // Runs without the mutex, so a slow frame holds up neither push nor fetch.
      frame->synchronize();
    } catch (...) {
      // A frame that failed to become ready is still shown: the viewer draws what it holds.
    }
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      // Stop may have come during synchronize; a frame appended now would land in a queue already
      // emptied.
      if (state->stopped) return;
      state->append(1, std::move(frame), keepLatest.load());
    }
    if (readyFramesAskForDraw.load()) Gui::RedrawRequest::requestLive();
  }
}

size_t QBaker::checkedQueue(int stageNumber) const {
  const int queue = stageNumber + 1;
  const int stageCount = static_cast<int>(state->queues.size()) - 1;
  // With two stages, stages 0 and 1 map to queues 1 and 2. Stage 2 gives 3 and throws, and so does
  // stage -1, which would reach the input queue.
  if (queue < 1 || queue > stageCount) throw ErrorValue("Wrong stageNr %d, we only have %d", queue, stageCount);
  return static_cast<size_t>(queue);
}

void QBaker::dropGenerationsBefore(uint64_t generation) {
  std::lock_guard<std::mutex> lock(state->mutex);
  // The floor only rises, so a late call with an older generation changes nothing. Queued frames
  // stay where they are until fetch meets them.
  state->generationFloor = std::max(state->generationFloor, generation);
}

bool QBaker::hasFrame(int stageNumber) const {
  const size_t queue = checkedQueue(stageNumber);
  std::lock_guard<std::mutex> lock(state->mutex);
  return !state->queues[queue].empty();
}

std::shared_ptr<Image> QBaker::fetch(int stageNumber) {
  const int queue = static_cast<int>(checkedQueue(stageNumber));
  const int stageCount = static_cast<int>(state->queues.size()) - 1;
  std::shared_ptr<Image> frame;
  // Dropped frames go back to their producer's pool once the lock is let go.
  std::vector<std::shared_ptr<Image>> dropped;
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    auto& source = state->queues[static_cast<size_t>(queue)];
    // With a floor of 5 and queued generations 3, 4, 5, the first two are dropped and the third is
    // returned.
    while (!source.empty() && source.front()->getClipGeneration() < state->generationFloor) {
      dropped.push_back(std::move(source.front()));
      source.pop_front();
    }
    if (source.empty()) return nullptr;
    frame = std::move(source.front());
    source.pop_front();
  }
  if (queue == stageCount) return frame;
  Image* raw = frame.get();
  std::weak_ptr<State> weak = state;
  const size_t next = static_cast<size_t>(queue) + 1;
  // The handle has its own reference count, and the captured frame keeps the image alive behind
  // the raw pointer. When the last copy of the handle goes, the frame moves on, so the next queue
  // follows the order of release, not of fetching. The weak pointer keeps handles from prolonging
  // State; once that is gone, the frame is simply released.
  return std::shared_ptr<Image>(raw, [frame, weak, next](Image*) mutable {
    const std::shared_ptr<State> owner = weak.lock();
    if (!owner) return;
    std::lock_guard<std::mutex> lock(owner->mutex);
    if (owner->stopped) return;
    owner->append(next, std::move(frame), owner->keepLatest->load());
  });
}

}  // namespace GuiComponents
