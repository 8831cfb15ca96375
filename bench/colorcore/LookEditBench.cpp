#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "base/ThreadPool.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicLookOutputs.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "support/colorcore/OcioLookPeer.h"

namespace LookEditBenchCases {

using namespace CameraImageCore;

// One look edit and everything a viewer takes after it, on one core (/1) and
// on the thread pool (/2, /4: the caller and one or three helpers), beside OpenColorIO
// building a CDL + LUT processor with its caches off and applying it on a
// 33-point grid. Run pinned, e.g.
// taskset -c 4-7 bench_colorcore --benchmark_filter=Look --benchmark_repetitions=5
namespace {

constexpr int kSamples = LookOutputs::kPreLutSize;

ThreadPool& benchPool() {
  static ThreadPool pool("LookBench", 3);
  return pool;
}

// A core on the pool for /2 and /4, serial otherwise.
void usePool(NoCamImageCore& core, const benchmark::State& state) {
  if (state.range(0) > 1) {
    core.setThreadPool(&benchPool(), static_cast<int>(state.range(0)) - 1);
  }
}

double nextStep(double value, double low, double high) { return value > high ? low : value + 0.01; }

// allOutputs: every output is taken again as if no counter were kept.
void lookEditStep(benchmark::State& state, int id, double low, double high, bool allOutputs) {
  NoCamImageCore core(1, 3);
  usePool(core, state);
  // The peer's powers, so that both sides compute the same CDL.
  const int powers[3] = {ParameterId::kCdlPowerRed, ParameterId::kCdlPowerGreen, ParameterId::kCdlPowerBlue};
  for (int c = 0; c < 3; ++c) core.setParameter(powers[c], OcioLookPeer::kPowers[c]);
  LookOutputs outputs;
  unsigned taken = 0;
  outputs.refresh(core, taken);
  double value = low;
  for (auto _ : state) {
    value = nextStep(value, low, high);
    core.setParameter(id, value);
    if (allOutputs) outputs.forget();
    outputs.refresh(core, taken);
    benchmark::DoNotOptimize(outputs.lookLut().data());
  }
}

void BM_LookCdlSlopeStepAllOutputs(benchmark::State& state) {
  lookEditStep(state, ParameterId::kCdlSlopeRed, 0.6, 1.9, true);
}
BENCHMARK(BM_LookCdlSlopeStepAllOutputs)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LookCdlSlopeStep(benchmark::State& state) { lookEditStep(state, ParameterId::kCdlSlopeRed, 0.6, 1.9, false); }
BENCHMARK(BM_LookCdlSlopeStep)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LookVideoSaturationStep(benchmark::State& state) {
  lookEditStep(state, ParameterId::kVideoSaturation, 0.2, 1.9, false);
}
BENCHMARK(BM_LookVideoSaturationStep)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The CDL pre-LUTs alone, all three powers away from one.
void BM_LookCdlPreLutsWithPowers(benchmark::State& state) {
  NoCamImageCore core(1, 3);
  usePool(core, state);
  core.setParameter(ParameterId::kCdlPowerRed, OcioLookPeer::kPowers[0]);
  core.setParameter(ParameterId::kCdlPowerGreen, OcioLookPeer::kPowers[1]);
  core.setParameter(ParameterId::kCdlPowerBlue, OcioLookPeer::kPowers[2]);
  std::vector<uint16_t> luts(3 * kSamples);
  double slope = 0.6;
  for (auto _ : state) {
    slope = nextStep(slope, 0.6, 1.9);
    core.setParameter(ParameterId::kCdlSlopeRed, slope);
    core.getRgbLut16(NodeId::kCdlPreLuts, kSamples, luts.data(), true, 65535);
    benchmark::DoNotOptimize(luts.data());
  }
}
BENCHMARK(BM_LookCdlPreLutsWithPowers)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer of one look edit: a new CDL + LUT processor baked on the grid.
void BM_LookOcioBakeCdlAndLut(benchmark::State& state) {
  OcioLookPeer peer;
  double slope = 0.6;
  for (auto _ : state) {
    slope = nextStep(slope, 0.6, 1.9);
    benchmark::DoNotOptimize(peer.bake(slope).data());
  }
}
BENCHMARK(BM_LookOcioBakeCdlAndLut)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer of BM_LookCdlSlopeStepAllOutputs doing the same work: the same
// CDL on the pre-LUT samples and the look's LUT on the same lattice, each a
// new processor (the saturation matrix and normalisation, a few numbers on
// our side, have no counterpart).
void BM_LookOcioViewerOutputs(benchmark::State& state) {
  OcioLookPeer peer;
  double slope = 0.6;
  for (auto _ : state) {
    slope = nextStep(slope, 0.6, 1.9);
    benchmark::DoNotOptimize(peer.viewerOutputs(slope).data());
  }
}
BENCHMARK(BM_LookOcioViewerOutputs)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer of the pre-LUTs: OpenColorIO's CDL built and applied on the same
// 65,536 samples.
void BM_LookOcioCdlOnPreLutSamples(benchmark::State& state) {
  OcioLookPeer peer;
  double slope = 0.6;
  for (auto _ : state) {
    slope = nextStep(slope, 0.6, 1.9);
    benchmark::DoNotOptimize(peer.cdlOnPreLutSamples(slope).data());
  }
}
BENCHMARK(BM_LookOcioCdlOnPreLutSamples)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace LookEditBenchCases
