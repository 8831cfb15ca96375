// The in-memory raw frame of the MXF clip container (header, picture, look
// block) against pread of as many bytes of the same file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/ErrorValue.h"
#include "clips/containers/MxfContainer.h"

namespace MxfContainerBenchCases {

namespace {

// A clip of 4K ProRes-sized frames (about 1.2 MB each) with a 33-point look,
// written once per run by the test tree's generator.
// The clip of this run, removed at exit.
struct BenchClip {
  std::string path;
  ~BenchClip() { unlink(path.c_str()); }
};

const std::string& clipOf4KFrames() {
  static const BenchClip clip{[] {
    std::string folder = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    std::string stem = folder + "/lumora-bench-container-" + std::to_string(getpid());
    std::ofstream(stem + ".json") << R"({"picture_size": 1200000, "frames": 24, "channels": 0,
                                        "luts": [null, null, 33, null]})";
    std::string script = std::string(LUMORA_SOURCE_DIR) + "/tests/clips/mxfgen/mxfgen.py";
    pid_t child = fork();
    if (child == 0) {
      execl(LUMORA_PYTHON, LUMORA_PYTHON, script.c_str(), (stem + ".json").c_str(), (stem + ".mxf").c_str(),
            (stem + ".txt").c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      throw std::runtime_error("could not generate " + stem + ".mxf");
    unlink((stem + ".json").c_str());
    unlink((stem + ".txt").c_str());
    return stem + ".mxf";
  }()};
  return clip.path;
}

void BM_MxfContainerReadFile(benchmark::State& state) {
  KovaFileIO::MxfContainer container(clipOf4KFrames(), nullptr);
  std::vector<uint8_t> file(container.getFileBufferSize());
  // Frame 0 is the clip's smallest, the only one every buffer of
  // getFileBufferSize holds.
  const uint64_t k = 0;
  for (auto _ : state) {
    try {
      container.readFile(k, file.data(), file.size());
    } catch (const ErrorValue& error) {
      state.SkipWithError(error.message.c_str());
      break;
    }
    benchmark::DoNotOptimize(file.data());
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(int64_t(state.iterations() * file.size()));
}
BENCHMARK(BM_MxfContainerReadFile)->Unit(benchmark::kMillisecond);

// The floor: pread of a raw frame's worth of bytes.
void BM_MxfContainerPreadBaseline(benchmark::State& state) {
  uint64_t size = KovaFileIO::MxfContainer(clipOf4KFrames(), nullptr).getFileBufferSize();
  int fd = open(clipOf4KFrames().c_str(), O_RDONLY);
  std::vector<uint8_t> file(size);

  for (auto _ : state) {
    if (pread(fd, file.data(), size, 0) != ssize_t(size)) state.SkipWithError("pread failed");
    benchmark::DoNotOptimize(file.data());
  }
  close(fd);
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(int64_t(state.iterations() * size));
}
BENCHMARK(BM_MxfContainerPreadBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace MxfContainerBenchCases
