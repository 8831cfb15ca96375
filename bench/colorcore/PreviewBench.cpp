/*
 * Times the work behind look previews: sending a random thumbnail through the calculator bound to
 * an edited core, pixel by pixel or as an array, with a bare 3D LUT lookup for comparison. Further
 * benchmarks cover MD5 beside OpenSSL's, writing a look's metadata atom, and turning an
 * older-style look into a lattice. The pixel benchmarks draw on the same setup, picture and rate
 * report, so their figures can be set side by side.
 */
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <random>
#include <vector>

#include "base/Md5.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "colorcore/cores/cicVestaImageCore.h"
#include "colorcore/functions3d/cicLut3D.h"
#include "colorcore/processing/cicCameraRefValueCalculator.h"

namespace PreviewBenchCases {

using namespace CameraImageCore;

namespace {

constexpr int kThumbnailPixels = 320 * 180;
// A double, because reportPixels divides by it to get fractional frame rates. One frame holds
// 8,294,400 pixels, as many as 144 thumbnails.
constexpr double kFramePixels = 3840.0 * 2160.0;

// A 320x180 thumbnail of random 16-bit RGB.
std::vector<int32_t> thumbnail() {
  // The fixed seed gives the pixel benchmarks the same picture, so differences between them come
  // from the code under test.
  std::mt19937 random(5);
  std::uniform_int_distribution<int32_t> code(0, 65535);
  std::vector<int32_t> pixels(3 * kThumbnailPixels);
  for (int32_t& v : pixels) v = code(random);
  return pixels;
}

// An edited look with the previews' calculator bound to its nodes 8 to 11.
struct PreviewSetup {
  PreviewSetup() : core(1, 3), calculator(65535, 65536, 0, 33, 13) {
    core.setParameter(ParameterId::kCdlSlopeRed, 1.2);
    core.setParameter(ParameterId::kVideoSaturation, 1.4);
    // The edits come first, so the calculator is bound to a look that already has them. It is
    // given the address of core, which is declared before calculator and therefore destroyed after
    // it; keep that order.
    calculator.init(&core, NodeId::kCdlPreLuts, NodeId::kNormalisation, nullptr, 0);
  }
  NoCamImageCore core;
  CameraRefValueCalculator calculator;
};

void reportPixels(benchmark::State& state) {
  // kIsRate divides a counter by the elapsed time. 1,000 passes in one second give 57.6 Mpixel/s,
  // 1,000 thumbnails/s and about 6.9 4K frames/s.
  const double pixels = static_cast<double>(state.iterations()) * kThumbnailPixels;
  state.counters["Mpixel/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsRate);
  state.counters["thumbnails/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["4K frames/s"] = benchmark::Counter(pixels / kFramePixels, benchmark::Counter::kIsRate);
}

// Pixel by pixel, as the preview threads call it.
void BM_RefValueProcess(benchmark::State& state) {
  PreviewSetup setup;
  const std::vector<int32_t> in = thumbnail();
  std::vector<int32_t> out(in.size());
  for (auto _ : state) {
    for (size_t i = 0; i < in.size(); i += 3) {
      setup.calculator.process(in[i], in[i + 1], in[i + 2], out[i], out[i + 1], out[i + 2], false);
    }
    benchmark::DoNotOptimize(out.data());
  }
  reportPixels(state);
}
BENCHMARK(BM_RefValueProcess)->Unit(benchmark::kMillisecond);

void BM_RefValueProcessArray(benchmark::State& state) {
  PreviewSetup setup;
  const std::vector<int32_t> in = thumbnail();
  std::vector<int32_t> out(in.size());
  for (auto _ : state) {
    // The count is in pixels, not values: 57,600 here for buffers of 172,800 integers.
    setup.calculator.processArray(in.data(), out.data(), kThumbnailPixels, false);
    benchmark::DoNotOptimize(out.data());
  }
  reportPixels(state);
}
BENCHMARK(BM_RefValueProcessArray)->Unit(benchmark::kMillisecond);

// The peer: the look's 33-point lattice alone, tetrahedral, on the same pixels.
void BM_Lut3DTetrahedral(benchmark::State& state) {
  PreviewSetup setup;
  std::vector<uint16_t> lattice(3 * 33 * 33 * 33);
  // The lattice is fetched once, ahead of the loop, so the timing covers lookups and not the
  // making of the table.
  setup.core.get3DLut16(NodeId::kLookLut, 33, lattice.data(), 0, 65535);
  const Lut3D lut(33, lattice.data(), 0, 65535);
  const std::vector<int32_t> in = thumbnail();
  std::vector<double> out(in.size());
  for (auto _ : state) {
    for (size_t i = 0; i < in.size(); i += 3) {
      // Dividing by 65535 maps the codes to 0 to 1, and that division is part of the time
      // measured. The results stay doubles and are not turned back into integer codes.
      lut.eval(in[i] / 65535.0, in[i + 1] / 65535.0, in[i + 2] / 65535.0, out[i], out[i + 1], out[i + 2]);
    }
    benchmark::DoNotOptimize(out.data());
  }
  reportPixels(state);
}
BENCHMARK(BM_Lut3DTetrahedral)->Unit(benchmark::kMillisecond);

std::vector<uint8_t> message() {
  std::vector<uint8_t> bytes(1 << 20);
  // The multiplier is odd, so the bytes run through all 256 values before repeating: 7, 138, 13
  // and so on. Both MD5 benchmarks hash this same 1 MiB.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 131 + 7);
  return bytes;
}

void reportBytes(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void BM_Md5(benchmark::State& state) {
  const std::vector<uint8_t> bytes = message();
  uint8_t digest[Md5::kDigestSize];
  Md5 md5;
  for (auto _ : state) {
    // The object is reused, so init has to start a new digest on each pass; otherwise the message
    // would be added to a finished one.
    md5.init();
    md5.update(bytes.data(), bytes.size());
    md5.finish(digest);
    benchmark::DoNotOptimize(digest);
  }
  reportBytes(state, bytes.size());
}
BENCHMARK(BM_Md5);

void BM_Md5OpenSsl(benchmark::State& state) {
  const std::vector<uint8_t> bytes = message();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  for (auto _ : state) {
    // One call does the set-up, hashing and finish, matching the three calls timed in BM_Md5.
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    benchmark::DoNotOptimize(digest);
  }
  reportBytes(state, bytes.size());
}
BENCHMARK(BM_Md5OpenSsl);

// The raw 3D LUT atom of a look: a 33-point lattice, the video parameters
// and the digest.
void BM_RawAtomWrite(benchmark::State& state) {
  NoCamImageCore core(1, 3);
  core.setParameter(ParameterId::kVideoSaturation, 1.3);
  unsigned size = 0;
  // The size is asked for after the saturation is set, and the buffer is allocated from it before
  // the first write.
  core.getMetaDataAtomSize("com.kova.kovaraw.lut3d", size);
  std::vector<uint8_t> atom(size);
  for (auto _ : state) {
    core.getMetaDataAtom("com.kova.kovaraw.lut3d", atom.data());
    benchmark::DoNotOptimize(atom.data());
  }
}
BENCHMARK(BM_RawAtomWrite)->Unit(benchmark::kMillisecond);

// An XML camera look as the look model turns it into a LUT: a core of the
// older pipeline, the look's values and tone table, node 11 on 33 points.
void BM_XmlLookTo33PointLut(benchmark::State& state) {
  std::vector<uint16_t> table(4096);
  // A square curve from 0 to 4095: entry 2048 gives 1024 and entry 4095 gives 4095. The product is
  // formed in size_t and fits 16 bits after the division.
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint16_t>(i * i / 4095);
  std::vector<uint16_t> lattice(3 * 33 * 33 * 33);
  for (auto _ : state) {
    // The core is built anew on each pass, so construction and parameter setting count towards the
    // figure. The tone table lives outside the loop and outlasts each core.
    VestaImageCore core(0, 3);
    core.setParameter(ParameterId::kExposureIndex, 1280);
    core.setParameter(5040, 1.2);
    core.setParameter(3001, 0.02);
    core.setParameter(5021, 1.1);
    core.setUserLut(8, table.data(), static_cast<int>(table.size()), 4095);
    core.get3DLut16(11, 33, lattice.data(), 0, 65535);
    benchmark::DoNotOptimize(lattice.data());
  }
}
BENCHMARK(BM_XmlLookTo33PointLut)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace PreviewBenchCases
