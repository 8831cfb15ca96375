// Element operations on a 4096 x 2160 16-bit plane beside memcpy of the same
// bytes, vector reductions beside the standard algorithms, and histograms and
// masked statistics of the plane.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "tobel/Alignment.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/maskedstatistics.h"
#include "tobel/matarith.h"
#include "tobel/matrix.h"
#include "tobel/matrixhistogram.h"
#include "tobel/vec.h"

namespace MatrixOperationsBenchCases {

using Tobel::matrix;
using Tobel::vec;

namespace {

constexpr int32_t kLines = 2160;
constexpr int32_t kColumns = 4096;
// 2160 * 4096 * 2 = 17,694,720 bytes. Widening the first factor makes the whole product 64-bit.
constexpr int64_t kPlaneBytes = int64_t{kLines} * kColumns * 2;
constexpr int32_t kVectorLength = 10000000;

// Samples rise by 7 per column and 13 per line. The largest is 4095 * 7 + 2159 * 13 = 56732, so
// the modulo does not wrap at this size and both unsigned short and float hold every value
// exactly. A larger plane would start to wrap.
template <class T>
matrix<T> plane() {
  Kova::Memory::StandardMemAllocator allocator;
  matrix<T> m(kLines, kColumns, Tobel::Alignment(64, 16, 0, 8, 1), allocator);
  for (int32_t y = 0; y < kLines; ++y)
    for (int32_t x = 0; x < kColumns; ++x) m.line(y)[x] = static_cast<T>((x * 7 + y * 13) % 65536);
  return m;
}

void BM_Memcpy16BitPlane(benchmark::State& state) {
  // Both vectors are written on construction, so their pages are already mapped when timing
  // starts.
  std::vector<char> from(kPlaneBytes, 1), to(kPlaneBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kPlaneBytes);
    // Exposing the pointer lets ClobberMemory treat the copied bytes as observed; otherwise the
    // compiler could drop the memcpy.
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPlaneBytes);
}
BENCHMARK(BM_Memcpy16BitPlane)->Unit(benchmark::kMillisecond);

void BM_ApplyLUT16(benchmark::State& state) {
  matrix<unsigned short> m = plane<unsigned short>();
  // One entry for each 16-bit value, so every possible sample has one. The table inverts, and as
  // it is applied in place the plane alternates between two states: 7 becomes 65528, then 7 again.
  vec<unsigned short> lut(65536);
  for (int32_t i = 0; i < 65536; ++i) lut[i] = static_cast<unsigned short>(65535 - i);
  for (auto _ : state) {
    m.applyLUT(lut);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPlaneBytes);
}
BENCHMARK(BM_ApplyLUT16)->Unit(benchmark::kMillisecond);

void BM_AddScalar16(benchmark::State& state) {
  matrix<unsigned short> m = plane<unsigned short>();
  for (auto _ : state) {
    // The plane is not reset between iterations, so each call starts from what the previous one
    // left.
    m.add(3);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPlaneBytes);
}
BENCHMARK(BM_AddScalar16)->Unit(benchmark::kMillisecond);

void BM_SwapBytes16(benchmark::State& state) {
  matrix<unsigned short> m = plane<unsigned short>();
  for (auto _ : state) {
    m.swapBytes();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPlaneBytes);
}
BENCHMARK(BM_SwapBytes16)->Unit(benchmark::kMillisecond);

// Counted as the 16-bit source bytes, like the other plane operations.
void BM_MataddIntoFloat(benchmark::State& state) {
  const matrix<unsigned short> source = plane<unsigned short>();
  matrix<float> sum = plane<float>();
  for (auto _ : state) {
    // The sum is never cleared, so it keeps growing over the iterations. Its samples are 4 bytes
    // wide, so more memory moves than the reported rate counts.
    Tobel::matadd(sum, source);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPlaneBytes);
}
BENCHMARK(BM_MataddIntoFloat)->Unit(benchmark::kMillisecond);

void BM_Histogram16(benchmark::State& state) {
  const matrix<unsigned short> m = plane<unsigned short>();
  // One bin for each 16-bit value, so no sample can fall outside the counts.
  vec<int> counts(65536);
  for (auto _ : state) {
    Tobel::mathist(m, counts);
    benchmark::DoNotOptimize(counts.data());
  }
  state.SetBytesProcessed(state.iterations() * kPlaneBytes);
}
BENCHMARK(BM_Histogram16)->Unit(benchmark::kMillisecond);

void BM_MaskedMeanAndVariance16(benchmark::State& state) {
  const matrix<unsigned short> m = plane<unsigned short>();
  Kova::Memory::StandardMemAllocator allocator;
  matrix<unsigned char> mask(kLines, kColumns, Tobel::Alignment(64, 16, 0, 8, 1), allocator);
  // The mask holds one value throughout, so no mixed mask pattern enters the timing.
  mask.fill(1);
  for (auto _ : state) {
    // Each iteration makes both calls but counts the plane's bytes once, so the rate describes the
    // pair.
    benchmark::DoNotOptimize(Tobel::mat_maskedAverage_d(m, mask, 0));
    benchmark::DoNotOptimize(Tobel::mat_maskedVariance_d(m, mask, 0));
  }
  state.SetBytesProcessed(state.iterations() * kPlaneBytes);
}
BENCHMARK(BM_MaskedMeanAndVariance16)->Unit(benchmark::kMillisecond);

// Gives whole numbers from 0 to 100002 in scattered order, all exact in a float: index 13 yields
// 102947 % 100003 = 2944. The product needs 64 bits, since the last index reaches about 7.9e10. As
// 7919 and 100003 share no factor, every value appears before the sequence repeats, so the maximum
// occurs many times.
std::vector<float> vectorValues() {
  std::vector<float> values(kVectorLength);
  for (int32_t i = 0; i < kVectorLength; ++i)
    values[static_cast<size_t>(i)] = static_cast<float>((int64_t{i} * 7919) % 100003);
  return values;
}

void BM_VecMax(benchmark::State& state) {
  vec<float> v;
  // The values are built and assigned before the loop, so just the reduction is timed.
  v = vectorValues();
  for (auto _ : state) benchmark::DoNotOptimize(v.max());
  state.SetItemsProcessed(state.iterations() * kVectorLength);
}
BENCHMARK(BM_VecMax)->Unit(benchmark::kMillisecond);

void BM_StdMaxElement(benchmark::State& state) {
  const std::vector<float> values = vectorValues();
  // Dereferencing the result needs a non-empty range, which kVectorLength guarantees.
  for (auto _ : state) benchmark::DoNotOptimize(*std::max_element(values.begin(), values.end()));
  state.SetItemsProcessed(state.iterations() * kVectorLength);
}
BENCHMARK(BM_StdMaxElement)->Unit(benchmark::kMillisecond);

void BM_VecMin(benchmark::State& state) {
  vec<float> v;
  v = vectorValues();
  for (auto _ : state) benchmark::DoNotOptimize(v.min());
  state.SetItemsProcessed(state.iterations() * kVectorLength);
}
BENCHMARK(BM_VecMin)->Unit(benchmark::kMillisecond);

void BM_VecSum(benchmark::State& state) {
  vec<float> v;
  v = vectorValues();
  for (auto _ : state) benchmark::DoNotOptimize(v.sum());
  state.SetItemsProcessed(state.iterations() * kVectorLength);
}
BENCHMARK(BM_VecSum)->Unit(benchmark::kMillisecond);

void BM_StdAccumulate(benchmark::State& state) {
  const std::vector<float> values = vectorValues();
  // The 0.0 start value and the lambda keep the running sum in double. The total is near 5e11, far
  // above 2^24, where a float sum would begin to round away low digits.
  for (auto _ : state)
    benchmark::DoNotOptimize(
        std::accumulate(values.begin(), values.end(), 0.0, [](double s, float x) { return s + x; }));
  state.SetItemsProcessed(state.iterations() * kVectorLength);
}
BENCHMARK(BM_StdAccumulate)->Unit(benchmark::kMillisecond);

void BM_VecMaxInt(benchmark::State& state) {
  vec<int> v(kVectorLength);
  // The same sequence as vectorValues, stored as int, so the integer and float maximum cases
  // search the same values.
  for (int32_t i = 0; i < kVectorLength; ++i) v[i] = static_cast<int>((int64_t{i} * 7919) % 100003);
  for (auto _ : state) benchmark::DoNotOptimize(v.max());
  state.SetItemsProcessed(state.iterations() * kVectorLength);
}
BENCHMARK(BM_VecMaxInt)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace MatrixOperationsBenchCases
