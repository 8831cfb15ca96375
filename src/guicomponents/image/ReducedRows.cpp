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

// The column sums of one box row: its input rows added sample by sample in
// one pass, a plain loop the compiler vectorises.
template <int kRows>
void sumRows(const uint16_t* first, size_t samples, uint32_t* sums) {
  for (size_t i = 0; i < samples; ++i) {
    uint32_t sum = first[i];
    for (int r = 1; r < kRows; ++r) sum += first[size_t(r) * samples + i];
    sums[i] = sum;
  }
}

void sumColumns(const Picture& picture, int firstRow, int rowCount, uint32_t* sums) {
  const size_t samples = size_t(picture.width) * size_t(picture.planes);
  const uint16_t* row = picture.rows + size_t(firstRow) * samples;
  switch (rowCount) {
    case 2:
      return sumRows<2>(row, samples, sums);
    case 3:
      return sumRows<3>(row, samples, sums);
    case 4:
      return sumRows<4>(row, samples, sums);
    default:
      break;
  }
  for (size_t i = 0; i < samples; ++i) sums[i] = row[i];
  for (int r = 1; r < rowCount; ++r) {
    row += samples;
    for (size_t i = 0; i < samples; ++i) sums[i] += row[i];
  }
}

// The means of a box row's whole boxes from its column sums; alpha is
// written opaque.
using BoxMeans = void (*)(const uint32_t* columns, int boxes, int factor, const Divisor& divisor, uint16_t* out);

// With the factor and the layout known, the compiler unrolls a box's sums.
template <int kFactor, int kPlanes>
void meansOfBoxes(const uint32_t* columns, int boxes, int, const Divisor& divisor, uint16_t* out) {
  for (int box = 0; box < boxes; ++box, columns += kFactor * kPlanes, out += kPlanes) {
    for (int c = 0; c < 3; ++c) {
      uint32_t sum = 0;
      for (int x = 0; x < kFactor; ++x) sum += columns[x * kPlanes + c];
      out[c] = divisor.mean(sum);
    }
    if constexpr (kPlanes == 4) out[3] = kOpaque;
  }
}

template <int kPlanes>
void meansOfAnyBoxes(const uint32_t* columns, int boxes, int factor, const Divisor& divisor, uint16_t* out) {
  for (int box = 0; box < boxes; ++box, columns += factor * kPlanes, out += kPlanes) {
    for (int c = 0; c < 3; ++c) {
      uint32_t sum = 0;
      for (int x = 0; x < factor; ++x) sum += columns[x * kPlanes + c];
      out[c] = divisor.mean(sum);
    }
    if constexpr (kPlanes == 4) out[3] = kOpaque;
  }
}

template <int kPlanes>
BoxMeans meansFor(int factor) {
  switch (factor) {
    case 2:
      return meansOfBoxes<2, kPlanes>;
    case 3:
      return meansOfBoxes<3, kPlanes>;
    case 4:
      return meansOfBoxes<4, kPlanes>;
    default:
      return meansOfAnyBoxes<kPlanes>;
  }
}

// One output row from the column sums of its box row, rowCount input rows
// high: the whole boxes, then the box cut at the right edge.
void writeMeans(const Picture& picture, BoxMeans means, int rowCount, const uint32_t* columns, uint16_t* out) {
  const int boxes = picture.width / picture.factor;
  means(columns, boxes, picture.factor, Divisor(uint32_t(rowCount * picture.factor)), out);
  const int rest = picture.width - boxes * picture.factor;
  if (rest == 0) return;
  const size_t offset = size_t(boxes) * size_t(picture.planes);
  const uint32_t* first = columns + offset * size_t(picture.factor);
  const Divisor cut(uint32_t(rowCount * rest));
  for (int c = 0; c < 3; ++c) {
    uint32_t sum = 0;
    for (int x = 0; x < rest; ++x) sum += first[x * picture.planes + c];
    out[offset + c] = cut.mean(sum);
  }
  if (picture.planes == 4) out[offset + 3] = kOpaque;
}

void reduceBand(const Picture& picture, int firstOut, int lastOut) {
  const size_t outSamples = size_t(reducedSize(picture.width, picture.factor)) * size_t(picture.planes);
  const BoxMeans means = picture.planes == 4 ? meansFor<4>(picture.factor) : meansFor<3>(picture.factor);
  auto columns = std::make_unique_for_overwrite<uint32_t[]>(size_t(picture.width) * size_t(picture.planes));
  for (int y = firstOut; y < lastOut; ++y) {
    const int firstRow = y * picture.factor;
    const int rowCount = std::min(picture.factor, picture.height - firstRow);
    sumColumns(picture, firstRow, rowCount, columns.get());
    writeMeans(picture, means, rowCount, columns.get(), picture.out + size_t(y) * outSamples);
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
