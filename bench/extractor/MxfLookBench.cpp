#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchPrograms.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "extractor/MetaDataExtractor.h"
#include "extractor/RecordedLook.h"

namespace MxfLookBenchCases {

// The look import of a 10,000-frame camera MXF clip, which reads every frame
// header before the look, against read() of the same number of header bytes
// from a plain file, in the same run.
namespace {

constexpr int kFrames = 10000;
constexpr size_t kHeaderSize = 4096;

class Clip {
 public:
  Clip() : folder(std::filesystem::temp_directory_path() / ("lumora-bench-mxflook-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "clip.json") << R"({"frames": 10000, "channels": 0, "picture_size": 64,
        "frames_per_partition": 1000, "video_parameters": false, "look_file": false, "luts": [null, null, 5, null]})";
    ok = runProgram({LUMORA_PYTHON, std::string(LUMORA_SOURCE_DIR) + "/tests/clips/mxfgen/mxfgen.py",
                     (folder / "clip.json").string(), clip().string(), (folder / "clip.txt").string()}) == 0;
    std::ofstream headers(headerFile(), std::ios::binary);
    const std::vector<char> header(kHeaderSize, 'h');
    for (int i = 0; i < kFrames; ++i) headers.write(header.data(), kHeaderSize);
  }
  ~Clip() { std::filesystem::remove_all(folder); }
  std::filesystem::path clip() const { return folder / "clip.mxf"; }
  std::filesystem::path headerFile() const { return folder / "headers.bin"; }
  bool ok = false;

 private:
  std::filesystem::path folder;
};

const Clip& clip() {
  static const Clip c;
  return c;
}

void BM_ReadLookFromMxf(benchmark::State& state) {
  if (!clip().ok) {
    state.SkipWithError("no clip");
    return;
  }
  const std::string path = clip().clip().string();
  for (auto _ : state) {
    MetaDataExtractor extractor;
    CameraImageCore::NoCamImageCore core(1, 3);
    RecordedLook(extractor.parts()).readLookFromMxf(path, core);
    benchmark::DoNotOptimize(core.hasUser3DLut());
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_ReadLookFromMxf)->Unit(benchmark::kMillisecond);

void BM_ReadHeaderBytes(benchmark::State& state) {
  const std::string path = clip().headerFile().string();
  std::vector<char> header(kHeaderSize);
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    for (int i = 0; i < kFrames; ++i) benchmark::DoNotOptimize(::read(fd, header.data(), kHeaderSize));
    ::close(fd);
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_ReadHeaderBytes)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace MxfLookBenchCases
