/*
 * Measures a complete batch run over a folder of small generated frame files, and beside it the
 * bare cost of opening and reading the same files. Both benchmarks take their input from one
 * shared sequence, which is created on disk at first use and removed when the program ends. Items
 * are counted as frames, so the two rates compare directly.
 */
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/ErrorValue.h"
#include "extractor/MetaDataExtractor.h"
#include "extractor/SequenceBatch.h"
#include "metadata/KovaFileHeaderV3.h"

namespace BatchRunBenchCases {

// A batch run over a 1,000-frame raw sequence (header, groups, report row per
// frame, then the CSV report), against read() of the same frame headers.
namespace {

constexpr int kFrames = 1000;

// Owns a temporary folder with separate in and out directories, so results are not written among
// the input frames. The process id in the name keeps concurrent runs apart. Copying is deleted
// because the destructor removes the folder, which a copy would do while the original still needed
// it.
class RawSequence {
 public:
  RawSequence()
      : folder(std::filesystem::temp_directory_path() / ("lumora-bench-batch-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(folder / "in");
    std::filesystem::create_directories(folder / "out");
    KovaRawMeta::KovaFileHeaderV3 header;
    std::memset(header.bytes, 0xFF, sizeof header.bytes);
    std::memcpy(header.bytes, "KOVA", 4);
    header.setU32(4, 0x12345678);
    header.setU32(8, 4096);
    header.setU32(12, 3);
    header.setU32(188, 0);
    header.setU32(200, 0);
    header.setU32(356, 5);
    for (int i = 0; i < kFrames; ++i) {
      // One header object serves the whole sequence; just this field changes from frame to frame.
      // The files hold the header and no image data.
      header.setU32(428, static_cast<uint32_t>(i));
      char name[32];
      std::snprintf(name, sizeof name, "shot_%04d.kov", i);
      std::ofstream(folder / "in" / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(header.bytes), sizeof header.bytes);
    }
  }
  ~RawSequence() { std::filesystem::remove_all(folder); }
  RawSequence(const RawSequence&) = delete;
  RawSequence& operator=(const RawSequence&) = delete;
  const std::filesystem::path folder;
};

const RawSequence& sequence() {
  static const RawSequence s;
  return s;
}

void BM_BatchRunRawSequence(benchmark::State& state) {
  for (auto _ : state) {
    // A new extractor per pass means the folder scan is repeated and timed too. It stays alive
    // until the batch built from its parts has finished.
    MetaDataExtractor extractor;
    extractor.scanClip((sequence().folder / "in").string());
    extractor.setOutputFolder((sequence().folder / "out").string());
    SequenceBatch(extractor.parts()).processSequences();
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  state.SetLabel("frames");
}
BENCHMARK(BM_BatchRunRawSequence)->Unit(benchmark::kMillisecond);

void BM_ReadRawHeadersAlone(benchmark::State& state) {
  std::vector<char> header(KovaRawMeta::KovaFileHeaderV3::kSize);
  for (auto _ : state) {
    for (const auto& entry : std::filesystem::directory_iterator(sequence().folder / "in")) {
      const int fd = ::open(entry.path().c_str(), O_RDONLY);
      if (fd < 0) continue;
      benchmark::DoNotOptimize(::read(fd, header.data(), header.size()));
      ::close(fd);
    }
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  state.SetLabel("frames");
}
BENCHMARK(BM_ReadRawHeadersAlone)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace BatchRunBenchCases
