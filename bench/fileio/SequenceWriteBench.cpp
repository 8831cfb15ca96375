// DPX writing beside plain write() of the same bytes, and sequence detection
// beside listing a folder and sorting with glibc's strverscmp.

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/ErrorValue.h"
#include "fileio/CDPX.h"
#include "fileio/ImageBrowserOutput.h"
#include "fileio/SequenceList.h"
#include "fileio/SequenceMap.h"

namespace SequenceWriteBenchCases {

namespace {

constexpr int kWidth = 4096;
constexpr int kHeight = 2160;
constexpr int kFrames = 10000;

// Creates the folder if it is missing and accepts one that exists, so repeated calls and later
// runs share the same folders. Nothing here empties or removes them.
std::filesystem::path benchDir(const std::string& name) {
  std::filesystem::path path = std::filesystem::temp_directory_path() / "lumora-bench-sequence" / name;
  std::filesystem::create_directories(path);
  return path;
}

struct Frame {
  // The generator's seed is fixed, so the planes hold the same noise in each run. The row pointers
  // lead into the buffers of samples: resizing a plane, or copying a Frame, would leave lines
  // pointing at storage that is not its own.
  Frame() : samples(3, std::vector<uint16_t>(static_cast<size_t>(kWidth) * kHeight)) {
    std::mt19937 random(7);
    for (auto& plane : samples)
      for (uint16_t& v : plane) v = static_cast<uint16_t>(random());
    for (auto& plane : samples) {
      lines.emplace_back();
      // Row y starts y * 4096 samples into its plane, so row 2 starts at sample 8192. The cast
      // keeps the product in size_t.
      for (int y = 0; y < kHeight; ++y) lines.back().push_back(plane.data() + static_cast<size_t>(y) * kWidth);
    }
  }
  std::vector<std::vector<uint16_t>> samples;
  std::vector<std::vector<const uint16_t*>> lines;
};

// Built on the first call and shared from then on. Callers fetch it before their timed loop, so
// filling some 26 million samples is not measured.
const Frame& frame() {
  static const Frame f;
  return f;
}

// Bytes counted for one frame: 264192 fixed bytes plus four per pixel, as three 10-bit samples
// share one 32-bit word. For 4096 x 2160 that is 264192 + 35389440 = 35653632. The plain write
// uses the same figure, which keeps the two throughputs comparable.
constexpr int64_t kDpxBytes = 2048 + 262144 + int64_t{kWidth} * kHeight * 4;

void cdpxWrite(benchmark::State& state) {
  const Frame& f = frame();
  const std::string path = (benchDir("write") / "frame.dpx").string();
  for (auto _ : state) {
    // A new writer for each frame puts opening, writing and closing all inside the measured time.
    CDPX writer;
    writer.Open(nullptr, path, "w");
    const ErrorValue result =
        writer.WriteDPX10BitRGB(f.lines[0].data(), f.lines[1].data(), f.lines[2].data(), kHeight, kWidth, 1, 102);
    // Close runs only when the write succeeded, and its own error counts as a failed write too.
    if (result.isError || writer.Close().isError) state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(state.iterations() * kDpxBytes);
}

// The DPX writer replaces its target only after an fsync, so the plain write
// is timed with and without one.
void plainWrite(benchmark::State& state) {
  const bool sync = state.range(0) != 0;
  // Matches the DPX file in size, not in content. It is filled before the loop, so only the system
  // calls are timed.
  const std::string bytes(static_cast<size_t>(kDpxBytes), 'x');
  const std::string path = (benchDir("write") / "plain.bin").string();
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    size_t done = 0;
    // write() may take fewer bytes than it was offered, so each pass goes on from the count
    // already written.
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    // Inside the timed loop on purpose: with argument 1 the wait for the disk is part of the
    // result.
    if (sync) ::fsync(fd);
    ::close(fd);
  }
  state.SetBytesProcessed(state.iterations() * kDpxBytes);
}

// The first caller pays for making the files, before its timed loop starts. Files left by an
// earlier run are found by the exists check and kept, so a second run creates only what is
// missing.
const std::string& framesFolder() {
  static const std::string folder = [] {
    const std::filesystem::path dir = benchDir("frames");
    for (int i = 1; i <= kFrames; ++i) {
      char name[32];
      // Five padded digits give shot_00001.dpx to shot_10000.dpx, all 14 characters long, which
      // fits the buffer with its terminator.
      std::snprintf(name, sizeof name, "shot_%05d.dpx", i);
      if (!std::filesystem::exists(dir / name)) std::ofstream(dir / name).put('x');
    }
    return dir.string();
  }();
  return folder;
}

void sequenceList(benchmark::State& state) {
  const std::string& folder = framesFolder();
  for (auto _ : state) {
    std::vector<ImageBrowserOutput> out;
    getSequenceList(folder, out, {".dpx"});
    benchmark::DoNotOptimize(out);
  }
}

// Each name gets the folder in front, so the sort compares full paths that differ only after a
// common prefix. readdir also returns "." and "..", and they are sorted along with the frames.
void listAndStrverscmp(benchmark::State& state) {
  const std::string& folder = framesFolder();
  for (auto _ : state) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    while (const dirent* entry = readdir(dir)) names.emplace_back(folder + "/" + entry->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return strverscmp(a.c_str(), b.c_str()) < 0; });
    benchmark::DoNotOptimize(names);
  }
}

// Works on names in memory alone, so no folder access is in the result.
void sequenceMap(benchmark::State& state) {
  std::vector<std::string> names;
  for (int i = 1; i <= kFrames; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "shot_%05d.dpx", i);
    names.push_back(name);
  }
  // Shuffled so that names do not arrive in ascending order, with a fixed seed so that each run
  // inserts them in the same order.
  std::shuffle(names.begin(), names.end(), std::mt19937(3));
  for (auto _ : state) {
    // A new map per iteration, as otherwise later iterations would add names that are already in
    // it.
    SequenceMap map;
    for (const std::string& name : names) addFileToSequenceMap(map, "", name);
    std::vector<SequenceDisplayEntry> entries;
    collectSequences(map, entries, 1);
    benchmark::DoNotOptimize(entries);
  }
}

}  // namespace

BENCHMARK(cdpxWrite)->Name("CDPX/WriteDPX10BitRGB/4096x2160")->Unit(benchmark::kMillisecond)->MinTime(2);
// The argument is plainWrite's sync flag: 0 here leaves the fsync out, 1 in the next registration
// includes it.
BENCHMARK(plainWrite)->Name("write()/sameBytes")->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(plainWrite)->Name("write()+fsync/sameBytes")->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(sequenceList)->Name("getSequenceList/10000frames")->Unit(benchmark::kMillisecond);
BENCHMARK(listAndStrverscmp)->Name("readdir+strverscmp/10000frames")->Unit(benchmark::kMillisecond);
BENCHMARK(sequenceMap)->Name("SequenceMap/add+collect/10000names")->Unit(benchmark::kMillisecond);

}  // namespace SequenceWriteBenchCases
