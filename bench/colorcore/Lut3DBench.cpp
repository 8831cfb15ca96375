#include <benchmark/benchmark.h>

#include <OpenColorIO/OpenColorIO.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "colorcore/cicIds.h"
#include "colorcore/spaces/cicColorSpaces.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"
#include "colorcore/cores/cicKova2ColorLuts.h"
#include "colorcore/functions3d/cicLut3D.h"

namespace Lut3DBenchCases {

namespace OCIO = OCIO_NAMESPACE;
using namespace CameraImageCore;

namespace {

constexpr int kLatticeSize = 33;
constexpr int kPoints = 4096;

// The look's own 33-point lattice (node 10 with a graded video look), so the
// table has the shape of a real look rather than noise.
std::vector<uint16_t> lookLattice() {
  ColorSpaces registry;
  Kova2ColorLuts luts(nacreParametersA(), registry);
  luts.setTargetColorSpace(registry.colorSpace(ColorSpaceIndex::kRec1886));
  luts.setVideoParameter(ParameterId::kVideoSaturation, 1.3);
  luts.setToneMap(0.4, 0.6);
  std::vector<uint16_t> table(3 * kLatticeSize * kLatticeSize * kLatticeSize);
  luts.lut3DFunc(NodeId::kLookLut)->sample16(kLatticeSize, table.data(), 0, 65535, false);
  return table;
}

// Pixels in [0, 1], the same for both interpolators: random (pattern 0, a
// new cell almost every time) or a smooth diagonal sweep like a picture's
// neighbouring pixels (pattern 1).
std::vector<float> testPixels(int pattern) {
  std::vector<float> pixels(3 * kPoints);
  if (pattern == 0) {
    std::mt19937 random(42);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (float& v : pixels) v = unit(random);
  } else {
    for (int i = 0; i < kPoints; ++i) {
      float t = static_cast<float>(i) / (kPoints - 1);
      pixels[3 * i] = t;
      pixels[3 * i + 1] = 0.25f + 0.5f * t;
      pixels[3 * i + 2] = 1.0f - t;
    }
  }
  return pixels;
}

// Sampling the look's 3D function of node 10: what one video-look slider
// step (N = 33) and an export (N = 65) cost.
void BM_SampleNode10(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ColorSpaces registry;
  Kova2ColorLuts luts(nacreParametersA(), registry);
  luts.setTargetColorSpace(registry.colorSpace(ColorSpaceIndex::kRec1886));
  luts.setVideoParameter(ParameterId::kVideoGamma, 1.2);
  std::vector<uint16_t> table(3 * n * n * n);
  for (auto _ : state) {
    luts.lut3DFunc(NodeId::kLookLut)->sample16(n, table.data(), 0, 65535, false);
    benchmark::DoNotOptimize(table.data());
  }
  state.SetItemsProcessed(state.iterations() * n * n * n);
}
BENCHMARK(BM_SampleNode10)->Arg(33)->Arg(65)->Unit(benchmark::kMillisecond);

// Node 14 with an edited CDL: the per-channel CDL powers lead the chain.
void BM_SampleNode14(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ColorSpaces registry;
  Kova2ColorLuts luts(nacreParametersA(), registry);
  luts.setTargetColorSpace(registry.colorSpace(ColorSpaceIndex::kRec1886));
  luts.setVideoParameter(ParameterId::kVideoGamma, 1.2);
  for (int id :
       {ParameterId::kCdlPowerRed, ParameterId::kCdlPowerGreen, ParameterId::kCdlPowerBlue}) {
    luts.setCdlParameter(id, 0.9);
  }
  std::vector<uint16_t> table(3 * n * n * n);
  for (auto _ : state) {
    luts.lut3DFunc(NodeId::kFullLookLut)->sample16(n, table.data(), 0, 65535, false);
    benchmark::DoNotOptimize(table.data());
  }
  state.SetItemsProcessed(state.iterations() * n * n * n);
}
BENCHMARK(BM_SampleNode14)->Arg(33)->Unit(benchmark::kMillisecond);

// Measured the way the program calls it: one point at a time through the 3D
// function interface, results stored like OpenColorIO's output buffer.
void BM_Lut3DTetrahedral(benchmark::State& state) {
  std::vector<uint16_t> table = lookLattice();
  // Each side gets the points in its own input type: doubles here.
  std::vector<float> source = testPixels(static_cast<int>(state.range(0)));
  std::vector<double> pixels(source.begin(), source.end());
  std::vector<double> result(pixels.size());
  Lut3D lut(kLatticeSize, table.data(), 0, 65535);
  const LutFunc3D& function = lut;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      const double* p = &pixels[3 * i];
      double* q = &result[3 * i];
      function.eval(p[0], p[1], p[2], q[0], q[1], q[2]);
    }
    benchmark::DoNotOptimize(result.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_Lut3DTetrahedral)->Arg(0)->Arg(1);

// As the grid sampling calls it: rows of points handed over at once (65, the
// longest row), in place in red, green and blue arrays.
void BM_Lut3DTetrahedralRows(benchmark::State& state) {
  constexpr int kRow = LutFunc3D::kMaxGridSize;
  std::vector<uint16_t> table = lookLattice();
  std::vector<float> source = testPixels(static_cast<int>(state.range(0)));
  std::vector<double> channels[3];
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < kPoints; ++i) channels[c].push_back(source[3 * i + c]);
  }
  std::vector<double> r(kPoints), g(kPoints), b(kPoints);
  Lut3D lut(kLatticeSize, table.data(), 0, 65535);
  const LutFunc3D& function = lut;
  for (auto _ : state) {
    r = channels[0];
    g = channels[1];
    b = channels[2];
    for (int i = 0; i < kPoints; i += kRow) {
      const int count = std::min(kRow, kPoints - i);
      function.evalMany(count, &r[i], &g[i], &b[i]);
    }
    benchmark::DoNotOptimize(r.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_Lut3DTetrahedralRows)->Arg(0)->Arg(1);

// OpenColorIO's CPU processor on the same lattice, tetrahedral, float32
// buffers.
void BM_OcioLut3DTetrahedral(benchmark::State& state) {
  std::vector<uint16_t> table = lookLattice();
  auto lut = OCIO::Lut3DTransform::Create(kLatticeSize);
  lut->setInterpolation(OCIO::INTERP_TETRAHEDRAL);
  for (int i = 0; i < kLatticeSize; ++i) {
    for (int j = 0; j < kLatticeSize; ++j) {
      for (int k = 0; k < kLatticeSize; ++k) {
        const uint16_t* e = &table[3 * ((i * kLatticeSize + j) * kLatticeSize + k)];
        lut->setValue(i, j, k, e[0] / 65535.0f, e[1] / 65535.0f, e[2] / 65535.0f);
      }
    }
  }
  auto cpu = OCIO::Config::CreateRaw()->getProcessor(lut)->getOptimizedCPUProcessor(
      OCIO::BIT_DEPTH_F32, OCIO::BIT_DEPTH_F32, OCIO::OPTIMIZATION_DEFAULT);
  std::vector<float> source = testPixels(static_cast<int>(state.range(0)));
  std::vector<float> result(source.size());
  OCIO::PackedImageDesc in(source.data(), kPoints, 1, 3);
  OCIO::PackedImageDesc out(result.data(), kPoints, 1, 3);
  for (auto _ : state) {
    cpu->apply(in, out);
    benchmark::DoNotOptimize(result.data());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_OcioLut3DTetrahedral)->Arg(0)->Arg(1);

}  // namespace

}  // namespace Lut3DBenchCases
