// quicktime::DecodeFrame at 3840 x 2160 422 HQ against the decoder alone on
// the same frames, already in memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "BenchMovies.h"
#include "clips/containers/QuicktimeFrameReader.h"
#include "clips/quicktime/NuqQtPlaybackMovie.h"
#include "prores/ProResDecoder.h"

namespace QtProResFrameReaderBenchCases {

namespace {

// Decodes the same generated 4K frames in turn by two routes. One opens the movie and calls
// DecodeFrame with a frame number; the other loads all frames into memory first and hands their
// bytes straight to the ProRes decoder, so the gap between them shows what the reader adds. The
// constant sets the length of the generated movie and also wraps both loops, which keeps every
// frame number in range.
constexpr uint32_t kFrames = 4;

// The movie of this run, removed at exit.
struct BenchMovie {
  std::string path;
  ~BenchMovie() { unlink(path.c_str()); }
};

const std::string& movie4K() {
  // Initialised in place: copying from a temporary BenchMovie would delete the file as soon as the
  // temporary was destroyed.
  static const BenchMovie movie{
      generatedMovie("decode4k.mov", {"--frames", std::to_string(kFrames), "--width", "3840", "--height", "2160"})};
  return movie.path;
}

void BM_QuicktimeDecodeFrame4K(benchmark::State& state) {
  quicktime::MovieHandle movie = quicktime::Open(movie4K().c_str());
  std::vector<uint8_t> pixels(size_t(quicktime::GetRowBytes(movie)) * quicktime::GetHeight(movie));
  uint32_t n = 0;
  for (auto _ : state) {
    if (quicktime::DecodeFrame(movie, n, pixels.data()) < 0) state.SkipWithError("decode failed");
    n = (n + 1) % kFrames;
  }
  quicktime::Close(movie);
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
// Wall-clock time is used because the default, the CPU time of the main thread, would miss work
// done on other threads.
BENCHMARK(BM_QuicktimeDecodeFrame4K)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProResDecodeFrameAlone4K(benchmark::State& state) {
  Nuq::NuqQtPlaybackMovie movie;
  if (movie.load(movie4K()) != 0) {
    state.SkipWithError("load failed");
    return;
  }
  std::vector<std::vector<uint8_t>> frames(kFrames);
  for (uint32_t n = 0; n < kFrames; ++n) {
    // readFrame gets only a pointer, so the vector must have the frame's full size beforehand.
    frames[n].resize(movie.getFrameSize(n));
    movie.readFrame(n, frames[n].data());
  }
  ProResDecoderHandle decoder = proResOpenDecoder(0, nullptr);
  // A b64a pixel takes 8 bytes, so a row is 3840 * 8 = 30,720 bytes and the picture 66,355,200.
  // The row size given to target has to match this.
  std::vector<uint8_t> pixels(size_t(3840) * 8 * 2160);
  ProResPixelBuffer target{pixels.data(), 3840 * 8, proResFourCC("b64a"), 3840, 2160};
  uint32_t n = 0;
  for (auto _ : state) {
    if (proResDecodeFrame(decoder, frames[n].data(), int32_t(frames[n].size()), &target, 0, 0) < 0)
      state.SkipWithError("decode failed");
    n = (n + 1) % kFrames;
  }
  proResCloseDecoder(decoder);
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProResDecodeFrameAlone4K)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace QtProResFrameReaderBenchCases
