#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/ErrorValue.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "extractor/CanonicalLutBaker.h"
#include "extractor/LookExports.h"
#include "extractor/LutFormatTables.h"
#include "extractor/MetaDataExtractor.h"

namespace LutExportBenchCases {

// The 3D LUT export of a look at N = 33 and 65 in two formats: the whole
// export, then its steps (sampling the core, the temporary lattice file,
// the bake), and OpenColorIO's baker alone on a lattice file already
// written, in the same run.
namespace {

const char* const kFormats[] = {"Iridas", "Autodesk Lustre"};

struct Setup {
  Setup() : folder(std::filesystem::temp_directory_path() / ("lumora-bench-lut-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(folder);
    core.setParameter(3011, 1.2);
    core.setParameter(3040, 1.3);
  }
  ~Setup() { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
  CameraImageCore::NoCamImageCore core{1, 3};
};

Setup& setup() {
  static Setup s;
  return s;
}

LutExportSettings settingsFor(int format, int n) {
  MetaDataExtractor::initLutFormats();
  LutExportSettings s = lutFormatTable().at(kFormats[format]);
  s.lutSize = n;
  return s;
}

std::vector<double> sampled(int n) {
  std::vector<double> lattice(static_cast<size_t>(n) * n * n * 3);
  setup().core.get3DLut(10, n, lattice.data(), 0);
  return lattice;
}

void BM_ExportLut3d(benchmark::State& state) {
  MetaDataExtractor extractor;
  extractor.setLutSettings(settingsFor(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
  const std::string prefix = (setup().folder / "A001").string();
  bool failed = false;
  extractor.message.connect([&](unsigned level, const std::string&) { failed = failed || level == 4; });
  for (auto _ : state)
    LookExports(extractor, extractor.getSettings(), extractor.outputFiles()).exportLut3d(prefix, "Look", &setup().core);
  if (failed) state.SkipWithError("export failed");
  state.SetLabel(kFormats[state.range(0)]);
}

void BM_SampleLattice(benchmark::State& state) {
  const int n = static_cast<int>(state.range(1));
  std::vector<double> lattice(static_cast<size_t>(n) * n * n * 3);
  for (auto _ : state) benchmark::DoNotOptimize(setup().core.get3DLut(10, n, lattice.data(), 0));
  state.SetLabel(kFormats[state.range(0)]);
}

void BM_TemporaryLatticeFile(benchmark::State& state) {
  const int n = static_cast<int>(state.range(1));
  const std::vector<double> lattice = sampled(n);
  CanonicalLutBaker baker;
  baker.lattice = lattice.data();
  baker.size = n;
  const std::string path = (setup().folder / "lattice.spi3d").string();
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    baker.writeSpiLut3d(fd);
    ::close(fd);
  }
  state.SetLabel(kFormats[state.range(0)]);
}

// The bake step of the export is OpenColorIO's baker on the lattice file;
// its caches are cleared each time, as the export does.
void BM_OcioBakerAlone(benchmark::State& state) {
  const int n = static_cast<int>(state.range(1));
  const std::vector<double> lattice = sampled(n);
  CanonicalLutBaker baker;
  baker.lattice = lattice.data();
  baker.size = n;
  baker.format = settingsFor(static_cast<int>(state.range(0)), n).formatName;
  baker.outputPath = (setup().folder / "alone.lut").string();
  const std::string path = (setup().folder / "alone.spi3d").string();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  baker.writeSpiLut3d(fd);
  ::close(fd);
  for (auto _ : state) {
    baker.createGroupTransform(path);
    baker.createConfig();
    baker.runBaker();
    OCIO_NAMESPACE::ClearAllCaches();
  }
  state.SetLabel(kFormats[state.range(0)]);
}

void sizes(benchmark::internal::Benchmark* b) {
  for (int format : {0, 1})
    for (int n : {33, 65}) b->Args({format, n});
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ExportLut3d)->Apply(sizes);
BENCHMARK(BM_SampleLattice)->Apply(sizes);
BENCHMARK(BM_TemporaryLatticeFile)->Apply(sizes);
BENCHMARK(BM_OcioBakerAlone)->Apply(sizes);

}  // namespace

}  // namespace LutExportBenchCases
