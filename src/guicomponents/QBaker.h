#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class ThreadPool;

namespace GuiComponents {

class Image;

// Moves frames from a producer through a fixed number of stages to consumers
// without either side waiting: one worker thread ("QBaker") waits until each
// pushed frame is ready (synchronize) and appends it to the next queue;
// consumers poll with fetch. A frame fetched from a middle stage goes on to
// the next queue when the consumer drops its handle.
class QBaker {
 public:
  explicit QBaker(int stageCount);
  QBaker(const QBaker&) = delete;
  QBaker& operator=(const QBaker&) = delete;
  ~QBaker();

  void push(std::shared_ptr<Image> frame);
  // Empty when nothing is ready; never waits for a frame.
  std::shared_ptr<Image> fetch(int stageNumber);
  // Frames of an earlier clip generation than this (Image::getClipGeneration)
  // are dropped, not fetched: those of a clip that was playing when another
  // opened would show under the new clip's readouts.
  void dropGenerationsBefore(uint64_t generation);
  // Whether a frame is ready for fetch; never waits for one.
  bool hasFrame(int stageNumber) const;
  void stop();
  int getQueueCount() const;

  // The last queue keeps only the newest frame.
  std::atomic<bool> keepLatest{false};
  // A frame ready for fetch asks for a draw unless the consumer has said it
  // asks for its own when it wants the next (a viewer ahead of its clock).
  std::atomic<bool> readyFramesAskForDraw{true};

 private:
  struct State;
  void bake();
  // The index of a stage's output queue; throws for a stage it lacks.
  size_t checkedQueue(int stageNumber) const;

  std::shared_ptr<State> state;
  std::unique_ptr<ThreadPool> pool;
};

}  // namespace GuiComponents
