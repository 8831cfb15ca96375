// The 3D LUT export: a 65-point .cube from the look (sampling plus the
// Python writer), beside OpenColorIO's Baker writing a 65-point .cube of a
// comparable transform in the same run, and the first export's interpreter
// start with the package lookup.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <OpenColorIO/OpenColorIO.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/look/LookModel.h"
#include "app/look/LutPythonBridge.h"
#include "base/ErrorValue.h"
#include "support/colorcore/OcioLookPeer.h"

namespace LutExportBenchCases {

namespace OCIO = OCIO_NAMESPACE;

namespace {

constexpr int kMesh = 65;

// The package as the build places it beside the benchmark program.
std::string resourcesFolder() {
  return (std::filesystem::canonical("/proc/self/exe").parent_path() / "Resources").string();
}

std::string benchFile(const char* name) {
  return (std::filesystem::temp_directory_path() / ("lumora-bench-" + std::to_string(getpid()) + "-" + name))
      .string();
}

// The bridge's writer loaded; false, with the run skipped, when it cannot be.
bool loadWriter(benchmark::State& state, LMR::LutPythonBridge& bridge) {
  try {
    bridge.loadLutWriter();
    return true;
  } catch (const ErrorValue& error) {
    state.SkipWithError(error.message.c_str());
    return false;
  }
}

// Each iteration samples the model's look at 65 points and writes it to
// `path` in `format` through the program's LUT writer.
void exportCube65(benchmark::State& state, LMR::LookModel& model, const char* format, const std::string& path) {
  LMR::LutPythonBridge bridge(resourcesFolder());
  if (!loadWriter(state, bridge)) return;
  std::vector<double> lattice(3 * kMesh * kMesh * kMesh);
  for (auto _ : state) {
    model.exportLut3d(lattice.data(), kMesh, true, 0);
    if (bridge.writeLutFile(lattice.data(), kMesh, format, path) != 0) {
      state.SkipWithError("the writer failed");
      break;
    }
  }
}

void BM_ExportCube65(benchmark::State& state) {
  LMR::LookModel model;
  model.setSlope({1.2, 1.0, 0.9});
  model.setSaturation(1.2);
  const std::string path = benchFile("look.cube");
  exportCube65(state, model, "adobe3d", path);
  if (std::filesystem::exists(path)) state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  std::filesystem::remove(path);
}
BENCHMARK(BM_ExportCube65)->Unit(benchmark::kMillisecond);

// The sampling part alone: straight from the core, and re-targeted to
// Rec. 2020 through the 16-bit table.
void BM_ExportLut3dSampling65(benchmark::State& state) {
  LMR::LookModel model;
  model.setSlope({1.2, 1.0, 0.9});
  std::vector<double> lattice(3 * kMesh * kMesh * kMesh);
  const int colorSpaceIndex = static_cast<int>(state.range(0));
  for (auto _ : state) {
    model.exportLut3d(lattice.data(), kMesh, true, colorSpaceIndex);
    benchmark::DoNotOptimize(lattice.data());
  }
  state.SetItemsProcessed(state.iterations() * kMesh * kMesh * kMesh);
}
BENCHMARK(BM_ExportLut3dSampling65)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A CDL with saturation on a power-law display curve: the same kind of work
// per lattice point as the look (a CDL, then a tone curve).
OCIO::ConstConfigRcPtr bakerConfig() {
  OCIO::ConfigRcPtr config = OCIO::Config::CreateRaw()->createEditableCopy();
  // The raw space is data, which no processor touches: the input is a
  // plain scene space.
  OCIO::ColorSpaceRcPtr input = OCIO::ColorSpace::Create();
  input->setName("in");
  config->addColorSpace(input);
  OCIO::ColorSpaceRcPtr look = OCIO::ColorSpace::Create();
  look->setName("look");
  OCIO::GroupTransformRcPtr group = OCIO::GroupTransform::Create();
  OCIO::CDLTransformRcPtr cdl = OCIO::CDLTransform::Create();
  const double slope[3] = {1.2, 1.0, 0.9};
  cdl->setSlope(slope);
  cdl->setSat(1.2);
  group->appendTransform(cdl);
  OCIO::ExponentTransformRcPtr curve = OCIO::ExponentTransform::Create();
  const double exponent[4] = {1 / 2.4, 1 / 2.4, 1 / 2.4, 1.0};
  curve->setValue(exponent);
  group->appendTransform(curve);
  look->setTransform(group, OCIO::COLORSPACE_DIR_FROM_REFERENCE);
  config->addColorSpace(look);
  return config;
}

void BM_OcioBakerCube65(benchmark::State& state) {
  const OCIO::ConstConfigRcPtr config = bakerConfig();
  const std::string path = benchFile("baker.cube");
  for (auto _ : state) {
    OCIO::BakerRcPtr baker = OCIO::Baker::Create();
    baker->setConfig(config);
    baker->setFormat("resolve_cube");
    baker->setInputSpace("in");
    baker->setTargetSpace("look");
    baker->setCubeSize(kMesh);
    std::ofstream out(path);
    baker->bake(out);
  }
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  std::filesystem::remove(path);
}
BENCHMARK(BM_OcioBakerCube65)->Unit(benchmark::kMillisecond);

// Ours and OpenColorIO's Baker on one look (a CDL, then the default look's
// 33-point table), each sampled at 65 points and written as a Resolve .cube.
// Ours also syncs the file to disk before it replaces the old one; the
// Baker's stream does not.
constexpr double kPeerSlopeRed = 1.2;

void BM_ExportCube65PeerLook(benchmark::State& state) {
  LMR::LookModel model;
  model.setSlope({kPeerSlopeRed, 1.0, 1.0});
  model.setPower({OcioLookPeer::kPowers[0], OcioLookPeer::kPowers[1], OcioLookPeer::kPowers[2]});
  const std::string path = benchFile("peer-look.cube");
  exportCube65(state, model, "davinci3d", path);
  std::filesystem::remove(path);
}
BENCHMARK(BM_ExportCube65PeerLook)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OcioBakerCube65PeerLook(benchmark::State& state) {
  const OcioLookPeer peer;
  const std::string path = benchFile("peer-baker.cube");
  for (auto _ : state) peer.bakeCube(kPeerSlopeRed, kMesh, path);
  std::filesystem::remove(path);
}
BENCHMARK(BM_OcioBakerCube65PeerLook)->Unit(benchmark::kMillisecond)->UseRealTime();

// Wall and CPU seconds of one call; CPU time of the whole process, so that
// work on other threads counts.
struct Cost {
  double wall = 0;
  double cpu = 0;
};

double processCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

template <typename Work>
void addCost(Cost& cost, Work&& work) {
  const auto wallStart = std::chrono::steady_clock::now();
  const double cpuStart = processCpuSeconds();
  work();
  cost.cpu += processCpuSeconds() - cpuStart;
  cost.wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
}

// Flushes the file's data to disk as our writer does with its own file.
bool syncFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  close(fd);
  return synced;
}

// Ours and the Baker taking turns on the same look within each iteration,
// so that both meet the same load of a shared machine: the ratios are the
// figures to read. The Baker's stream is timed as it is, and again with its
// file synced to disk as ours is. Both sides allocate per call, and on a
// machine where a page touched for the first time is dear the heap that one
// side leaves behind changes what the other pays; with
// GLIBC_TUNABLES=glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=1073741824
// freed memory is reused and the work alone is compared.
void BM_ExportCube65VersusBaker(benchmark::State& state) {
  LMR::LookModel model;
  model.setSlope({kPeerSlopeRed, 1.0, 1.0});
  model.setPower({OcioLookPeer::kPowers[0], OcioLookPeer::kPowers[1], OcioLookPeer::kPowers[2]});
  LMR::LutPythonBridge bridge(resourcesFolder());
  if (!loadWriter(state, bridge)) return;
  const OcioLookPeer peer;
  const std::string ourPath = benchFile("versus-ours.cube");
  const std::string bakerPath = benchFile("versus-baker.cube");
  std::vector<double> lattice(3 * kMesh * kMesh * kMesh);
  Cost ours, baker, bakerSynced;
  for (auto _ : state) {
    bool written = true;
    addCost(ours, [&] {
      model.exportLut3d(lattice.data(), kMesh, true, 0);
      written = bridge.writeLutFile(lattice.data(), kMesh, "davinci3d", ourPath) == 0;
    });
    addCost(baker, [&] { peer.bakeCube(kPeerSlopeRed, kMesh, bakerPath); });
    addCost(bakerSynced, [&] {
      peer.bakeCube(kPeerSlopeRed, kMesh, bakerPath);
      written = syncFile(bakerPath) && written;
    });
    if (!written) {
      state.SkipWithError("a file was not written");
      break;
    }
  }
  const double iterations = static_cast<double>(state.iterations());
  if (iterations > 0) {
    state.counters["ours_ms"] = 1e3 * ours.wall / iterations;
    state.counters["baker_ms"] = 1e3 * baker.wall / iterations;
    state.counters["synced_ms"] = 1e3 * bakerSynced.wall / iterations;
    state.counters["wall_ratio"] = ours.wall / baker.wall;
    state.counters["wall_ratio_synced"] = ours.wall / bakerSynced.wall;
    state.counters["cpu_ratio"] = ours.cpu / baker.cpu;
    state.counters["cpu_ratio_synced"] = ours.cpu / bakerSynced.cpu;
  }
  std::filesystem::remove(ourPath);
  std::filesystem::remove(bakerPath);
}
BENCHMARK(BM_ExportCube65VersusBaker)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// Start, search path, package import; ended again so that every iteration
// is a first export.
void BM_FirstExportInterpreterStart(benchmark::State& state) {
  for (auto _ : state) {
    LMR::LutPythonBridge bridge(resourcesFolder());
    if (!loadWriter(state, bridge)) break;
    state.PauseTiming();
    LMR::LutPythonBridge::finalizeInterpreter();
    state.ResumeTiming();
  }
  LMR::LutPythonBridge::finalizeInterpreter();
}
BENCHMARK(BM_FirstExportInterpreterStart)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

}  // namespace LutExportBenchCases
