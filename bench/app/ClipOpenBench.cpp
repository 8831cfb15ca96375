// Time from openClip to the first frame in the frame queue, for a UHD ProRes
// MXF (ffmpeg's), a UHD camera movie (the movie generator around ffmpeg's
// ProRes) and a 4096x2160 10-bit DPX frame: every open, check, read and
// decode on the way. Only the playback thread's public calls are used, so
// the same file times any version of it. Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BenchGpu.h"
#include "app/PlaybackThread.h"
#include "base/ResourcePool.h"
#include "base/ThreadPool.h"
#include "fileio/CDPX.h"
#include "guicomponents/QBaker.h"
#include "guicomponents/image/TextureImage.h"
#include "sefra/Gpu.h"

namespace {

constexpr int kClipFrames = 4;

// The clips, made once per run, removed at its end.
class OpenClips {
 public:
  static const OpenClips& get() {
    static OpenClips clips;
    return clips;
  }
  ~OpenClips() { std::filesystem::remove_all(folder); }

  std::string mxf() const { return folder + "/uhd.mxf"; }
  std::string mov() const { return folder + "/uhd.mov"; }
  std::string dpx() const { return folder + "/still.dpx"; }
  bool made = false;

 private:
  OpenClips() : folder(std::filesystem::temp_directory_path() / ("lumora-bench-open-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(folder);
    const std::string source = "-f lavfi -i testsrc2=size=3840x2160:rate=24 -frames:v " +
                               std::to_string(kClipFrames) + " -pix_fmt yuv422p10le ";
    const std::string stream = folder + "/uhd.prores";
    made = run("ffmpeg -v error -y " + source + "-c:v prores_aw -profile:v 3 " + mxf()) &&
           run("ffmpeg -v error -y " + source + "-c:v prores_ks -profile:v 3 -f rawvideo " + stream) &&
           run(std::string(LUMORA_PYTHON) + " " + LUMORA_SOURCE_DIR + "/tests/clips/qtgen/make_camera_movie.py " +
               mov() + " --frames " + std::to_string(kClipFrames) +
               " --width 3840 --height 2160 --rate 24/1 --prores-stream " + stream) &&
           writeDpx();
  }
  static bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

  bool writeDpx() const {
    constexpr int kWidth = 4096, kHeight = 2160;
    std::vector<uint16_t> plane(static_cast<size_t>(kWidth) * kHeight);
    for (size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<uint16_t>(i * 2654435761u >> 7);
    std::vector<const uint16_t*> lines;
    for (int y = 0; y < kHeight; ++y) lines.push_back(plane.data() + static_cast<size_t>(y) * kWidth);
    CDPX writer;
    return !writer.Open(nullptr, dpx(), "w").isError &&
           !writer.WriteDPX10BitRGB(lines.data(), lines.data(), lines.data(), kHeight, kWidth, 1, 100).isError &&
           !writer.Close().isError;
  }

  std::string folder;
};

// Opens the clip anew each iteration and waits for its first frame.
void openToFirstFrame(benchmark::State& state, std::string (OpenClips::*pick)() const) {
  sefra::Gpu* device = AppBench::gpu(state);
  const OpenClips& clips = OpenClips::get();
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

void BM_OpenToFirstFrameMxf(benchmark::State& state) { openToFirstFrame(state, &OpenClips::mxf); }
void BM_OpenToFirstFrameMov(benchmark::State& state) { openToFirstFrame(state, &OpenClips::mov); }
void BM_OpenToFirstFrameDpx(benchmark::State& state) { openToFirstFrame(state, &OpenClips::dpx); }
BENCHMARK(BM_OpenToFirstFrameMxf)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_OpenToFirstFrameMov)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_OpenToFirstFrameDpx)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
