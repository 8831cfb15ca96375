// The per-frame dynamic metadata scan of MXF clips by byte pattern over a
// large clip-like file, against read() of the same file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "clips/mxfmeta/BytePattern.h"
#include "clips/mxfmeta/MxfUtil.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/MetaDataInterface.h"

namespace MxfUtilScanBenchCases {

namespace {

constexpr size_t kPictureSize = 1200000;  // a 4K ProRes 422 HQ frame

// The file of this run, removed at exit: frames of a system item with the
// dynamic metadata markers and block, then picture bytes of a fixed
// pseudo-random pattern. LUMORA_BENCH_SCAN_MB sets its size (2048).
struct ScanFile {
  std::string path;
  uint64_t size = 0;
  uint64_t frames = 0;
  ~ScanFile() { unlink(path.c_str()); }
};

std::string frameBytes() {
  std::string system(MxfPatterns::frameSetKey);
  system += std::string(40, '\x11');
  system += MxfPatterns::frameItemPrefix;
  for (int i = 0; i < 256; ++i) system += char(i * 7);
  std::string picture(kPictureSize, '\0');
  uint32_t state = 2463534242u;
  for (char& byte : picture) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = char(state >> 24);
  }
  return system + picture;
}

const ScanFile& scanFile() {
  static const ScanFile file = [] {
    const char* megabytes = std::getenv("LUMORA_BENCH_SCAN_MB");
    const uint64_t target = uint64_t(megabytes ? std::atoll(megabytes) : 2048) << 20;
    const std::string folder = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    ScanFile made;
    made.path = folder + "/lumora-bench-mxfscan-" + std::to_string(getpid()) + ".mxf";
    const std::string frame = frameBytes();
    const int fd = ::open(made.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    while (fd >= 0 && made.size + frame.size() <= target) {
      if (::write(fd, frame.data(), frame.size()) != ssize_t(frame.size())) break;
      made.size += frame.size();
      ++made.frames;
    }
    if (fd >= 0) ::close(fd);
    return made;
  }();
  return file;
}

void BM_MxfUtilReadDynamicMetadata(benchmark::State& state) {
  const ScanFile& file = scanFile();
  MetaDataInterface owner;
  for (auto _ : state) {
    MxfUtil util(file.path, &owner);
    util.setUseDynamicMetadata(true);
    std::vector<std::vector<MetaDataGroup>> groups;
    std::vector<KovaRawMeta::KovaFileHeaderV3> headers;
    util.readDynamicMetadata(groups, headers, 0, false);
    if (headers.size() != file.frames) state.SkipWithError("frames lost");
    benchmark::DoNotOptimize(headers.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations() * file.size));
  state.counters["frames"] = double(file.frames);
}
BENCHMARK(BM_MxfUtilReadDynamicMetadata)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: read() of the whole file in 1 MiB pieces.
void BM_MxfUtilScanReadBaseline(benchmark::State& state) {
  const ScanFile& file = scanFile();
  std::vector<char> buffer(size_t(1) << 20);
  for (auto _ : state) {
    const int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
    uint64_t total = 0;
    for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;) total += uint64_t(got);
    ::close(fd);
    if (total != file.size) state.SkipWithError("short read");
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations() * file.size));
}
BENCHMARK(BM_MxfUtilScanReadBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

}  // namespace MxfUtilScanBenchCases
