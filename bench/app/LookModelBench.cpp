// The look model's own costs: building one (each look preview builds a
// model), loading a look file with and without a user 3D LUT, and one slope
// edit through the derived-data update (the GPU uploads that follow belong to
// the main window).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/LookModel.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicNoCamImageCore.h"

namespace LookModelBenchCases {

namespace {

std::string benchFile(const char* name) {
  return (std::filesystem::temp_directory_path() / ("lumora-bench-" + std::to_string(getpid()) + "-" + name))
      .string();
}

void BM_LookModelConstruction(benchmark::State& state) {
  for (auto _ : state) {
    LMR::LookModel model;
    benchmark::DoNotOptimize(model.getCdlLuts().data);
  }
}
BENCHMARK(BM_LookModelConstruction)->Unit(benchmark::kMillisecond);

// A look file with a user 3D LUT carries 33^3 RGB entries beside the
// parameters; the core of the writing model gets its own look as that LUT.
void BM_LoadLookFile(benchmark::State& state) {
  const bool withLut = state.range(0) != 0;
  const std::string path = benchFile(withLut ? "lut.kvl" : "cdl.kvl");
  std::vector<uint16_t> table(3 * 33 * 33 * 33);
  {
    LMR::LookModel source;
    source.setSlope({1.2, 1.0, 0.9});
    source.setKnee(0.4);
    CameraImageCore::NoCamImageCore* core = source.getCameraImageCore();
    if (withLut && (core->get3DLut16(CameraImageCore::NodeId::kLookLut, 33, table.data(), 0, 65535) != 0 ||
                    core->setUser3DLut(CameraImageCore::NodeId::kLookLut, 33, table.data(), 0, 65535) != 0)) {
      state.SkipWithError("no user LUT");
      return;
    }
    source.saveLookFile(path);
  }
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
  LMR::LookModel model;
  for (auto _ : state) model.loadLookFile(path);
  state.SetLabel(withLut ? "with user LUT" : "parameters only");
  std::filesystem::remove(path);
}
BENCHMARK(BM_LoadLookFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SlopeEdit(benchmark::State& state) {
  LMR::LookModel model;
  double slope = 1.0;
  for (auto _ : state) {
    slope = slope < 1.9 ? slope + 0.01 : 1.0;
    model.setSlope({slope, 1.0, 1.0});
  }
}
BENCHMARK(BM_SlopeEdit)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace LookModelBenchCases
