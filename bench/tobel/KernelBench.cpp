// The kernel library's 24-tap 4:3 reduction of a 4K plane and its colour
// matrices over three 4K planes, portable and SSE, beside OpenImageIO's resize
// and OpenColorIO's CPU processor on the same 16-bit pixels.

#include <OpenColorIO/OpenColorIO.h>
#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "tobel/Alignment.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/kernels/ColourMatrix.h"
#include "tobel/kernels/PolyphaseDownsample.h"
#include "tobel/kernels/ReferenceDownsample.h"
#include "tobel/kernels/SseColourMatrix.h"
#include "tobel/kernels/SseDownsample.h"
#include "tobel/matrix.h"

namespace KernelBenchCases {

namespace OCIO = OCIO_NAMESPACE;

namespace {

// The output is three quarters of the input each way: 4096 * 3 / 4 = 3072 and 2160 * 3 / 4 = 1620.
constexpr size_t kWidth = 4096, kHeight = 2160, kOutWidth = 3072, kOutHeight = 1620;

// 16-byte aligned samples.
struct AlignedPlane {
  // The 8 spare samples leave room to move data up to a 16-byte boundary. Storage starts on an
  // even address, so at most 7 steps of 2 bytes are needed, for example from an address ending in
  // 2 to the next multiple of 16.
  explicit AlignedPlane(size_t samples) : storage(samples + 8) {
    data = storage.data();
    while (reinterpret_cast<uintptr_t>(data) % 16 != 0) ++data;
  }
  std::vector<uint16_t> storage;
  // Points into storage and owns nothing. A copied AlignedPlane would still point into the
  // original's buffer, so pass it by reference.
  uint16_t* data;
};

// Keeps the low 16 bits of each draw. The same seed gives the same samples, so runs are
// repeatable.
void fillRandom(uint16_t* p, size_t n, uint64_t seed) {
  std::mt19937_64 random(seed);
  for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint16_t>(random());
}

// Three phases of a windowed sinc for 4:3.
std::vector<double> phaseFilters() {
  // One flat list of 3 rows of 24 taps; tap i of phase k is at k * 24 + i.
  std::vector<double> f;
  for (int k = 0; k < 3; ++k) {
    double sum = 0;
    std::vector<double> row(24);
    for (int i = 0; i < 24; ++i) {
      // The sinc's centre moves by k * 4/3 - k = k/3 of a sample per phase: 11.5, 11.83 and 12.17.
      // The factor 0.75 widens the sinc to suit the lower output rate. Phase 0, tap 11 gives t =
      // -0.5 * 0.75 = -0.375.
      const double t = (i - 11.5 - (k * 4.0 / 3.0 - k)) * 0.75;
      const double sinc = t == 0 ? 1.0 : std::sin(M_PI * t) / (M_PI * t);
      // A Hann window over 25 steps. Using i + 1 keeps both end taps above zero: taps 0 and 23
      // each get about 0.016.
      row[size_t(i)] = sinc * (0.5 - 0.5 * std::cos(2 * M_PI * (i + 1) / 25.0));
      sum += row[size_t(i)];
    }
    // Dividing by the row's sum makes each phase add up to 1, so a flat area keeps its level
    // whichever phase produces the sample.
    for (double v : row) f.push_back(v / sum);
  }
  return f;
}

using Kernel = int32_t (*)(const uint16_t*, size_t, size_t, size_t, size_t, size_t, size_t, uint16_t*, size_t,
                           size_t, size_t, size_t, size_t, size_t, void*, size_t, const double*, const double*,
                           unsigned char, int32_t);
using Query = int32_t (*)(size_t, size_t, size_t*, size_t*, size_t*, size_t*, size_t*, size_t*, size_t*, int32_t);

// Runs one kernel with the query that belongs to it. The query turns the output size into the
// buffer dimensions and the scratch size, so it has to come before any allocation; filling and
// filter building also stay outside the timed loop.
void reduce(benchmark::State& state, Kernel kernel, Query query) {
  size_t outMinX, outMinY, tempSize, inValidX, inValidY, inMinX, inMinY;
  query(kOutWidth, kOutHeight, &outMinX, &outMinY, &tempSize, &inValidX, &inValidY, &inMinX, &inMinY, 0);
  // Pitches are in bytes, two per sample, rounded up to a multiple of 16 so that each line starts
  // as aligned as the first. A width of 3073 samples would need 6146 bytes and get 6160.
  const size_t inPitch = (2 * inMinX + 15) / 16 * 16, outPitch = (2 * outMinX + 15) / 16 * 16;
  AlignedPlane in(inPitch / 2 * inMinY), out(outPitch / 2 * outMinY);
  fillRandom(in.data, inPitch / 2 * inMinY, 1);
  // tempSize is in bytes. Halving and adding one covers an odd size, 7 bytes giving 4 samples, and
  // keeps the vector from being empty at 0.
  std::vector<uint16_t> temp(tempSize / 2 + 1);
  const std::vector<double> filters = phaseFilters();
  for (auto _ : state) {
    // Buffer sizes are passed in bytes, as pitch times lines, and the same filter table is passed
    // for both filter arguments.
    const int32_t r = kernel(in.data, inPitch * inMinY, inPitch, inValidX, inValidY, inMinX, inMinY, out.data,
                             outPitch * outMinY, outPitch, outMinX, outMinY, kOutWidth, kOutHeight, temp.data(),
                             tempSize, filters.data(), filters.data(), 0, 0);
    benchmark::DoNotOptimize(r);
  }
  // The rate counts the nominal 4096 x 2160 input, about 8.85 Mpixel per iteration, not the output
  // or the extra input a kernel asks for. The other cases use the same figure, so their rates
  // compare directly.
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(kWidth * kHeight) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// The reference arithmetic on matrices: the input holds the 22 further
// samples and lines its last windows reach.
void BM_Reduce4to3_24_Reference(benchmark::State& state) {
  Kova::Memory::StandardMemAllocator allocator;
  const Tobel::Alignment align;
  // Output sample 3071 is phase 2 of group 1023. Its window starts at 4 * 1023 + 2 = 4094 and its
  // 24 taps end at 4117, so a line needs 4118 = 4096 + 22 samples. Lines work out the same way.
  Tobel::matrix<unsigned short> in(int32_t(kHeight) + 22, int32_t(kWidth) + 22, align, allocator);
  Tobel::matrix<unsigned short> out(int32_t(kOutHeight), int32_t(kOutWidth), align, allocator);
  // Filled line by line, since the pitch may be wider than the line; the line number is the seed,
  // so lines differ.
  for (int32_t y = 0; y < in.aoi().dy; ++y) fillRandom(in.line(y), size_t(in.aoi().dx), uint64_t(y));
  Tobel::matrix<double> h(3, 24, align, allocator);
  const std::vector<double> filters = phaseFilters();
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 24; ++i) h.line(k)[i] = filters[size_t(k * 24 + i)];
  for (auto _ : state) benchmark::DoNotOptimize(LibPureC_downsample0403(out, in, h, h));
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(kWidth * kHeight) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_Reduce4to3_24_Portable(benchmark::State& state) { reduce(state, Downsample0403_24, GetInputSize0403_24); }
void BM_Reduce4to3_24_SSE(benchmark::State& state) {
  reduce(state, LibSSE_Downsample0403_24, LibSSE_GetInputSize0403_24);
}

void BM_Reduce4to3_OpenImageIO(benchmark::State& state) {
  OIIO::ImageBuf src(OIIO::ImageSpec(int(kWidth), int(kHeight), 1, OIIO::TypeDesc::UINT16));
  std::vector<uint16_t> pixels(kWidth * kHeight);
  fillRandom(pixels.data(), pixels.size(), 1);
  src.set_pixels(src.roi(), OIIO::TypeDesc::UINT16, pixels.data());
  OIIO::ImageBuf dst(OIIO::ImageSpec(int(kOutWidth), int(kOutHeight), 1, OIIO::TypeDesc::UINT16));
  // dst is allocated beforehand with the output size. The last argument holds the resize to one
  // thread.
  for (auto _ : state) benchmark::DoNotOptimize(OIIO::ImageBufAlgo::resize(dst, src, "", 0.0f, {}, 1));
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(kWidth * kHeight) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// Row-major, and each row sums to 1 (1.2 - 0.15 - 0.05), so equal inputs in all three planes come
// out unchanged before offsets are added.
const double kMatrix[9] = {1.2, -0.15, -0.05, -0.1, 1.3, -0.2, 0.02, -0.4, 1.38};
// In 16-bit code values; the OpenColorIO case has to rescale them.
const double kOffsets[3] = {512.0, -300.0, 77.0};

// Each buffer holds three planes back to back. A plane takes 4096 * 2160 * 2 = 17,694,720 bytes, a
// multiple of 16, so planes 1 and 2 keep the alignment of plane 0.
struct Planes {
  Planes() : in(3 * kWidth * kHeight), shd(3 * kWidth * kHeight), out(3 * kWidth * kHeight) {
    fillRandom(in.data, 3 * kWidth * kHeight, 2);
    fillRandom(shd.data, 3 * kWidth * kHeight, 3);
  }
  uint16_t* plane(AlignedPlane& p, int c) { return p.data + size_t(c) * kWidth * kHeight; }
  AlignedPlane in, shd, out;
};

// The member is a template parameter so that portable and SSE functions can be passed without
// sharing one pointer type. Each group of three planes is followed by its size and pitch in bytes,
// then its width and height.
template <class Member>
void shade(benchmark::State& state, Member member) {
  Planes p;
  const size_t pitch = 2 * kWidth, size = pitch * kHeight;
  for (auto _ : state)
    benchmark::DoNotOptimize(member(p.plane(p.in, 0), p.plane(p.in, 1), p.plane(p.in, 2), size, pitch, kWidth, kHeight,
                                    p.plane(p.shd, 0), p.plane(p.shd, 1), p.plane(p.shd, 2), size, pitch, kWidth,
                                    kHeight, p.plane(p.out, 0), p.plane(p.out, 1), p.plane(p.out, 2), size, pitch,
                                    kWidth, kHeight, kWidth, kHeight, kMatrix, 0, 0));
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(kWidth * kHeight) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// Like shade, but with no shading planes and with kOffsets after the matrix.
template <class Member>
void offsets(benchmark::State& state, Member member) {
  Planes p;
  const size_t pitch = 2 * kWidth, size = pitch * kHeight;
  for (auto _ : state)
    benchmark::DoNotOptimize(member(p.plane(p.in, 0), p.plane(p.in, 1), p.plane(p.in, 2), size, pitch, kWidth, kHeight,
                                    p.plane(p.out, 0), p.plane(p.out, 1), p.plane(p.out, 2), size, pitch, kWidth,
                                    kHeight, kWidth, kHeight, kMatrix, kOffsets, 0, 0));
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(kWidth * kHeight) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_MatShade_Portable(benchmark::State& state) { shade(state, LibAltivec_Mat33Shade); }
void BM_MatShade_SSE(benchmark::State& state) { shade(state, LibSSE_MatShade); }
void BM_MatOffs_Portable(benchmark::State& state) { offsets(state, LibAltivec_MatOffs); }
void BM_MatOffs_SSE(benchmark::State& state) { offsets(state, LibSEE_MatOffs); }

void BM_MatOffs_OpenColorIO(benchmark::State& state) {
  auto transform = OCIO::MatrixTransform::Create();
  // The 3 x 3 matrix sits in the upper left of a 4 x 4 one, whose last row and column pass alpha
  // through.
  const double m44[16] = {kMatrix[0], kMatrix[1], kMatrix[2], 0, kMatrix[3], kMatrix[4], kMatrix[5], 0,
                          kMatrix[6], kMatrix[7], kMatrix[8], 0, 0,          0,          0,          1};
  // OpenColorIO works on 16-bit integers scaled to 0..1, so the offsets are divided by 65535: 512
  // becomes about 0.0078.
  const double offset[4] = {kOffsets[0] / 65535.0, kOffsets[1] / 65535.0, kOffsets[2] / 65535.0, 0};
  transform->setMatrix(m44);
  transform->setOffset(offset);
  // The processor is built and optimised once, outside the loop, so that only apply is timed.
  auto cpu = OCIO::Config::CreateRaw()->getProcessor(transform)->getOptimizedCPUProcessor(
      OCIO::BIT_DEPTH_UINT16, OCIO::BIT_DEPTH_UINT16, OCIO::OPTIMIZATION_DEFAULT);
  Planes p;
  // The descriptor refers to p's memory, so p must outlive it. The null pointer means no alpha
  // plane; the strides are 2 bytes between samples and 8192 between lines.
  OCIO::PlanarImageDesc in(p.plane(p.in, 0), p.plane(p.in, 1), p.plane(p.in, 2), nullptr, long(kWidth),
                           long(kHeight), OCIO::BIT_DEPTH_UINT16, 2, ptrdiff_t(2 * kWidth));
  OCIO::PlanarImageDesc out(p.plane(p.out, 0), p.plane(p.out, 1), p.plane(p.out, 2), nullptr, long(kWidth),
                            long(kHeight), OCIO::BIT_DEPTH_UINT16, 2, ptrdiff_t(2 * kWidth));
  for (auto _ : state) cpu->apply(in, out);
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(kWidth * kHeight) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_Reduce4to3_24_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reduce4to3_24_Portable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reduce4to3_24_SSE)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reduce4to3_OpenImageIO)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatShade_Portable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatShade_SSE)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatOffs_Portable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatOffs_SSE)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatOffs_OpenColorIO)->Unit(benchmark::kMillisecond);

}  // namespace KernelBenchCases
