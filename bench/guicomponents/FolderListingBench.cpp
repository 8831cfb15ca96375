#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/LogicalCompare.h"
#include "guicomponents/FileSystemListing.h"

namespace {

// 100,000 frames of one raw clip in a folder on tmpfs (/dev/shm), made once.
class FrameFolder {
 public:
  FrameFolder() : path("/dev/shm/lumora-listing-bench-" + std::to_string(getpid())) {
    std::filesystem::create_directories(path);
    for (int i = 0; i < kFrames; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/A_%06d.kov", (i * 7919) % kFrames);
      std::ofstream(path + name);
    }
  }
  ~FrameFolder() { std::filesystem::remove_all(path); }
  static constexpr int kFrames = 100000;
  const std::string path;
};

FrameFolder& frames() {
  static FrameFolder folder;
  return folder;
}

void BM_ListAndGroupRawFrames(benchmark::State& state) {
  GuiComponents::FileSystemListing listing;
  listing.setShowKov(true);
  for (auto _ : state) {
    const GuiComponents::FolderContents contents = listing.list(frames().path);
    benchmark::DoNotOptimize(contents.files.data());
  }
  state.SetItemsProcessed(state.iterations() * FrameFolder::kFrames);
}
BENCHMARK(BM_ListAndGroupRawFrames)->Unit(benchmark::kMillisecond);

// The floor: the standard directory iterator and a stable sort of the names.
void BM_DirectoryIteratorAndStableSort(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(frames().path))
      names.push_back(entry.path().filename().string());
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return logicalCompare(a, b) < 0; });
    benchmark::DoNotOptimize(names.data());
  }
  state.SetItemsProcessed(state.iterations() * FrameFolder::kFrames);
}
BENCHMARK(BM_DirectoryIteratorAndStableSort)->Unit(benchmark::kMillisecond);

}  // namespace
