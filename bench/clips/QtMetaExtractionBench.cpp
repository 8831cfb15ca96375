// The extraction driver: frames a second over a 10,000-frame camera clip with
// and without groups, beside pread() of the same frame atoms, and the memory
// one clip's per-frame results keep.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "BenchMovies.h"
#include "clips/qtmeta/QuicktimeUtil.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/MetaDataInterface.h"

namespace QtMetaExtractionBenchCases {

namespace {

// Times extractFrameMetadata over generated clips and measures the heap its results hold. The
// registrations at the end supply the arguments: the frame count, which picks the clip, and for
// the extraction runs a flag for building groups too. korinClip generates one clip per length and
// remembers its path, so benchmarks with the same count work on the same file. The pread run takes
// its offsets from the reader's own frame index.
const std::string& korinClip(int64_t frames) {
  // Map nodes do not move on insertion, so a path reference returned earlier stays valid when
  // another length is added.
  static std::map<int64_t, std::string> made;
  auto found = made.find(frames);
  if (found == made.end())
    found = made.emplace(frames, generatedMovie("extract-" + std::to_string(frames) + ".mov",
                                                {"--frames", std::to_string(frames), "--fake-frame-size", "64",
                                                 "--admd-layout", "3", "--key", "com.kova.camera.ProjectFps=22:25000",
                                                 "--key", "com.kova.camera.DynamicMetadataVersion=22:65536"}))
                .first;
  return found->second;
}

void BM_ExtractMetadata(benchmark::State& state) {
  const std::string& path = korinClip(state.range(0));
  const bool withGroups = state.range(1) != 0;
  MetaDataInterface owner;
  for (auto _ : state) {
    // The reader and both result vectors are made anew in each pass, so constructing the reader
    // and freeing the results count towards the time.
    QuicktimeUtil reader(path, &owner);
    reader.setUseDynamicMetadata(true);
    std::vector<std::vector<MetaDataGroup>> groups;
    std::vector<KovaRawMeta::KovaFileHeaderV3> headers;
    reader.extractFrameMetadata({}, groups, headers, false, true, withGroups);
    benchmark::DoNotOptimize(headers.data());
  }
  // Items are frames: 3 passes over 10,000 frames count as 30,000, which makes the reported item
  // rate frames a second.
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetLabel(withGroups ? "headers and groups" : "headers");
}

// pread() of every frame's 24-byte frame start and 268-byte admd atom.
void BM_PreadOfFrameAtoms(benchmark::State& state) {
  const std::string& path = korinClip(state.range(0));
  MetaDataInterface owner;
  QuicktimeUtil reader(path, &owner);
  QuicktimeUtil::FrameIndex index;
  // The index is built once, before the loop, so only the reads are timed.
  reader.buildFrameIndex(index);
  const int fd = open(path.c_str(), O_RDONLY);
  unsigned char frameStart[24];
  unsigned char admd[268];
  for (auto _ : state) {
    for (const auto& [n, offset] : index) {
      benchmark::DoNotOptimize(pread(fd, frameStart, sizeof frameStart, static_cast<off_t>(offset)));
      // korinClip asks for 64-byte frames, so offset + 64 is the first byte after the frame, where
      // its admd atom starts. A change to that frame size has to be made here too.
      benchmark::DoNotOptimize(pread(fd, admd, sizeof admd, static_cast<off_t>(offset + 64)));
    }
  }
  close(fd);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Heap bytes kept per frame by the results of one pass, and the process's
// peak resident size after it.
void BM_KeptPerFrame(benchmark::State& state) {
  const std::string& path = korinClip(state.range(0));
  const bool withGroups = state.range(1) != 0;
  MetaDataInterface owner;
  double perFrame = 0;
  for (auto _ : state) {
    std::vector<std::vector<MetaDataGroup>> groups;
    std::vector<KovaRawMeta::KovaFileHeaderV3> headers;
    QuicktimeUtil reader(path, &owner);
    reader.setUseDynamicMetadata(true);
    // uordblks leaves out blocks that malloc maps separately, as it does for large vectors, so
    // hblkhd is added. The reader already exists at this point, so what its construction allocated
    // is not counted.
    const size_t before = mallinfo2().uordblks + mallinfo2().hblkhd;
    reader.extractFrameMetadata({}, groups, headers, false, true, withGroups);
    // Taken while groups and headers are still alive; after the closing brace their memory would
    // be gone from the figure.
    perFrame = static_cast<double>(mallinfo2().uordblks + mallinfo2().hblkhd - before) /
               static_cast<double>(state.range(0));
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["bytes_per_frame"] = perFrame;
  // Linux gives ru_maxrss in KiB, so 204800 becomes 200 MiB. It is the peak of the whole process,
  // including benchmarks that ran earlier.
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.SetLabel(withGroups ? "headers and groups" : "headers");
}

}  // namespace

BENCHMARK(BM_ExtractMetadata)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreadOfFrameAtoms)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeptPerFrame)->Args({2000, 1})->Args({90000, 0})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace QtMetaExtractionBenchCases
