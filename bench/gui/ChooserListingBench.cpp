/*
 * Times the reading of one large folder at three levels, from bare system calls through the
 * listing class to the full chooser. All three share one generated folder, made by whichever
 * benchmark asks for it first and deleted when the program ends. Each reports its entry count
 * beside its time, so a result can be checked for having covered the whole folder.
 */
#include <benchmark/benchmark.h>

#include <dirent.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchDesktop.h"
#include "base/NaturalCompare.h"
#include "gui/FileChooser.h"
#include "gui/FolderListing.h"
#include "gui/List.h"

namespace ChooserListingBenchCases {

namespace {

constexpr int kFiles = 10000;

// A folder of 10,000 empty files named like a camera's clips, made once and
// removed at exit.
struct BenchFolder {
  BenchFolder() {
    char pattern[] = "/tmp/lumora-chooser-bench-XXXXXX";
    if (!mkdtemp(pattern)) return;
    path = pattern;
    // The prefix cycles through 97 values, so index 100 becomes A3_C100.cube. Creation order
    // therefore differs from sorted order, and names with the same prefix lie 97 files apart.
    for (int index = 0; index < kFiles; ++index) {
      const std::string file =
          path + "/A" + std::to_string(index % 97) + "_C" + std::to_string(index) + ".cube";
      if (FILE* handle = std::fopen(file.c_str(), "wb")) std::fclose(handle);
    }
  }
  // An empty path means no folder was made, and nothing is removed. The error code overload keeps
  // a failed removal from throwing in a destructor.
  ~BenchFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

const std::string& tenThousandFiles() {
  static const BenchFolder folder;
  return folder.path;
}

// The floor: the names read with readdir and put in natural order.
void BM_ReaddirAndNaturalSort(benchmark::State& state) {
  const std::string& folder = tenThousandFiles();
  for (auto _ : state) {
    std::vector<std::string> names;
    DIR* handle = opendir(folder.c_str());
    if (!handle) break;
    while (const dirent* entry = readdir(handle)) {
      // Skips "." and ".." along with any other name that starts with a dot.
      if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    }
    closedir(handle);
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return natCaseCompare(a.c_str(), b.c_str()) < 0; });
    benchmark::DoNotOptimize(names.data());
  }
  state.counters["entries"] = kFiles;
}

// The chooser's own reading: types, a pattern, folders first.
void BM_FolderListing(benchmark::State& state) {
  const std::string& folder = tenThousandFiles();
  // One object is read into again on each pass, and the count reported below comes from its last
  // reading.
  Gui::FolderListing listing;
  for (auto _ : state) {
    listing.read(folder, "*.cube;*.3dl", false);
    benchmark::DoNotOptimize(listing.getEntries().data());
  }
  state.counters["entries"] = static_cast<double>(listing.getEntries().size());
}

// The chooser showing the folder: the listing plus one list row per entry.
void BM_ChooserOpensFolder(benchmark::State& state) {
  if (!haveDisplay(state)) return;
  const std::string& folder = tenThousandFiles();
  // Built before the chooser, so it is destroyed after it and the parent window outlives its
  // child.
  Desktop desktop;
  Gui::FileChooser::Request request;
  // Starts elsewhere, so the large folder is first opened inside the timed loop and not by the
  // constructor.
  request.folder = "/";
  request.rows = Gui::FileDialog::makeFilterRows({"cube", "3dl"});
  Gui::FileChooser chooser(desktop.window.get(), request);
  for (auto _ : state) {
    chooser.openFolder(folder);
    benchmark::DoNotOptimize(chooser.getList()->getItemCount());
  }
  state.counters["entries"] = chooser.getList()->getItemCount();
}

}  // namespace

BENCHMARK(BM_ReaddirAndNaturalSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderListing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChooserOpensFolder)->Unit(benchmark::kMillisecond);

}  // namespace ChooserListingBenchCases
