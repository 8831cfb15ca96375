// Playback of a 4096x2160 10-bit DPX sequence at "Off" (as fast as the
// worker renders, frames taken off the queue at once) beside the DPX reader
// alone on the same frames, in the same run. Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <condition_variable>
#include <mutex>
#include <vector>

#include <unistd.h>

#include "BenchGpu.h"
#include "PlaybackBenchSupport.h"
#include "app/playback/ClipFrameRenderer.h"
#include "app/playback/PlaybackThread.h"
#include "base/ErrorValue.h"
#include "base/ResourcePool.h"
#include "base/ThreadPool.h"
#include "clips/reader/DpxClipReader.h"
#include "fileio/CDPX.h"
#include "fileio/ImgReadOpDpx.h"
#include "guicomponents/QBaker.h"
#include "guicomponents/image/TextureImage.h"
#include "metadata/KovaRawHeader.h"
#include "metadata/MetaDatumMap.h"
#include "sefra/Gpu.h"
#include "tobel/Alignment.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/img.h"

namespace PlaybackBenchCases {

namespace {

constexpr int kWidth = 4096;
constexpr int kHeight = 2160;
// The timed loops take their frame index modulo this count, and the constructor and displayName()
// use it too, so files and pattern stay in step.
constexpr int kFrames = 6;

// The sequence, written once per run and removed at its end.
class Sequence {
 public:
  // The function-local static is built on the first call. Each benchmark calls this before its
  // timed loop, so writing the files is never measured.
  static const Sequence& get() {
    static Sequence sequence;
    return sequence;
  }
  ~Sequence() { std::filesystem::remove_all(folder); }

  // The index counts from 0 but the file names count from 1: frame(0) ends in /frame_0001.dpx and
  // frame(5) in /frame_0006.dpx.
  std::string frame(int index) const {
    char name[32];
    std::snprintf(name, sizeof(name), "/frame_%04d.dpx", index + 1);
    return folder + name;
  }
  // Names the whole range in one string, here /frame_[0001-0006].dpx, which must match the files
  // the constructor writes.
  std::string displayName() const {
    char name[32];
    std::snprintf(name, sizeof(name), "/frame_[0001-%04d].dpx", kFrames);
    return folder + name;
  }

 private:
  // The process id in the folder name keeps two runs at the same time from writing or removing
  // each other's files.
  Sequence() : folder(std::filesystem::temp_directory_path() / ("lumora-bench-app-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(folder);
    std::vector<uint16_t> planes[3];
    for (int c = 0; c < 3; ++c) {
      planes[c].resize(static_cast<size_t>(kWidth) * kHeight);
      // The products come first, then the shift, then the cut to 16 bits. For i = 1 in plane 0, 3
      // * 2654435761 >> 7 is 62213338, which is stored as 19674. The factors 3, 4 and 5 make the
      // planes differ.
      for (size_t i = 0; i < planes[c].size(); ++i) planes[c][i] = static_cast<uint16_t>(i * (c + 3) * 2654435761u >> 7);
    }
    // The writer takes one pointer per row. These point into the planes, which must not be resized
    // from here on.
    std::vector<const uint16_t*> lines[3];
    for (int c = 0; c < 3; ++c)
      for (int y = 0; y < kHeight; ++y) lines[c].push_back(planes[c].data() + static_cast<size_t>(y) * kWidth);
    for (int n = 0; n < kFrames; ++n) {
      CDPX writer;
      if (writer.Open(nullptr, frame(n), "w").isError ||
          writer.WriteDPX10BitRGB(lines[0].data(), lines[1].data(), lines[2].data(), kHeight, kWidth, 1, 100).isError ||
          writer.Close().isError)
        std::fprintf(stderr, "could not write %s\n", frame(n).c_str());
    }
  }

  std::string folder;
};

void BM_PlaybackAtOff(benchmark::State& state) {
  // Asking for the device first means that a run without one returns before any frame is written.
  sefra::Gpu* device = AppBench::gpu(state);
  if (!device) return;
  playAtOff(state, device, Sequence::get().displayName());
}
// Wall time is needed because the calling thread mostly waits for the playback thread, whose work
// its own CPU time would not show.
BENCHMARK(BM_PlaybackAtOff)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

// One frame through the DPX renderer into a texture image on the calling
// thread: the reader's work plus the upload; with a pool, the renderer
// decodes in bands on it.
void rendererFrames(benchmark::State& state, ThreadPool* decodePool) {
  sefra::Gpu* device = AppBench::gpu(state);
  if (!device) return;
  const Sequence& sequence = Sequence::get();
  // Declared before the image that keeps a pointer to it, so it is destroyed after the image. It
  // is separate from decodePool, which goes to the renderer alone.
  ThreadPool pool("ThreadPool", 0);
  std::shared_ptr<void> none;
  GuiComponents::TextureImage image(device, none);
  image.threadPool = &pool;
  LMR::ClipFrameRenderer renderer(device, decodePool);
  Clips::DpxClipReader reader;
  reader.open(sequence.frame(0));
  // One frame is rendered before the clock starts, so first-use costs such as making the texture
  // stay out of the result. The loop then goes on with index 1 and, over eight iterations, takes
  // frames 1, 2, 3, 4, 5, 0, 1, 2.
  renderer.renderFrame(reader, 0, image);
  int index = 1;
  for (auto _ : state) {
    reader.open(sequence.frame(index++ % kFrames));
    renderer.renderFrame(reader, 0, image);
  }
  // The library divides the count by the measured time: 8 iterations in 0.4 s give 20 frames/s.
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DpxRendererFrame(benchmark::State& state) { rendererFrames(state, nullptr); }
BENCHMARK(BM_DpxRendererFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

void BM_DpxRendererFrameOnPool(benchmark::State& state) {
  // The pool belongs to this function, so it outlives the renderer that uses it, and its threads
  // start outside the timed loop.
  ThreadPool pool("ThreadPool", 0);
  rendererFrames(state, &pool);
}
BENCHMARK(BM_DpxRendererFrameOnPool)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// What the renderer asks of the reader for each frame: open, read, copy out.
void BM_DpxReaderAlone(benchmark::State& state) {
  const Sequence& sequence = Sequence::get();
  Kova::Memory::StandardMemAllocator allocator;
  Tobel::img<unsigned short> image;
  int index = 0;
  for (auto _ : state) {
    // A new reader for each iteration makes opening and reading the file part of the measured
    // time.
    Kova::Trelo::ImgReadOpDpx op(sequence.frame(index++ % kFrames));
    MetaDatumMap meta;
    // readFile runs only if open succeeded, and the break leaves before the copy, which needs a
    // file that has been read.
    if (op.open().isError || op.readFile(meta, false).isError) {
      state.SkipWithError("read failed");
      break;
    }
    // The sizes go in as channels, height, width, the same on each pass.
    image.adjust(3, kHeight, kWidth, Tobel::Alignment(64, 16, 0, 8, 1), allocator);
    if (op.readImageToImage(meta, image).isError) state.SkipWithError("readImageToImage failed");
    op.close();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DpxReaderAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// readImageToImage by itself, the file already read.
void BM_ReadImageToImageOnly(benchmark::State& state) {
  const Sequence& sequence = Sequence::get();
  Kova::Memory::StandardMemAllocator allocator;
  Tobel::img<unsigned short> image(3, kHeight, kWidth, Tobel::Alignment(64, 16, 0, 8, 1), allocator);
  // Opening and reading happen once, ahead of the loop, and the reader stays open until the loop
  // ends, so the time covers the copy into the image alone. Set beside BM_DpxReaderAlone, this
  // shows how much of a frame's time is the copy.
  Kova::Trelo::ImgReadOpDpx op(sequence.frame(0));
  MetaDatumMap meta;
  if (op.open().isError || op.readFile(meta, false).isError) {
    state.SkipWithError("read failed");
    return;
  }
  for (auto _ : state) {
    if (op.readImageToImage(meta, image).isError) state.SkipWithError("readImageToImage failed");
  }
  op.close();
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadImageToImageOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

}  // namespace PlaybackBenchCases
