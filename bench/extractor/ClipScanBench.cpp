#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchPrograms.h"
#include "base/BasicLogger.h"
#include "base/ErrorValue.h"
#include "extractor/MetaDataExtractor.h"

namespace ClipScanBenchCases {

// A folder of 10,000 DPX frame names in two sequences, scanned by the
// extractor and, for comparison, listed by find in the same run.
namespace {

constexpr int kFrames = 10000;

class FrameFolder {
 public:
  FrameFolder() : path(std::filesystem::temp_directory_path() / ("lumora-bench-scan-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path);
    for (int i = 0; i < kFrames; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "%s_%06d.dpx", i < kFrames / 2 ? "A001" : "B002", i);
      std::FILE* file = std::fopen((path / name).c_str(), "wb");
      if (file != nullptr) std::fclose(file);
    }
  }
  ~FrameFolder() { std::filesystem::remove_all(path); }

  const std::filesystem::path path;
};

const FrameFolder& folder() {
  static const FrameFolder frames;
  return frames;
}

void BM_ScanFolderOf10000Frames(benchmark::State& state) {
  BasicLogger::setConsoleLevels(false);
  const std::string path = folder().path.string();
  long frames = 0;
  for (auto _ : state) {
    MetaDataExtractor extractor;
    extractor.scanFinished.connect([&](long const&, long const& found) { frames = found; });
    benchmark::DoNotOptimize(extractor.scanClip(path));
  }
  if (frames != kFrames) state.SkipWithError("wrong frame count");
}
BENCHMARK(BM_ScanFolderOf10000Frames)->Unit(benchmark::kMillisecond);

void BM_FindListsTheSameFolder(benchmark::State& state) {
  const std::string path = folder().path.string();
  for (auto _ : state)
    if (runProgram({"find", path, "-name", "*.dpx"}) != 0) state.SkipWithError("find failed");
}
BENCHMARK(BM_FindListsTheSameFolder)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace ClipScanBenchCases
