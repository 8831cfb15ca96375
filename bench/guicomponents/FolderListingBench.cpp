#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/LogicalCompare.h"
#include "guicomponents/FileSystemItem.h"
#include "guicomponents/FileSystemListing.h"
#include "guicomponents/FileSystemPanel.h"
#include "guicomponents/FileSystemScanner.h"
#include "support/gui/TestWindow.h"

namespace FolderListingBenchCases {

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
  // The folder is made before the clock runs.
  const std::string& path = frames().path;
  GuiComponents::FileSystemListing listing;
  listing.setShowKov(true);
  for (auto _ : state) {
    const GuiComponents::FolderContents contents = listing.list(path);
    benchmark::DoNotOptimize(contents.files.data());
  }
  state.SetItemsProcessed(state.iterations() * FrameFolder::kFrames);
}
BENCHMARK(BM_ListAndGroupRawFrames)->Unit(benchmark::kMillisecond);

// The floor: the standard directory iterator and a stable sort of the names.
void BM_DirectoryIteratorAndStableSort(benchmark::State& state) {
  const std::string& path = frames().path;
  for (auto _ : state) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
      names.push_back(entry.path().filename().string());
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return logicalCompare(a, b) < 0; });
    benchmark::DoNotOptimize(names.data());
  }
  state.SetItemsProcessed(state.iterations() * FrameFolder::kFrames);
}
BENCHMARK(BM_DirectoryIteratorAndStableSort)->Unit(benchmark::kMillisecond);

// 100 DPX sequences of 1,000 frames each on tmpfs, made once.
class SequenceFolder {
 public:
  SequenceFolder() : path("/dev/shm/lumora-scan-bench-" + std::to_string(getpid())) {
    std::filesystem::create_directories(path + "/home");
    for (int clip = 0; clip < kClips; ++clip) {
      for (int frame = 0; frame < kFramesPerClip; ++frame) {
        // Clips told apart by letters: names that differ in one digit run
        // only would belong to one sequence.
        char name[48];
        std::snprintf(name, sizeof name, "/Clip%c%c_%04d.dpx", 'a' + clip / 26, 'a' + clip % 26, frame);
        std::ofstream(path + name);
      }
    }
  }
  ~SequenceFolder() { std::filesystem::remove_all(path); }
  static constexpr int kClips = 100;
  static constexpr int kFramesPerClip = 1000;
  const std::string path;
};

SequenceFolder& sequences() {
  static SequenceFolder folder;
  return folder;
}

class BenchPanel : public GuiComponents::FileSystemPanel {
 public:
  using FileSystemPanel::FileSystemPanel;
  GuiComponents::ImagePreviewThread* getPreviewThread() override { return nullptr; }
};

// From the request to the finished tree: the scanner thread lists, groups
// and sorts the folder and appends one item per sequence, the poster waiting.
void BM_ScanSequencesToFinishedTree(benchmark::State& state) {
  const SequenceFolder& folder = sequences();
  setenv("HOME", (folder.path + "/home").c_str(), 1);
  GuiTest::TestWindow window(800, 600);
  BenchPanel panel(&window, "FileBrowser.HomeDirectory");
  panel.getScanner()->setShowDpx(true);
  panel.getScanner()->start();
  auto* item = new GuiComponents::FileSystemItem(&panel);
  item->setType(GuiComponents::kFolderItem);
  item->setPath(folder.path);
  panel.registerItem(item, -1);
  for (auto _ : state) {
    item->expand(false, false, true);
    if (item->getChildCount() != SequenceFolder::kClips + 1) state.SkipWithError("unexpected item count");
  }
  state.SetItemsProcessed(state.iterations() * SequenceFolder::kClips * SequenceFolder::kFramesPerClip);
}
BENCHMARK(BM_ScanSequencesToFinishedTree)->Unit(benchmark::kMillisecond)->UseRealTime();

// Its peer in the same run: the directory iterator and a stable sort of the
// same folder's names with the same compare.
void BM_SequencesDirectoryIteratorAndStableSort(benchmark::State& state) {
  const SequenceFolder& folder = sequences();
  for (auto _ : state) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path))
      names.push_back(entry.path().filename().string());
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return logicalCompare(a, b) < 0; });
    benchmark::DoNotOptimize(names.data());
  }
  state.SetItemsProcessed(state.iterations() * SequenceFolder::kClips * SequenceFolder::kFramesPerClip);
}
BENCHMARK(BM_SequencesDirectoryIteratorAndStableSort)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace FolderListingBenchCases
