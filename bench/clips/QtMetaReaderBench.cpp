// The QuickTime metadata reader's hot paths: opening a clip and reading its
// static keys as the clip-metadata call does, beside a bare read of the moov.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "BenchMovies.h"
#include "clips/qtmeta/QuicktimeUtil.h"
#include "metadata/MetaDataInterface.h"

namespace QtMetaReaderBenchCases {

namespace {

// Clips whose moov is about 100 KB and 10 MiB (the frame tables grow it).
const std::string& clipWithFrames(int64_t frames) {
  static std::map<int64_t, std::string> made;
  auto found = made.find(frames);
  if (found == made.end())
    found = made.emplace(frames, generatedMovie("keys-" + std::to_string(frames) + ".mov",
                                                {"--frames", std::to_string(frames), "--fake-frame-size", "8",
                                                 "--no-admd", "--key", "com.kova.camera.ProjectFps=22:25000"}))
                .first;
  return found->second;
}

// Offset and size of the file's top-level moov.
std::pair<uint64_t, uint64_t> moovSpan(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  uint64_t at = 0;
  unsigned char header[16];
  std::pair<uint64_t, uint64_t> span{0, 0};
  while (pread(fd, header, 16, static_cast<off_t>(at)) == 16) {
    uint64_t size = 0;
    for (int i = 0; i < 4; ++i) size = size << 8 | header[i];
    if (size == 1) {
      size = 0;
      for (int i = 8; i < 16; ++i) size = size << 8 | header[i];
    }
    if (std::string(reinterpret_cast<char*>(header) + 4, 4) == "moov") {
      span = {at, size};
      break;
    }
    if (size < 8) break;
    at += size;
  }
  close(fd);
  return span;
}

void BM_OpenAndReadKeys(benchmark::State& state) {
  const std::string& path = clipWithFrames(state.range(0));
  MetaDataInterface owner;
  for (auto _ : state) {
    QuicktimeUtil reader(path, &owner);
    reader.setMetadataVersion(3);
    reader.setUseDynamicMetadata(true);
    reader.setExtendedMetadata(false);
    reader.readStaticKeys(false);
    std::map<std::string, std::string> keys = reader.getKeyMap();
    benchmark::DoNotOptimize(keys.size());
  }
  state.SetLabel("moov of " + std::to_string(moovSpan(path).second) + " bytes");
}

// open(), then read() of the moov alone at its offset.
void BM_ReadOfTheMoov(benchmark::State& state) {
  const std::string& path = clipWithFrames(state.range(0));
  const auto [at, size] = moovSpan(path);
  std::vector<char> buffer(size);
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_RDONLY);
    benchmark::DoNotOptimize(pread(fd, buffer.data(), size, static_cast<off_t>(at)));
    close(fd);
  }
}

}  // namespace

BENCHMARK(BM_OpenAndReadKeys)->Arg(8000)->Arg(870000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadOfTheMoov)->Arg(8000)->Arg(870000)->Unit(benchmark::kMicrosecond);

}  // namespace QtMetaReaderBenchCases
