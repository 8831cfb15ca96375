/*
 * Times image work on planes of 2160 lines by 4096 columns: a three-plane copy beside memcpy of
 * the same bytes, sample type conversions, and a repeated adjust to an unchanged size. The copy
 * and conversion cases write every sample through touchedImage before timing, which keeps
 * first-touch page costs out of their loops. The adjust case also reports allocations, counted by
 * its own allocator.
 */
#include <benchmark/benchmark.h>

#include <Imath/half.h>

#include <cstring>
#include <vector>

#include "base/ErrorValue.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/img.h"
#include "tobel/matcopy.h"

namespace ImageBenchCases {

using Tobel::Alignment;
using Tobel::img;
using Tobel::matrix;

namespace {

constexpr int32_t kLines = 2160;
constexpr int32_t kColumns = 4096;
const Alignment kImage(64, 16, 0, 8, 1);

// Counts the blocks it hands out; otherwise the standard allocator.
class CountingAllocator : public Kova::Memory::StandardMemAllocator {
 public:
  // The counter belongs to the caller and must outlive this allocator and its clones.
  explicit CountingAllocator(int64_t* count) : count(count) {}
  ErrorValue allocate(void*& block, uint64_t bytes) override {
    ++*count;
    return StandardMemAllocator::allocate(block, bytes);
  }
  std::unique_ptr<Kova::Memory::MemAllocator> clone() const override {
    // The clone gets the same pointer, so the blocks it hands out enter the same total.
    return std::make_unique<CountingAllocator>(count);
  }

 private:
  int64_t* count;
};

// Samples are (x + y) % 1000, so 0 to 999, a range that every sample type used here can hold; the
// last one is (4095 + 2159) % 1000 = 254.
template <class T>
img<T> touchedImage(int32_t dc) {
  Kova::Memory::StandardMemAllocator allocator;
  img<T> image(dc, kLines, kColumns, kImage, allocator);
  for (int32_t c = 0; c < dc; ++c)
    for (int32_t y = 0; y < kLines; ++y)
      for (int32_t x = 0; x < kColumns; ++x) image[c].line(y)[x] = static_cast<T>(static_cast<float>((x + y) % 1000));
  return image;
}

void BM_ImageCopy4K(benchmark::State& state) {
  img<unsigned short> source = touchedImage<unsigned short>(3);
  img<unsigned short> destination = touchedImage<unsigned short>(3);
  for (auto _ : state) {
    destination.copy(source);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{3} * kLines * kColumns * 2);
}
BENCHMARK(BM_ImageCopy4K)->Unit(benchmark::kMillisecond);

// The same bytes as one memcpy per plane: the ceiling for the copy above.
void BM_MemcpySameBytes(benchmark::State& state) {
  const size_t plane = size_t{kLines} * kColumns * 2;
  std::vector<std::vector<char>> source(3, std::vector<char>(plane, 1));
  std::vector<std::vector<char>> destination(3, std::vector<char>(plane, 2));
  for (auto _ : state) {
    for (int c = 0; c < 3; ++c) std::memcpy(destination[c].data(), source[c].data(), plane);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{3} * static_cast<int64_t>(plane));
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);

// D is the destination and S the source, in matcopy's argument order: <float, unsigned short>
// reads 16-bit integers and writes floats.
template <class D, class S>
void BM_Convert(benchmark::State& state) {
  img<S> source = touchedImage<S>(1);
  img<D> destination = touchedImage<D>(1);
  for (auto _ : state) {
    Tobel::matcopy(destination[0], source[0]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kLines} * kColumns);
}
BENCHMARK(BM_Convert<float, unsigned short>)->Name("BM_ConvertUShortToFloat4K")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert<Imath::half, double>)->Name("BM_ConvertDoubleToHalf4K")->Unit(benchmark::kMillisecond);

void BM_AdjustSameSize(benchmark::State& state) {
  int64_t allocations = 0;
  CountingAllocator allocator(&allocations);
  img<unsigned short> image;
  image.adjust(3, kLines, kColumns, kImage, allocator);
  // Read after the first adjust, so the reported figure covers just the calls in the loop, as a
  // total over all iterations.
  const int64_t before = allocations;
  for (auto _ : state) {
    image.adjust(3, kLines, kColumns, kImage, allocator);
    benchmark::DoNotOptimize(image);
  }
  state.counters["allocations"] = static_cast<double>(allocations - before);
}
BENCHMARK(BM_AdjustSameSize);

}  // namespace

}  // namespace ImageBenchCases
