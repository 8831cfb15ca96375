#include "guicomponents/image/ReducedRows.h"

#include <algorithm>
#include <memory>

#include "guicomponents/image/PoolParts.h"

namespace GuiComponents {

namespace {

// Output rows per band on the pool.
constexpr int kReducedBandRows = 16;
constexpr uint16_t kOpaque = 0xFFFF;
// A box of up to 16 x 16 samples sums to below 2^24: times a reciprocal of
// up to 2^40 that stays below 2^64, and the rounded-up reciprocal's error
// (below 256 parts in 2^40) never reaches the next quotient.
constexpr int kReciprocalShift = 40;

// Division by count as a multiplication, exact for every sum a box holds.
struct Divisor {
  explicit Divisor(uint32_t count)
      : mHalf(count / 2), mReciprocal(((uint64_t{1} << kReciprocalShift) + count - 1) / count) {}
  uint16_t mean(uint32_t sum) const { return uint16_t(((uint64_t(sum) + mHalf) * mReciprocal) >> kReciprocalShift); }

  uint32_t mHalf;
  uint64_t mReciprocal;
};

struct Picture {
  const uint16_t* rows;
  int width;
  int height;
  int planes;
  int factor;
  uint16_t* out;
};

// The column sums of one box row: the samples of its input rows added.
void sumColumns(const Picture& picture, int firstRow, int rowCount, uint32_t* sums) {
  const size_t samples = size_t(picture.width) * size_t(picture.planes);
  const uint16_t* row = picture.rows + size_t(firstRow) * samples;
  for (size_t i = 0; i < samples; ++i) sums[i] = row[i];
  for (int r = 1; r < rowCount; ++r) {
    row += samples;
    for (size_t i = 0; i < samples; ++i) sums[i] += row[i];
  }
}

// One output row from the column sums of its box row.
void reduceColumns(const Picture& picture, int rowCount, const uint32_t* sums, uint16_t* out) {
  const int colours = std::min(picture.planes, 3);
  const int fullBoxes = picture.width / picture.factor;
  const Divisor full(uint32_t(rowCount * picture.factor));
  for (int box = 0; box < fullBoxes; ++box, out += picture.planes) {
    const uint32_t* column = sums + size_t(box) * size_t(picture.factor) * size_t(picture.planes);
    for (int c = 0; c < colours; ++c) {
      uint32_t sum = 0;
      for (int x = 0; x < picture.factor; ++x) sum += column[x * picture.planes + c];
      out[c] = full.mean(sum);
    }
    if (picture.planes == 4) out[3] = kOpaque;
  }
  const int rest = picture.width - fullBoxes * picture.factor;
  if (rest == 0) return;
  const Divisor partial(uint32_t(rowCount * rest));
  const uint32_t* column = sums + size_t(fullBoxes) * size_t(picture.factor) * size_t(picture.planes);
  for (int c = 0; c < colours; ++c) {
    uint32_t sum = 0;
    for (int x = 0; x < rest; ++x) sum += column[x * picture.planes + c];
    out[c] = partial.mean(sum);
  }
  if (picture.planes == 4) out[3] = kOpaque;
}

void reduceBand(const Picture& picture, int firstOut, int lastOut) {
  const size_t outSamples = size_t(reducedSize(picture.width, picture.factor)) * size_t(picture.planes);
  auto sums = std::make_unique_for_overwrite<uint32_t[]>(size_t(picture.width) * size_t(picture.planes));
  for (int y = firstOut; y < lastOut; ++y) {
    const int firstRow = y * picture.factor;
    const int rowCount = std::min(picture.factor, picture.height - firstRow);
    sumColumns(picture, firstRow, rowCount, sums.get());
    reduceColumns(picture, rowCount, sums.get(), picture.out + size_t(y) * outSamples);
  }
}

}  // namespace

int reducedSize(int size, int factor) { return (size + factor - 1) / factor; }

void reduceRows(const uint16_t* rows, int width, int height, int planes, int factor, uint16_t* out, ThreadPool* pool) {
  const Picture picture{rows, width, height, planes, factor, out};
  const int outHeight = reducedSize(height, factor);
  const int bands = (outHeight + kReducedBandRows - 1) / kReducedBandRows;
  runParts(pool, bands, [&picture, outHeight](int band) {
    reduceBand(picture, band * kReducedBandRows, std::min(outHeight, (band + 1) * kReducedBandRows));
  });
}

}  // namespace GuiComponents
