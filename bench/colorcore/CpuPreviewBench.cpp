#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "base/ThreadPool.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "colorcore/parallel/cicParallelRows.h"
#include "colorcore/processing/cicCameraRefValueCalculator.h"
#include "support/colorcore/OcioLookPeer.h"

namespace CpuPreviewBenchCases {

using namespace CameraImageCore;

// The look on the CPU over a 1080p picture: ours (CDL curves, CDL matrix,
// 33-point look LUT, normalisation) on 1 and 8 threads, beside OpenColorIO's
// CPU processor with the same CDL and LUT on one thread, in place on floats
// (its processor does not thread).
namespace {

constexpr long kWidth = 1920;
constexpr long kHeight = 1080;
constexpr int kPixels = static_cast<int>(kWidth * kHeight);
constexpr double kSlopeRed = 1.2;

ThreadPool& benchPool() {
  static ThreadPool pool("PreviewBench", 7);
  return pool;
}

std::vector<int32_t> picture() {
  std::mt19937 random(11);
  std::uniform_int_distribution<int32_t> code(0, 65535);
  std::vector<int32_t> pixels(3 * static_cast<size_t>(kPixels));
  for (int32_t& v : pixels) v = code(random);
  return pixels;
}

void reportPixels(benchmark::State& state) {
  state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kPixels / 1e6,
                                                  benchmark::Counter::kIsRate);
}

void BM_CpuPreview1080p(benchmark::State& state) {
  NoCamImageCore core(1, 3);
  core.setParameter(ParameterId::kCdlSlopeRed, kSlopeRed);
  core.setParameter(ParameterId::kCdlPowerRed, OcioLookPeer::kPowers[0]);
  core.setParameter(ParameterId::kCdlPowerGreen, OcioLookPeer::kPowers[1]);
  core.setParameter(ParameterId::kCdlPowerBlue, OcioLookPeer::kPowers[2]);
  CameraRefValueCalculator calculator(65535, 65536, 0, 33, 13);
  calculator.init(&core, NodeId::kCdlPreLuts, NodeId::kNormalisation, nullptr, 0);
  const int threads = static_cast<int>(state.range(0));
  const ParallelRows rows = threads > 1 ? ParallelRows(&benchPool(), threads - 1) : ParallelRows();
  const std::vector<int32_t> in = picture();
  std::vector<int32_t> out(in.size());
  for (auto _ : state) {
    calculator.processArray(in.data(), out.data(), kPixels, false, rows);
    benchmark::DoNotOptimize(out.data());
  }
  reportPixels(state);
}
BENCHMARK(BM_CpuPreview1080p)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CpuPreview1080pOcioProcessor(benchmark::State& state) {
  OcioLookPeer peer;
  peer.prepareImageLook(kSlopeRed);
  const std::vector<int32_t> codes = picture();
  std::vector<float> pixels(codes.size());
  for (size_t i = 0; i < codes.size(); ++i) pixels[i] = static_cast<float>(codes[i]) / 65535.0f;
  for (auto _ : state) {
    // In place: the LUT keeps the values in range, so every pass costs the same.
    peer.applyToImage(pixels.data(), kWidth, kHeight);
    benchmark::DoNotOptimize(pixels.data());
  }
  reportPixels(state);
}
BENCHMARK(BM_CpuPreview1080pOcioProcessor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace CpuPreviewBenchCases
