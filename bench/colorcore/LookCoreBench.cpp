/*
 * Times what a look core does when a slider moves or a look file is saved or loaded, along with a
 * checksum and a scaler filter design. The edit benchmarks set one parameter per pass and then
 * fetch the outputs that follow from it. The file benchmarks share a helper that installs a user
 * LUT and sizes the buffer. The checksum has zlib's crc32 beside it as a yardstick.
 */
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "colorcore/cicIds.h"
#include "colorcore/maths/cicCrcCalculator.h"
#include "colorcore/scaler/cicFilterCalculator.h"
#include "colorcore/cores/cicGainOffset.h"
#include "colorcore/cores/cicNoCamImageCore.h"

namespace LookCoreBenchCases {

using namespace CameraImageCore;

namespace {

// One slope drag step: the new CDL pre-LUTs of node 8.
void BM_EditSlopeToPreLuts(benchmark::State& state) {
  NoCamImageCore core(1, 3);
  std::vector<uint16_t> luts(3 * 65536);
  double slope = 1.0;
  for (auto _ : state) {
    // The slope climbs by 0.01 and drops to 0.6 once it is above 1.9, so a pass never sets the
    // value already in place.
    slope = slope > 1.9 ? 0.6 : slope + 0.01;
    core.setParameter(ParameterId::kCdlSlopeRed, slope);
    core.getRgbLut16(NodeId::kCdlPreLuts, 65536, luts.data(), true, 65535);
    benchmark::DoNotOptimize(luts.data());
  }
}
BENCHMARK(BM_EditSlopeToPreLuts)->Unit(benchmark::kMillisecond);

// One video saturation step: a new 33-point look LUT and its normalisation.
void BM_EditVideoSaturationToLookLut(benchmark::State& state) {
  NoCamImageCore core(1, 3);
  std::vector<uint16_t> lut(3 * 33 * 33 * 33);
  GainOffset normalisation;
  double saturation = 1.0;
  for (auto _ : state) {
    saturation = saturation > 1.9 ? 0.2 : saturation + 0.01;
    core.setParameter(ParameterId::kVideoSaturation, saturation);
    core.get3DLut16(NodeId::kLookLut, 33, lut.data(), 0, 65535);
    core.getGainOffset(NodeId::kNormalisation, &normalisation);
    benchmark::DoNotOptimize(lut.data());
  }
}
BENCHMARK(BM_EditVideoSaturationToLookLut)->Unit(benchmark::kMillisecond);

// Builds an identity lattice with blue running fastest and red slowest. Index v becomes v * 65535
// / 32 in integer arithmetic: 0 stays 0, 16 gives 32767 and 32 gives 65535.
std::vector<uint16_t> userLut() {
  std::vector<uint16_t> t;
  for (int r = 0; r < 33; ++r)
    for (int g = 0; g < 33; ++g)
      for (int b = 0; b < 33; ++b)
        for (int v : {r, g, b}) t.push_back(static_cast<uint16_t>(v * 65535 / 32));
  return t;
}

// A core holding the user LUT (which it borrows) and a buffer of the size of
// its look file.
std::vector<uint8_t> prepareLookFile(NoCamImageCore& core, const std::vector<uint16_t>& lut) {
  // The LUT goes in before the size is asked for, so that the buffer is measured for the look that
  // will be written.
  core.setUser3DLut(NodeId::kLookLut, 33, lut.data(), 0, 65535);
  unsigned size = 0;
  core.getLookDataSize(false, size);
  return std::vector<uint8_t>(size);
}

void BM_WriteLookFileWithLut(benchmark::State& state) {
  NoCamImageCore core(1, 3);
  // The table must stay alive and unresized while the loop writes, because the core holds a
  // pointer into it.
  std::vector<uint16_t> lut = userLut();
  std::vector<uint8_t> file = prepareLookFile(core, lut);
  const size_t size = file.size();
  for (auto _ : state) {
    core.writeLookFile(file.data(), false);
    benchmark::DoNotOptimize(file.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_WriteLookFileWithLut)->Unit(benchmark::kMicrosecond);

void BM_ReadLookFileWithLut(benchmark::State& state) {
  NoCamImageCore core(1, 3);
  std::vector<uint16_t> lut = userLut();
  std::vector<uint8_t> file = prepareLookFile(core, lut);
  const unsigned size = static_cast<unsigned>(file.size());
  core.writeLookFile(file.data(), false);
  // A second core does the reading, so it starts without the look given to the first. The file is
  // written once, ahead of the timing.
  NoCamImageCore reader(1, 3);
  for (auto _ : state) {
    reader.readLookFile(file.data(), size);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_ReadLookFileWithLut)->Unit(benchmark::kMicrosecond);

void BM_Crc32(benchmark::State& state) {
  // Same length and fill byte as in BM_Crc32Zlib, so the two throughput figures compare directly.
  std::vector<uint8_t> bytes(217262, 0x5A);
  CrcCalculator crc;
  for (auto _ : state) benchmark::DoNotOptimize(crc.compute(bytes.data(), bytes.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
}
BENCHMARK(BM_Crc32);

void BM_Crc32Zlib(benchmark::State& state) {
  std::vector<uint8_t> bytes(217262, 0x5A);
  // 0 is the value zlib starts a new checksum from; passing an earlier result would continue that
  // checksum instead.
  for (auto _ : state) benchmark::DoNotOptimize(::crc32(0L, bytes.data(), bytes.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
}
BENCHMARK(BM_Crc32Zlib);

void BM_AutomaticScalerDesign(benchmark::State& state) {
  FilterCalculator calc;
  for (auto _ : state) {
    benchmark::DoNotOptimize(calc.designFilter(nullptr, 3840, 1920, 0.5, 0.5, 0, 0, 0, 0, 0, 0));
  }
}
BENCHMARK(BM_AutomaticScalerDesign)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace LookCoreBenchCases
