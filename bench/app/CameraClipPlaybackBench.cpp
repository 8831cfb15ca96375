// Playback of a 3840x2160 ProRes 422 HQ camera movie at "Off" beside the
// ProRes decoder alone and ffmpeg's decode of the same file, in the same
// run. Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchGpu.h"
#include "PlaybackBenchSupport.h"
#include "prores/ProResDecoder.h"
#include "support/ExternalProgram.h"

namespace CameraClipPlaybackBenchCases {

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
constexpr int kFrames = 8;
constexpr uint32_t kB64a = 0x62363461;

// The movie, written once per run and removed at its end, with its frames
// as stored.
class CameraMovie {
 public:
  static const CameraMovie& get() {
    static CameraMovie movie;
    return movie;
  }
  ~CameraMovie() { std::filesystem::remove_all(folder); }

  std::string path;
  std::vector<std::string> frames;

 private:
  CameraMovie()
      : folder(std::filesystem::temp_directory_path() / ("lumora-bench-camera-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(folder);
    path = folder + "/A001.mov";
    TestSupport::runProgram({TestSupport::pythonInterpreter(),
                             std::string(LUMORA_SOURCE_DIR) + "/tests/clips/qtgen/make_camera_movie.py", path,
                             "--frames", std::to_string(kFrames), "--width", std::to_string(kWidth), "--height",
                             std::to_string(kHeight), "--rate", "24/1"});
    std::string raw;
    TestSupport::runProgram({"ffmpeg", "-v", "error", "-i", path, "-map", "0:v", "-c", "copy", "-f", "rawvideo", "-"},
                            &raw);
    // Each frame opens with its size, big-endian.
    for (size_t at = 0; at + 8 <= raw.size();) {
      const auto* bytes = reinterpret_cast<const unsigned char*>(raw.data() + at);
      const size_t size = size_t(bytes[0]) << 24 | size_t(bytes[1]) << 16 | size_t(bytes[2]) << 8 | bytes[3];
      if (size < 8 || at + size > raw.size()) break;
      frames.push_back(raw.substr(at, size));
      at += size;
    }
  }

  std::string folder;
};

// LUMORA_BENCH_CAMERA_MOVIE names another movie to play, so that a peer can
// be given the same one.
void BM_QuicktimePlaybackAtOff(benchmark::State& state) {
  sefra::Gpu* device = AppBench::gpu(state);
  if (!device) return;
  const char* given = std::getenv("LUMORA_BENCH_CAMERA_MOVIE");
  playAtOff(state, device, given ? std::string(given) : CameraMovie::get().path);
}
BENCHMARK(BM_QuicktimePlaybackAtOff)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(16);

// proResDecodeFrame alone into 'b64a', as the movie reader asks of it.
void BM_ProResDecodeAlone(benchmark::State& state) {
  const CameraMovie& movie = CameraMovie::get();
  if (movie.frames.empty()) {
    state.SkipWithError("no frames");
    return;
  }
  ProResDecoderHandle decoder = proResOpenDecoder(0, nullptr);
  const int32_t rowBytes = proResBytesPerRow(kWidth, kB64a, 0);
  std::vector<uint8_t> pixels(size_t(rowBytes) * kHeight);
  ProResPixelBuffer buffer{pixels.data(), rowBytes, kB64a, kWidth, kHeight};
  size_t index = 0;
  for (auto _ : state) {
    const std::string& frame = movie.frames[index++ % movie.frames.size()];
    if (proResDecodeFrame(decoder, frame.data(), int32_t(frame.size()), &buffer, 0, 0) < 0)
      state.SkipWithError("decode failed");
  }
  proResCloseDecoder(decoder);
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProResDecodeAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// ffmpeg decoding the whole movie with as many threads as it likes; one
// iteration is the movie's frames (the program's start counts in).
void BM_FfmpegDecode(benchmark::State& state) {
  const CameraMovie& movie = CameraMovie::get();
  for (auto _ : state) {
    if (TestSupport::runProgram({"ffmpeg", "-v", "error", "-benchmark", "-threads", "0", "-i", movie.path, "-f",
                                 "null", "-"}) != 0)
      state.SkipWithError("ffmpeg failed");
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FfmpegDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

}  // namespace

}  // namespace CameraClipPlaybackBenchCases
