/*
 * Times tone and transfer curves in two ways: point by point through LutFunc's virtual eval, and
 * as whole 65,536-entry tables through sample16. The point benchmarks share one loop and differ in
 * curve and input range. The CDL tables have an OpenColorIO counterpart given the same slope,
 * offset and power. Curves and buffers are built ahead of the timed loops, and DoNotOptimize keeps
 * results alive that nothing else reads.
 */
#include <benchmark/benchmark.h>

#include <OpenColorIO/OpenColorIO.h>

#include <cstdint>
#include <vector>

#include "colorcore/curves/cicKova2ToneMapCurve.h"
#include "colorcore/curves/cicLutFuncCdl.h"
#include "colorcore/curves/cicLutFuncTriple.h"
#include "colorcore/curves/cicNacre.h"
#include "colorcore/curves/cicPQ2L.h"

namespace CurveBenchCases {

namespace OCIO = OCIO_NAMESPACE;
using namespace CameraImageCore;

namespace {

constexpr int kTableSize = 65536;

// One evaluation per call over a spread of inputs, so branches vary as in a
// real table.
void evaluateSpread(benchmark::State& state, const LutFunc& f, double low, double high) {
  const int n = 4096;
  // The range is half open: from 0 to 1 the step is 1/4096 and the last input 4095/4096, so high
  // itself is not evaluated.
  const double step = (high - low) / n;
  for (auto _ : state) {
    // Summing makes one value depend on all 4,096 calls, so a single DoNotOptimize keeps them from
    // being dropped.
    double sum = 0;
    double x = low;
    for (int i = 0; i < n; ++i, x += step) sum += f.eval(x);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_NacreEval(benchmark::State& state) {
  Nacre nacre(nacreParametersA(), 1600);  // roll-off active
  evaluateSpread(state, nacre, 0.0, 1.2);
}
BENCHMARK(BM_NacreEval);

void BM_PQEval(benchmark::State& state) { evaluateSpread(state, PQ2L(), 0.0, 1.0); }
BENCHMARK(BM_PQEval);

void BM_PQInverse(benchmark::State& state) {
  // evaluateSpread calls eval, so this adapter routes eval to the inverse and the same loop can
  // time it.
  class Inverse : public LutFunc {
   public:
    double eval(double y) const override { return pq.inverse(y); }
    PQ2L pq;
  } inverse;
  evaluateSpread(state, inverse, 0.0, 1.0);
}
BENCHMARK(BM_PQInverse);

void BM_Kova2ToneMapEval(benchmark::State& state) {
  Kova2ToneMapCurve toneMap(0.4, 0.7);
  // The range runs 0.1 past both ends of 0 to 1, so inputs below zero and above one are timed too.
  evaluateSpread(state, toneMap, -0.1, 1.1);
}
BENCHMARK(BM_Kova2ToneMapEval);

void BM_NacreSample16(benchmark::State& state) {
  Nacre nacre(nacreParametersA(), 800);
  std::vector<uint16_t> table(kTableSize);
  for (auto _ : state) {
    nacre.sample16(kTableSize, table.data(), 65535);
    benchmark::DoNotOptimize(table.data());
  }
  state.SetItemsProcessed(state.iterations() * kTableSize);
}
BENCHMARK(BM_NacreSample16)->Unit(benchmark::kMicrosecond);

// The three CDL pre-LUTs of one look: one slider step while grading.
void BM_CdlPreLuts(benchmark::State& state) {
  LutFuncCdl red(1.1, -0.02, 0.9), green(1.0, 0.01, 1.05), blue(0.95, 0.0, 1.2);
  LutFuncTriple cdl(&red, &green, &blue);
  std::vector<uint16_t> tables(3 * kTableSize);
  for (auto _ : state) {
    cdl.sample16(kTableSize, tables.data(), true, 65535);
    benchmark::DoNotOptimize(tables.data());
  }
  state.SetItemsProcessed(state.iterations() * 3 * kTableSize);
}
BENCHMARK(BM_CdlPreLuts)->Unit(benchmark::kMicrosecond);

// Peer figure: OpenColorIO's CPU processor applying the same CDL (float32) to
// the 65,536 sample positions.
void BM_OcioCdlSameSamples(benchmark::State& state) {
  auto cdl = OCIO::CDLTransform::Create();
  // Grouped by parameter here but by channel in BM_CdlPreLuts: red is 1.1, -0.02, 0.9 in both.
  // Change the two together, or the figures stop being comparable.
  const double slope[3] = {1.1, 1.0, 0.95}, offset[3] = {-0.02, 0.01, 0.0},
               power[3] = {0.9, 1.05, 1.2};
  cdl->setSlope(slope);
  cdl->setOffset(offset);
  cdl->setPower(power);
  cdl->setStyle(OCIO::CDL_ASC);
  auto cpu = OCIO::Config::CreateRaw()->getProcessor(cdl)->getDefaultCPUProcessor();
  std::vector<float> pixels(3 * kTableSize);
  for (auto _ : state) {
    // apply works in place, so without a refill the second pass would grade the output of the
    // first. The refill runs with the clock stopped.
    state.PauseTiming();
    for (int i = 0; i < kTableSize; ++i) {
      float x = static_cast<float>(i) / (kTableSize - 1);
      pixels[3 * i] = pixels[3 * i + 1] = pixels[3 * i + 2] = x;
    }
    state.ResumeTiming();
    OCIO::PackedImageDesc image(pixels.data(), kTableSize, 1, 3);
    cpu->apply(image);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * 3 * kTableSize);
}
BENCHMARK(BM_OcioCdlSameSamples)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace CurveBenchCases
