// How long the moov of a long clip takes to build and write.
#include "base/BasicLogger.h"
#include "clips/quicktime/NuqAtomRecord.h"
#include "clips/quicktime/NuqQtMoovAtom.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace QtMoovWriterBenchCases {

namespace {

// Registers 100,000 video frames with a moov writer once, then times only writeMoov, which is
// called over and over on one temporary file.
void BM_WriteMoov100kFrames(benchmark::State& state) {
  BasicLogger::instance()->setAllEnabled(false);
  Nuq::t_atom_mallocs counter;
  Nuq::NuqQtMoovAtom::Settings settings;
  settings.counter = &counter;
  settings.timecodeStart = {900000, -1, -1};
  Nuq::NuqQtMoovAtom writer(settings);
  for (uint32_t f = 0; f < 100000; ++f) {
    if (writer.addVideoFrame(1 << 20) != 0) return state.SkipWithError("frame size refused");
    // Lays 1 MiB frames end to end from byte 4096, so frame 1 starts at 1,052,672. The cast has to
    // come before the shift: in 32 bits, f << 20 would wrap from frame 4096 on.
    writer.addVideoChunkOffset(4096 + (static_cast<uint64_t>(f) << 20));
  }
  char path[] = "/tmp/lumora-moov-bench-XXXXXX";
  const int fd = mkstemp(path);
  for (auto _ : state) benchmark::DoNotOptimize(writer.writeMoov(fd, 0, false));
  state.counters["moov bytes"] = writer.moovSize();
  close(fd);
  unlink(path);
}

}  // namespace

BENCHMARK(BM_WriteMoov100kFrames)->Unit(benchmark::kMillisecond);

}  // namespace QtMoovWriterBenchCases
