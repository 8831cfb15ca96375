// Time from openClip to the first frame in the frame queue, for ProRes MXF
// (ffmpeg's) and camera movies (the movie generator around ffmpeg's ProRes)
// in UHD and 1080p, and 10-bit DPX frames of 4096x2160 and 1920x1080: every
// open, check, read and decode on the way. Only the playback thread's public
// calls are used, so the same file times any version of it. ImageMagick's
// decode of the same DPX stills (convert into raw 16-bit RGB, its process
// start counted in) is timed beside them. Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "BenchClipSet.h"
#include "BenchGpu.h"
#include "app/playback/PlaybackThread.h"
#include "base/ResourcePool.h"
#include "base/ThreadPool.h"
#include "guicomponents/QBaker.h"
#include "guicomponents/image/TextureImage.h"
#include "sefra/Gpu.h"
#include "support/ExternalProgram.h"

namespace ClipOpenBenchCases {

namespace {

// Opens the clip anew each iteration and waits for its first frame.
void openToFirstFrame(benchmark::State& state, std::string (AppBench::BenchClipSet::*pick)() const) {
  sefra::Gpu* device = AppBench::gpu(state);
  const AppBench::BenchClipSet& clips = AppBench::BenchClipSet::get();
  if (!device) return;
  if (!clips.made) {
    state.SkipWithError("the clips could not be made (ffmpeg, the movie generator)");
    return;
  }
  const std::string path = (clips.*pick)();
  ThreadPool pool("ThreadPool", 0);
  GuiComponents::QBaker baker(1);
  baker.keepLatest = true;
  Kova::ResourcePool<GuiComponents::TextureImage> images;
  for (int i = 0; i < 4; ++i) {
    std::shared_ptr<void> none;
    auto image = std::make_unique<GuiComponents::TextureImage>(device, none);
    image->threadPool = &pool;
    images.add(std::move(image));
  }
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
    auto openOnce = [&] {
      std::unique_lock<std::mutex> lock(mutex);
      const int seen = frames;
      lock.unlock();
      playback.openClip(path, 0);
      lock.lock();
      rendered.wait(lock, [&] { return frames > seen; });
    };
    // Each pool image makes its texture on its first frame.
    for (int i = 0; i < 4; ++i) openOnce();
    for (auto _ : state) openOnce();
    baker.stop();
  }
}

void BM_OpenToFirstFrameMxf(benchmark::State& state) { openToFirstFrame(state, &AppBench::BenchClipSet::mxf); }
void BM_OpenToFirstFrameMov(benchmark::State& state) { openToFirstFrame(state, &AppBench::BenchClipSet::mov); }
void BM_OpenToFirstFrameDpx(benchmark::State& state) { openToFirstFrame(state, &AppBench::BenchClipSet::dpx); }
void BM_OpenToFirstFrameMxfHd(benchmark::State& state) { openToFirstFrame(state, &AppBench::BenchClipSet::mxfHd); }
void BM_OpenToFirstFrameMovHd(benchmark::State& state) { openToFirstFrame(state, &AppBench::BenchClipSet::movHd); }
void BM_OpenToFirstFrameDpxHd(benchmark::State& state) { openToFirstFrame(state, &AppBench::BenchClipSet::dpxHd); }
BENCHMARK(BM_OpenToFirstFrameMxf)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_OpenToFirstFrameMov)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_OpenToFirstFrameDpx)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_OpenToFirstFrameMxfHd)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_OpenToFirstFrameMovHd)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_OpenToFirstFrameDpxHd)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The peer: ImageMagick reading the still and writing its pixels nowhere.
void imageMagickDecode(benchmark::State& state, std::string (AppBench::BenchClipSet::*pick)() const) {
  const AppBench::BenchClipSet& clips = AppBench::BenchClipSet::get();
  const std::string path = (clips.*pick)();
  for (auto _ : state) {
    if (TestSupport::runProgram({"convert", path, "-depth", "16", "rgb:/dev/null"}) != 0) {
      state.SkipWithError("convert failed");
      break;
    }
  }
}

void BM_ImageMagickDecodeDpx(benchmark::State& state) { imageMagickDecode(state, &AppBench::BenchClipSet::dpx); }
void BM_ImageMagickDecodeDpxHd(benchmark::State& state) { imageMagickDecode(state, &AppBench::BenchClipSet::dpxHd); }
BENCHMARK(BM_ImageMagickDecodeDpx)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_ImageMagickDecodeDpxHd)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

}  // namespace ClipOpenBenchCases
