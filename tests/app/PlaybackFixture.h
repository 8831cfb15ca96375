#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/TemporaryFolder.h"
#include "support/sefra/GpuFixture.h"

class ThreadPool;

namespace GuiComponents {
class Image;
class QBaker;
class TextureImage;
}  // namespace GuiComponents

namespace Kova {
template <class T>
class ResourcePool;
}

namespace LMR {
class PlaybackThread;
}

// A playback thread on the test's GPU object with the main window's frame
// queue and pool of four texture images. Everything the thread signals is
// kept as text ("pos 3", "started", "rate 0 0", ...); the frames that reach
// the queue are taken off it while the test waits, with their frame number
// and first sample read back from the texture.
class PlaybackFixture : public GpuFixture {
 protected:
  PlaybackFixture();
  ~PlaybackFixture() override;
  void SetUp() override;
  void TearDown() override;

  // Writes a sequence seq_0001.dpx ... whose frame n has the grey level
  // n * 1000; returns the browser's name of it.
  std::string writeSequence(int frames);
  // Waits (draining frames) until the events satisfy the condition; false
  // after a long safety limit.
  bool waitFor(const std::function<bool(const std::vector<std::string>&)>& condition);
  // Waits until the event has been recorded count times in total.
  bool waitForCount(const std::string& event, int count);
  // Waits until everything posted before has been handled: posts a refresh
  // and waits for its report.
  bool settle();
  // The refreshes reported since the fixture started, and a wait until
  // there are that many.
  int refreshCount();
  bool waitForRefreshes(int total);
  // Waits until that many frames have been taken off the queue since the
  // last takeFrames (the queue's own worker hands them on).
  bool waitForFrames(size_t wanted);
  int count(const std::string& event);
  // The events since the last call.
  std::vector<std::string> takeEvents();
  std::vector<std::string> takeFrames();

  std::unique_ptr<TestSupport::TemporaryFolder> folder;
  std::unique_ptr<ThreadPool> pool;
  std::unique_ptr<GuiComponents::QBaker> baker;
  std::unique_ptr<Kova::ResourcePool<GuiComponents::TextureImage>> images;
  std::unique_ptr<LMR::PlaybackThread> playback;
  // Called with every frame taken off the queue, on the test's thread (the
  // main context current), when set.
  std::function<void(GuiComponents::Image&)> inspectFrame;

 private:
  void record(const std::string& event);
  void drainFrames();

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> events;
  size_t eventsTaken = 0;
  // "frame grey" of each frame taken off the queue.
  std::vector<std::string> frames;
  int refreshes = 0;
};
