// The look model's own costs: building one (each look preview builds a
// model), loading a look file with and without a user 3D LUT, and one slope
// edit through the derived-data update (the GPU uploads that follow belong to
// the main window).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/look/LookModel.h"
#include "base/ThreadPool.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "support/colorcore/OcioLookPeer.h"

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

double nextSlope(double slope) { return slope < 1.9 ? slope + 0.01 : 1.0; }

// One step of a slope drag as the program takes it: the change check, the
// core, the derived data the viewer needs and every announcement; /1 on the
// caller alone, /4 with a pool of three workers beside it (the program hands
// its pool to the model). The CDL powers are those of the peer.
void BM_SlopeEdit(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  std::unique_ptr<ThreadPool> pool = threads > 1 ? std::make_unique<ThreadPool>("LookBench", threads - 1) : nullptr;
  LMR::LookModel model(pool.get());
  model.setPower({OcioLookPeer::kPowers[0], OcioLookPeer::kPowers[1], OcioLookPeer::kPowers[2]});
  double slope = 1.0;
  for (auto _ : state) {
    slope = nextSlope(slope);
    model.setSlope({slope, 1.0, 1.0});
    benchmark::DoNotOptimize(model.getCdlLuts().data);
  }
}
BENCHMARK(BM_SlopeEdit)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer in the same run: OpenColorIO's CDL + 33^3 LUT bake on one core.
void BM_SlopeEditOcioBake(benchmark::State& state) {
  OcioLookPeer peer;
  double slope = 1.0;
  for (auto _ : state) {
    slope = nextSlope(slope);
    benchmark::DoNotOptimize(peer.bake(slope).data());
  }
}
BENCHMARK(BM_SlopeEditOcioBake)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace LookModelBenchCases
