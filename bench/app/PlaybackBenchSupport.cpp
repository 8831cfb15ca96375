#include "PlaybackBenchSupport.h"

#include <benchmark/benchmark.h>


#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "app/playback/PlaybackThread.h"
#include "base/ResourcePool.h"
#include "base/ThreadPool.h"
#include "guicomponents/QBaker.h"
#include "guicomponents/image/TextureImage.h"

#include "sefra/Gpu.h"

// The playback of a clip at "Off" with looping, each frame taken off the
// queue at once; the clock runs from the sixth frame on.
void playAtOff(benchmark::State& state, sefra::Gpu* device, const std::string& clip) {
  ThreadPool pool("ThreadPool", 0);
  GuiComponents::QBaker baker(1);
  Kova::ResourcePool<GuiComponents::TextureImage> images;
  for (int i = 0; i < 4; ++i) {
    std::shared_ptr<void> none;
    auto image = std::make_unique<GuiComponents::TextureImage>(device, none);
    image->threadPool = &pool;
    images.add(std::move(image));
  }
  // The viewer's place is taken by the queue keeping only the newest frame,
  // so that every older one goes back to the pool at once.
  baker.keepLatest = true;
  std::mutex mutex;
  std::condition_variable rendered;
  int frames = 0;
  {
    LMR::PlaybackThread playback(device, nullptr, &baker, &images, &pool);
    playback.framePositionChanged.connect([&](int, int, int, int, unsigned) {
      std::lock_guard<std::mutex> lock(mutex);
      ++frames;
      rendered.notify_all();
    });
    playback.openClip(clip, 0);
    playback.configureFps(LMR::PlaybackThread::kRateOff);
    playback.configureLoopMode(1);
    playback.play();
    auto next = [&] {
      std::unique_lock<std::mutex> lock(mutex);
      const int seen = frames;
      rendered.wait(lock, [&] { return frames > seen; });
    };
    // Each of the four pool images makes its texture on its first frame.
    for (int i = 0; i < 5; ++i) next();
    for (auto _ : state) next();
    baker.stop();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

