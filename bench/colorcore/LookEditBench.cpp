#include <benchmark/benchmark.h>

#include <OpenColorIO/OpenColorIO.h>

#include <cstdint>
#include <vector>

#include "base/ThreadPool.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicLookOutputs.h"
#include "colorcore/cores/cicNoCamImageCore.h"

namespace LookEditBenchCases {

namespace OCIO = OCIO_NAMESPACE;
using namespace CameraImageCore;

// One look edit and everything a viewer takes after it, on one core (/1) and
// on the thread pool (/4: the caller and three helpers), beside OpenColorIO
// building a CDL + LUT processor with its caches off and applying it on a
// 33-point grid. Run pinned, e.g.
// taskset -c 4-7 bench_colorcore --benchmark_filter=Look --benchmark_repetitions=5
namespace {

constexpr int kGrid = LookOutputs::kLatticeSize;
constexpr int kSamples = LookOutputs::kPreLutSize;

ThreadPool& benchPool() {
  static ThreadPool pool("LookBench", 3);
  return pool;
}

// A core on the pool for /threads:4, serial otherwise.
void usePool(NoCamImageCore& core, const benchmark::State& state) {
  if (state.range(0) > 1) {
    core.setThreadPool(&benchPool(), static_cast<int>(state.range(0)) - 1);
  }
}

double nextStep(double value, double low, double high) {
  return value > high ? low : value + 0.01;
}

// allOutputs: every output is taken again as if no counter were kept.
void lookEditStep(benchmark::State& state, int id, double low, double high, bool allOutputs) {
  NoCamImageCore core(1, 3);
  usePool(core, state);
  for (int power : {ParameterId::kCdlPowerRed, ParameterId::kCdlPowerGreen,
                    ParameterId::kCdlPowerBlue}) {
    core.setParameter(power, 1.1 + 0.2 * (power - ParameterId::kCdlPowerRed));
  }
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
BENCHMARK(BM_LookCdlSlopeStepAllOutputs)
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_LookCdlSlopeStep(benchmark::State& state) {
  lookEditStep(state, ParameterId::kCdlSlopeRed, 0.6, 1.9, false);
}
BENCHMARK(BM_LookCdlSlopeStep)
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_LookVideoSaturationStep(benchmark::State& state) {
  lookEditStep(state, ParameterId::kVideoSaturation, 0.2, 1.9, false);
}
BENCHMARK(BM_LookVideoSaturationStep)
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The CDL pre-LUTs alone, all three powers away from one.
void BM_LookCdlPreLutsWithPowers(benchmark::State& state) {
  NoCamImageCore core(1, 3);
  usePool(core, state);
  core.setParameter(ParameterId::kCdlPowerRed, 1.2);
  core.setParameter(ParameterId::kCdlPowerGreen, 0.9);
  core.setParameter(ParameterId::kCdlPowerBlue, 1.4);
  std::vector<uint16_t> luts(3 * kSamples);
  double slope = 0.6;
  for (auto _ : state) {
    slope = nextStep(slope, 0.6, 1.9);
    core.setParameter(ParameterId::kCdlSlopeRed, slope);
    core.getRgbLut16(NodeId::kCdlPreLuts, kSamples, luts.data(), true, 65535);
    benchmark::DoNotOptimize(luts.data());
  }
}
BENCHMARK(BM_LookCdlPreLutsWithPowers)
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

OCIO::CDLTransformRcPtr cdlTransform(double slopeRed) {
  OCIO::CDLTransformRcPtr cdl = OCIO::CDLTransform::Create();
  const double slope[3] = {slopeRed, 1.0, 1.0};
  const double offset[3] = {0.0, 0.0, 0.0};
  const double power[3] = {1.2, 0.9, 1.4};
  cdl->setSlope(slope);
  cdl->setOffset(offset);
  cdl->setPower(power);
  return cdl;
}

OCIO::ConstConfigRcPtr uncachedConfig() {
  OCIO::ConfigRcPtr config = OCIO::Config::CreateRaw()->createEditableCopy();
  config->setProcessorCacheFlags(OCIO::PROCESSOR_CACHE_OFF);
  return config;
}

// The look LUT of the default look as an OpenColorIO 3D LUT.
OCIO::Lut3DTransformRcPtr lookLutTransform() {
  NoCamImageCore core(1, 3);
  std::vector<uint16_t> lut(3 * kGrid * kGrid * kGrid);
  core.get3DLut16(NodeId::kLookLut, kGrid, lut.data(), 0, 65535);
  OCIO::Lut3DTransformRcPtr transform = OCIO::Lut3DTransform::Create(kGrid);
  for (int i = 0; i < kGrid; ++i) {
    for (int j = 0; j < kGrid; ++j) {
      for (int k = 0; k < kGrid; ++k) {
        const size_t at = 3 * ((static_cast<size_t>(i) * kGrid + j) * kGrid + k);
        transform->setValue(i, j, k, lut[at] / 65535.0f, lut[at + 1] / 65535.0f,
                            lut[at + 2] / 65535.0f);
      }
    }
  }
  return transform;
}

std::vector<float> gridImage() {
  std::vector<float> image;
  image.reserve(3 * kGrid * kGrid * kGrid);
  for (int i = 0; i < kGrid; ++i) {
    for (int j = 0; j < kGrid; ++j) {
      for (int k = 0; k < kGrid; ++k) {
        for (int v : {i, j, k}) image.push_back(static_cast<float>(v) / (kGrid - 1));
      }
    }
  }
  return image;
}

void applyProcessor(const OCIO::ConstConfigRcPtr& config, const OCIO::ConstTransformRcPtr& t,
                    std::vector<float>& pixels) {
  OCIO::ConstCPUProcessorRcPtr cpu = config->getProcessor(t)->getDefaultCPUProcessor();
  OCIO::PackedImageDesc desc(pixels.data(), static_cast<long>(pixels.size() / 3), 1, 3);
  cpu->apply(desc);
}

// The peer of one look edit: a new CDL + LUT processor baked on the grid.
void BM_LookOcioBakeCdlAndLut(benchmark::State& state) {
  OCIO::ConstConfigRcPtr config = uncachedConfig();
  OCIO::Lut3DTransformRcPtr lut = lookLutTransform();
  const std::vector<float> grid = gridImage();
  std::vector<float> pixels;
  double slope = 0.6;
  for (auto _ : state) {
    slope = nextStep(slope, 0.6, 1.9);
    OCIO::GroupTransformRcPtr group = OCIO::GroupTransform::Create();
    group->appendTransform(cdlTransform(slope));
    group->appendTransform(lut);
    pixels = grid;
    applyProcessor(config, group, pixels);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_LookOcioBakeCdlAndLut)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer of the pre-LUTs: OpenColorIO's CDL built and applied on the same
// 65,536 samples.
void BM_LookOcioCdlOnPreLutSamples(benchmark::State& state) {
  OCIO::ConstConfigRcPtr config = uncachedConfig();
  std::vector<float> ramp(3 * kSamples);
  for (int i = 0; i < kSamples; ++i) {
    for (int c = 0; c < 3; ++c) ramp[3 * i + c] = static_cast<float>(i) / (kSamples - 1);
  }
  std::vector<float> pixels;
  double slope = 0.6;
  for (auto _ : state) {
    slope = nextStep(slope, 0.6, 1.9);
    pixels = ramp;
    applyProcessor(config, cdlTransform(slope), pixels);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_LookOcioCdlOnPreLutSamples)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace LookEditBenchCases
