// The QuickTime movie layer's hot paths: loading a movie with a 10 MiB moov,
// reading 4K-sized ProRes frames, and the moov parser's frame offsets, each
// beside the bare system call of the same work.
#include "BenchMovies.h"
#include "base/BasicLogger.h"
#include "clips/qtmeta/MoovParser.h"
#include "clips/quicktime/NuqQtPlaybackMovie.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace QtMovieBenchCases {

namespace {

// Times loading a movie, reading its frames and collecting its frame offsets. Movies generates the
// three files when movies() is first called, which each benchmark does before its timed loop, and
// deletes them when the process exits normally. The pread baselines use the same files as the
// benchmarks they stand beside, and find their ranges through moovSpan or through a loaded movie.
struct Movies {
  // The layer logs every table entry at its debug levels: timed runs log nothing.
  Movies()
      : quiet((BasicLogger::instance()->setAllEnabled(false), true)),
        bigMoov(generatedMovie("moov.mov", {"--frames", "870000", "--fake-frame-size", "8", "--no-admd"})),
        frames4k(generatedMovie("4k.mov", {"--frames", "24", "--fake-frame-size", "3700000"})),
        frames100k(generatedMovie("100k.mov", {"--frames", "100000", "--fake-frame-size", "8", "--no-admd"})) {}
  ~Movies() {
    for (const std::string& path : {bigMoov, frames4k, frames100k}) unlink(path.c_str());
  }
  // Declared first so that its initialiser runs before the movies are generated. The comma
  // expression calls setAllEnabled for its effect and then yields true.
  bool quiet;
  std::string bigMoov, frames4k, frames100k;
};

const Movies& movies() {
  static const Movies made;
  return made;
}

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Offset and size of the file's moov.
std::pair<uint64_t, uint64_t> moovSpan(const std::string& bytes) {
  // Steps from one top-level atom to the next by size; the condition keeps the 4-byte size and the
  // 4-byte type inside the file. An atom of 24 bytes at offset 0 puts the next one at 24.
  for (uint64_t at = 0; at + 8 <= bytes.size();) {
    auto be = [&](uint64_t p, int n) {
      uint64_t v = 0;
      for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[p + i]);
      return v;
    };
    uint64_t size = be(at, 4);
    // A 32-bit size of 1 means that the real size is the 64-bit number after the type.
    if (size == 1) size = be(at + 8, 8);
    if (bytes.compare(at + 4, 4, "moov") == 0) return {at, size};
    at += size;
  }
  return {0, 0};
}

void BM_LoadTenMiBMoov(benchmark::State& state) {
  const std::string& path = movies().bigMoov;
  for (auto _ : state) {
    Nuq::NuqQtPlaybackMovie movie;
    if (movie.load(path) != 0) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(movie.getInfo().frameCount);
  }
  // The whole file is read again for this label, which is why it is done after the loop.
  state.SetLabel("moov of " + std::to_string(moovSpan(readWhole(path)).second) + " bytes");
}

void BM_ReadOfTheMoovAlone(benchmark::State& state) {
  const std::string& path = movies().bigMoov;
  // Finding the moov and sizing the buffer stay outside the timing; open and close are inside, as
  // each pass of the load benchmark starts from the path as well.
  const auto [at, size] = moovSpan(readWhole(path));
  std::vector<char> buffer(size);
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_RDONLY);
    benchmark::DoNotOptimize(pread(fd, buffer.data(), size, static_cast<off_t>(at)));
    close(fd);
  }
}

void BM_ReadFrame4K(benchmark::State& state) {
  Nuq::NuqQtPlaybackMovie movie;
  if (movie.load(movies().frames4k) != 0) return state.SkipWithError("load failed");
  // 4 << 20 is 4,194,304 bytes, enough for the 3,700,000-byte frames asked for in Movies. Larger
  // frames there need a larger buffer here and in the pread baseline.
  std::vector<char> buffer(4 << 20);
  uint32_t n = 0;
  for (auto _ : state) {
    // Goes through the frames in order and wraps: with 24 frames, n = 24 reads frame 0 again.
    const uint32_t frame = n++ % movie.getInfo().frameCount;
    benchmark::DoNotOptimize(movie.readFrame(frame, buffer.data()));
    // SetBytesProcessed replaces the total, so each frame's size is added to what is already
    // there.
    state.SetBytesProcessed(state.bytes_processed() + movie.getFrameSize(frame));
  }
}

void BM_PreadOfTheSameRanges(benchmark::State& state) {
  // Loaded only for the frame sizes and offsets; the bytes are read through a separate descriptor.
  Nuq::NuqQtPlaybackMovie movie;
  if (movie.load(movies().frames4k) != 0) return state.SkipWithError("load failed");
  const int fd = open(movies().frames4k.c_str(), O_RDONLY);
  std::vector<char> buffer(4 << 20);
  uint32_t n = 0;
  for (auto _ : state) {
    const uint32_t frame = n++ % movie.getInfo().frameCount;
    benchmark::DoNotOptimize(
        pread(fd, buffer.data(), movie.getFrameSize(frame), static_cast<off_t>(movie.getFrameOffset(frame))));
    state.SetBytesProcessed(state.bytes_processed() + movie.getFrameSize(frame));
  }
  close(fd);
}

void BM_GetFrameOffsets100k(benchmark::State& state) {
  const std::string bytes = readWhole(movies().frames100k);
  const auto [at, size] = moovSpan(bytes);
  // Cuts out the moov with its atom header, as the span begins at the size field.
  const std::vector<char> moov(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + size));
  for (auto _ : state) {
    // The second argument is the size of the whole file, not of the moov. A new parser in each
    // pass keeps its construction in the measured time.
    MoovParser parser(moov, bytes.size());
    FrameOffsetMap offsets;
    if (!parser.getFrameOffsets(offsets)) state.SkipWithError("no offsets");
    benchmark::DoNotOptimize(offsets.size());
  }
}

}  // namespace

BENCHMARK(BM_LoadTenMiBMoov)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOfTheMoovAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFrame4K)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreadOfTheSameRanges)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetFrameOffsets100k)->Unit(benchmark::kMillisecond);

}  // namespace QtMovieBenchCases
