#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/BasicLogger.h"
#include "base/ErrorValue.h"
#include "extractor/MetaDataExtractor.h"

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

// Runs a program with an argument vector, its output thrown away.
int run(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
    if (run({"find", path, "-name", "*.dpx"}) != 0) state.SkipWithError("find failed");
}
BENCHMARK(BM_FindListsTheSameFolder)->Unit(benchmark::kMillisecond);

}  // namespace
