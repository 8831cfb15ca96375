#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchPrograms.h"
#include "base/ErrorValue.h"
#include "clips/qtmeta/QuicktimeUtil.h"
#include "extractor/MetaDataExtractor.h"

namespace QuicktimeBatchBenchCases {

// A batch run over a 1,000-frame camera QuickTime clip (every frame's
// dynamic metadata, header, groups and report row, then the CSV report), in
// process and through the batch driver program, against read() of the same
// frame and dynamic-metadata atoms.
namespace {

constexpr int kFrames = 1000;
constexpr size_t kFrameAtomHeader = 24;
constexpr size_t kDynamicMetadataAtom = 268;

class QuicktimeClip {
 public:
  QuicktimeClip()
      : folder(std::filesystem::temp_directory_path() / ("lumora-bench-qtbatch-" + std::to_string(getpid()))),
        clip((folder / "in" / "A001.mov").string()) {
    std::filesystem::create_directories(folder / "in");
    std::filesystem::create_directories(folder / "out");
    ok = runProgram({LUMORA_PYTHON, std::string(LUMORA_SOURCE_DIR) + "/tests/clips/qtgen/make_camera_movie.py", clip,
                     "--fake-frame-size", "64", "--frames", std::to_string(kFrames), "--admd-layout", "3", "--key",
                     "com.kova.camera.ProjectFps=1:25000", "--key", "com.kova.camera.DynamicMetadataVersion=1:3"}) == 0;
    if (!ok) return;
    MetaDataExtractor owner;
    QuicktimeUtil reader(clip, &owner);
    QuicktimeUtil::FrameIndex index;
    ok = reader.buildFrameIndex(index) && index.size() == kFrames;
    for (const auto& [frame, offset] : index) offsets.push_back(offset);
  }
  ~QuicktimeClip() { std::filesystem::remove_all(folder); }
  QuicktimeClip(const QuicktimeClip&) = delete;
  QuicktimeClip& operator=(const QuicktimeClip&) = delete;

  const std::filesystem::path folder;
  const std::string clip;
  std::vector<uint64_t> offsets;
  bool ok = false;
};

const QuicktimeClip& movie() {
  static const QuicktimeClip m;
  return m;
}

// Each run writes its report under the same name.
void clearReports() {
  std::filesystem::remove_all(movie().folder / "out");
  std::filesystem::create_directories(movie().folder / "out");
}

void BM_BatchRunQuicktimeClip(benchmark::State& state) {
  if (!movie().ok) return state.SkipWithError("no clip");
  for (auto _ : state) {
    MetaDataExtractor extractor;
    extractor.scanClip(movie().clip);
    extractor.setOutputFolder((movie().folder / "out").string());
    extractor.processClips();
    state.PauseTiming();
    clearReports();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  state.SetLabel("frames");
}
BENCHMARK(BM_BatchRunQuicktimeClip)->Unit(benchmark::kMillisecond);

void BM_BatchDriverQuicktimeClip(benchmark::State& state) {
  if (!movie().ok) return state.SkipWithError("no clip");
  for (auto _ : state) {
    if (runProgram({LUMORA_EXTRACTOR_BATCH, "--output", (movie().folder / "out").string(), movie().clip}) != 0)
      return state.SkipWithError("driver failed");
    state.PauseTiming();
    clearReports();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  state.SetLabel("frames");
}
BENCHMARK(BM_BatchDriverQuicktimeClip)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each frame's atom header, then its dynamic-metadata atom after the frame.
void BM_ReadQuicktimeAtomsAlone(benchmark::State& state) {
  if (!movie().ok) return state.SkipWithError("no clip");
  std::array<unsigned char, kFrameAtomHeader> header{};
  std::array<unsigned char, kDynamicMetadataAtom> record{};
  for (auto _ : state) {
    const int fd = ::open(movie().clip.c_str(), O_RDONLY);
    for (uint64_t offset : movie().offsets) {
      benchmark::DoNotOptimize(::pread(fd, header.data(), header.size(), static_cast<off_t>(offset)));
      const uint64_t size = uint64_t{header[0]} << 24 | uint64_t{header[1]} << 16 | uint64_t{header[2]} << 8 | header[3];
      benchmark::DoNotOptimize(::pread(fd, record.data(), record.size(), static_cast<off_t>(offset + size)));
    }
    ::close(fd);
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  state.SetLabel("frames");
}
BENCHMARK(BM_ReadQuicktimeAtomsAlone)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace QuicktimeBatchBenchCases
