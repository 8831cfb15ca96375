// One 3840x2160 ProRes 422 HQ frame through the MXF and QuickTime renderers
// into a texture image, beside proResDecodeFrame alone on the same frames and
// ffmpeg decoding the same files, in the same run. Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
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

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
constexpr int kFrames = 6;

// The clips, made once per run by ffmpeg and the movie generator, removed at its end.
class BenchClips {
 public:
  static const BenchClips& get() {
    static BenchClips clips;
    return clips;
  }
  ~BenchClips() { std::filesystem::remove_all(folder); }

  std::string mxf() const { return folder + "/uhd.mxf"; }
  std::string mov() const { return folder + "/uhd.mov"; }
  bool made = false;

 private:
  BenchClips() : folder(std::filesystem::temp_directory_path() / ("lumora-bench-clips-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(folder);
    const std::string source = "-f lavfi -i testsrc2=size=" + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                               ":rate=24 -frames:v " + std::to_string(kFrames) + " -pix_fmt yuv422p10le ";
    const std::string stream = folder + "/uhd.prores";
    made = run("ffmpeg -v error -y " + source +
               "-c:v prores_aw -profile:v 3 -color_primaries bt709 -color_trc bt709 -colorspace bt709 " + mxf()) &&
           run("ffmpeg -v error -y " + source + "-c:v prores_ks -profile:v 3 -f rawvideo " + stream) &&
           run(std::string(LUMORA_PYTHON) + " " + LUMORA_SOURCE_DIR + "/tests/clips/qtgen/make_camera_movie.py " + mov() +
               " --frames " + std::to_string(kFrames) + " --width " + std::to_string(kWidth) + " --height " +
               std::to_string(kHeight) + " --rate 24/1 --prores-stream " + stream);
  }
  static bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

  std::string folder;
};

const BenchClips* clips(benchmark::State& state) {
  const BenchClips& made = BenchClips::get();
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

void setRate(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations());
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MxfRendererFrame(benchmark::State& state) {
  sefra::Gpu* gpu = AppBench::gpu(state);
  const BenchClips* made = clips(state);
  if (!gpu || !made) return;
  ThreadPool pool("ThreadPool", 0);
  auto image = makeImage(gpu, pool);
  LMR::ClipFrameRenderer renderer(gpu);
  Clips::MxfClipReader reader;
  reader.open(made->mxf());
  renderer.renderFrame(reader, 0, *image);
  int index = 1;
  for (auto _ : state) {
    const int frame = index++ % kFrames;
    benchmark::DoNotOptimize(reader.frameMetadata(frame));
    renderer.renderFrame(reader, frame, *image);
  }
  setRate(state);
}
BENCHMARK(BM_MxfRendererFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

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
  for (auto _ : state) renderer.renderFrame(movie, index++ % kFrames, *image);
  setRate(state);
}
BENCHMARK(BM_QuicktimeRendererFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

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
  const int32_t rowBytes = proResBytesPerRow(kWidth, b64a, 0);
  std::vector<uint8_t> pixels(size_t(rowBytes) * kHeight);
  const ProResPixelBuffer destination{pixels.data(), rowBytes, b64a, kWidth, kHeight};
  ProResDecoderHandle decoder = proResOpenDecoder(0, nullptr);
  int index = 0;
  for (auto _ : state) {
    const std::vector<uint8_t>& frame = frames[index++ % kFrames];
    if (proResDecodeFrame(decoder, frame.data(), int32_t(frame.size()), &destination, 0, 0) < 0) {
      state.SkipWithError("decoding failed");
      break;
    }
  }
  proResCloseDecoder(decoder);
  setRate(state);
}
BENCHMARK(BM_ProResDecodeFrameAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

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
BENCHMARK(BM_FfmpegDecodeFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

}  // namespace ClipRendererBenchCases
