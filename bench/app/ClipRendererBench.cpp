// One ProRes 422 HQ frame, 1920x1080 (argument 1080) or 3840x2160 (2160),
// through the MXF and QuickTime renderers into a texture image (the frame's
// way from the decoder to the texture in playback), beside proResDecodeFrame
// alone on the same frames and ffmpeg decoding the same files, in the same
// run; the MXF frames also reduced as a played frame goes up for a viewer
// that shows it at a third of its size. Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchGpu.h"
#include "app/playback/ClipFrameRenderer.h"
#include "base/ErrorValue.h"
#include "base/ThreadPool.h"
#include "clips/containers/MxfContainer.h"
#include "clips/containers/QuicktimeFrameReader.h"
#include "clips/reader/MxfClipReader.h"
#include "clips/reader/QuicktimeClipReader.h"
#include "guicomponents/image/TextureImage.h"
#include "metadata/KovaRawHeader.h"
#include "prores/ProResDecoder.h"

namespace ClipRendererBenchCases {

namespace {

constexpr int kFrames = 6;

// The clips of one picture height (1080 or 2160, 16:9), made once per run by
// ffmpeg and the movie generator, removed at its end.
class BenchClips {
 public:
  static const BenchClips& get(int height) {
    static std::map<int, std::unique_ptr<BenchClips>> made;
    std::unique_ptr<BenchClips>& clips = made[height];
    if (!clips) clips.reset(new BenchClips(height * 16 / 9, height));
    return *clips;
  }
  ~BenchClips() { std::filesystem::remove_all(folder); }

  std::string mxf() const { return folder + "/frames.mxf"; }
  std::string mov() const { return folder + "/frames.mov"; }
  int width;
  int height;
  bool made = false;

 private:
  BenchClips(int width, int height)
      : width(width),
        height(height),
        folder(std::filesystem::temp_directory_path() /
               ("lumora-bench-clips-" + std::to_string(getpid()) + "-" + std::to_string(height))) {
    std::filesystem::create_directories(folder);
    const std::string source = "-f lavfi -i testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height) +
                               ":rate=24 -frames:v " + std::to_string(kFrames) + " -pix_fmt yuv422p10le ";
    const std::string stream = folder + "/frames.prores";
    made = run("ffmpeg -v error -y " + source +
               "-c:v prores_aw -profile:v 3 -color_primaries bt709 -color_trc bt709 -colorspace bt709 " + mxf()) &&
           run("ffmpeg -v error -y " + source + "-c:v prores_ks -profile:v 3 -f rawvideo " + stream) &&
           run(std::string(LUMORA_PYTHON) + " " + LUMORA_SOURCE_DIR + "/tests/clips/qtgen/make_camera_movie.py " +
               mov() + " --frames " + std::to_string(kFrames) + " --width " + std::to_string(width) + " --height " +
               std::to_string(height) + " --rate 24/1 --prores-stream " + stream);
  }
  static bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

  std::string folder;
};

const BenchClips* clips(benchmark::State& state) {
  const BenchClips& made = BenchClips::get(int(state.range(0)));
  if (!made.made) {
    state.SkipWithError("the clips could not be made (ffmpeg, the movie generator)");
    return nullptr;
  }
  return &made;
}

std::unique_ptr<GuiComponents::TextureImage> makeImage(sefra::Gpu* gpu, ThreadPool& pool) {
  std::shared_ptr<void> none;
  auto image = std::make_unique<GuiComponents::TextureImage>(gpu, none);
  image->threadPool = &pool;
  return image;
}

// The rate, and the processor time of all the program's threads (the
// decoder's workers and the rasteriser's among them) a frame since cpuStart:
// on a shared machine it holds where the rate swings.
void setRate(benchmark::State& state, std::clock_t cpuStart) {
  state.SetItemsProcessed(state.iterations());
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  state.counters["cpu_ms/frame"] =
      cpuMs / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

// Frames reduced by the factor as they go up (1: full size).
void renderMxfFrames(benchmark::State& state, int reduction) {
  sefra::Gpu* gpu = AppBench::gpu(state);
  const BenchClips* made = clips(state);
  if (!gpu || !made) return;
  ThreadPool pool("ThreadPool", 0);
  auto image = makeImage(gpu, pool);
  LMR::ClipFrameRenderer renderer(gpu);
  Clips::MxfClipReader reader;
  reader.open(made->mxf());
  renderer.renderFrame(reader, 0, *image, reduction);
  int index = 1;
  const std::clock_t cpuStart = std::clock();
  for (auto _ : state) {
    const int frame = index++ % kFrames;
    benchmark::DoNotOptimize(reader.frameMetadata(frame));
    renderer.renderFrame(reader, frame, *image, reduction);
  }
  setRate(state, cpuStart);
}

void BM_MxfRendererFrame(benchmark::State& state) { renderMxfFrames(state, 1); }
BENCHMARK(BM_MxfRendererFrame)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The way of a played frame the viewer shows at a third of its size or
// less: reduced by 3 before it goes up (a 3840x2160 frame fitted into a
// viewer about 1100 pixels wide).
void BM_MxfRendererFrameReduced(benchmark::State& state) { renderMxfFrames(state, int(state.range(1))); }
BENCHMARK(BM_MxfRendererFrameReduced)->Args({2160, 3})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_QuicktimeRendererFrame(benchmark::State& state) {
  sefra::Gpu* gpu = AppBench::gpu(state);
  const BenchClips* made = clips(state);
  if (!gpu || !made) return;
  ThreadPool pool("ThreadPool", 0);
  auto image = makeImage(gpu, pool);
  LMR::ClipFrameRenderer renderer(gpu);
  Clips::QuicktimeClipReader movie;
  movie.open(made->mov());
  renderer.renderFrame(movie, 0, *image);
  int index = 1;
  const std::clock_t cpuStart = std::clock();
  for (auto _ : state) renderer.renderFrame(movie, index++ % kFrames, *image);
  setRate(state, cpuStart);
}
BENCHMARK(BM_QuicktimeRendererFrame)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The decoder by itself on the MXF clip's frames, already in memory.
void BM_ProResDecodeFrameAlone(benchmark::State& state) {
  const BenchClips* made = clips(state);
  if (!made) return;
  KovaFileIO::MxfContainer container(made->mxf(), nullptr);
  std::vector<std::vector<uint8_t>> frames(kFrames);
  for (int k = 0; k < kFrames; ++k) {
    frames[k].resize(container.getFrameSize(uint64_t(k)));
    container.readFrameData(uint64_t(k), frames[k].data(), int64_t(frames[k].size()));
  }
  const uint32_t b64a = proResFourCC("b64a");
  const int32_t rowBytes = proResBytesPerRow(made->width, b64a, 0);
  std::vector<uint8_t> pixels(size_t(rowBytes) * size_t(made->height));
  const ProResPixelBuffer destination{pixels.data(), rowBytes, b64a, made->width, made->height};
  ProResDecoderHandle decoder = proResOpenDecoder(0, nullptr);
  int index = 0;
  const std::clock_t cpuStart = std::clock();
  for (auto _ : state) {
    const std::vector<uint8_t>& frame = frames[index++ % kFrames];
    if (proResDecodeFrame(decoder, frame.data(), int32_t(frame.size()), &destination, 0, 0) < 0) {
      state.SkipWithError("decoding failed");
      break;
    }
  }
  proResCloseDecoder(decoder);
  setRate(state, cpuStart);
}
BENCHMARK(BM_ProResDecodeFrameAlone)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// ffmpeg decoding the same MXF file and discarding the frames (its own
// Y'CbCr, no conversion), with as many threads as processors: one iteration
// is one whole run of the file, process start included.
void BM_FfmpegDecodeFile(benchmark::State& state) {
  const BenchClips* made = clips(state);
  if (!made) return;
  const std::string command = "ffmpeg -v error -threads " + std::to_string(proResActiveProcessorCount()) + " -i " +
                              made->mxf() + " -f null -";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("ffmpeg failed");
  state.SetItemsProcessed(state.iterations() * kFrames);
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kFrames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FfmpegDecodeFile)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

}  // namespace ClipRendererBenchCases
