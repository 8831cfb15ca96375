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

// Adds the colour samples of one input row's whole boxes to their sums (the
// colours of the box row's output pixels, planes apart); alpha is left out.
using BoxRowAdder = void (*)(const uint16_t* row, int boxes, int factor, uint32_t* sums);

// With the factor and the layout known, the compiler unrolls a box's sums.
template <int kFactor, int kPlanes>
void addBoxes(const uint16_t* row, int boxes, int, uint32_t* sums) {
  for (int box = 0; box < boxes; ++box, row += kFactor * kPlanes, sums += kPlanes) {
    for (int c = 0; c < 3; ++c) {
      uint32_t sum = 0;
      for (int x = 0; x < kFactor; ++x) sum += row[x * kPlanes + c];
      sums[c] += sum;
    }
  }
}

template <int kPlanes>
void addAnyBoxes(const uint16_t* row, int boxes, int factor, uint32_t* sums) {
  for (int box = 0; box < boxes; ++box, row += factor * kPlanes, sums += kPlanes) {
    for (int c = 0; c < 3; ++c) {
      uint32_t sum = 0;
      for (int x = 0; x < factor; ++x) sum += row[x * kPlanes + c];
      sums[c] += sum;
    }
  }
}

template <int kPlanes>
BoxRowAdder adderFor(int factor) {
  switch (factor) {
    case 2:
      return addBoxes<2, kPlanes>;
    case 3:
      return addBoxes<3, kPlanes>;
    case 4:
      return addBoxes<4, kPlanes>;
    default:
      return addAnyBoxes<kPlanes>;
  }
}

// The whole boxes through the adder, the box cut at the right edge (as
// wide as the remaining columns) through the plain loop.
void addRow(const Picture& picture, BoxRowAdder adder, const uint16_t* row, uint32_t* sums) {
  const int boxes = picture.width / picture.factor;
  adder(row, boxes, picture.factor, sums);
  const int rest = picture.width - boxes * picture.factor;
  if (rest == 0) return;
  const uint16_t* first = row + size_t(boxes) * size_t(picture.factor) * size_t(picture.planes);
  uint32_t* last = sums + size_t(boxes) * size_t(picture.planes);
  for (int c = 0; c < 3; ++c)
    for (int x = 0; x < rest; ++x) last[c] += first[x * picture.planes + c];
}

// One output row from the sums of its boxes, rowCount input rows high.
void writeMeans(const Picture& picture, int rowCount, const uint32_t* sums, uint16_t* out) {
  const int boxes = picture.width / picture.factor;
  const int outWidth = reducedSize(picture.width, picture.factor);
  const Divisor full(uint32_t(rowCount * picture.factor));
  // The cut box's divisor, unused when no box is cut.
  const Divisor cut(uint32_t(rowCount * std::max(picture.width - boxes * picture.factor, 1)));
  for (int x = 0; x < outWidth; ++x, sums += picture.planes, out += picture.planes) {
    const Divisor& divisor = x < boxes ? full : cut;
    for (int c = 0; c < 3; ++c) out[c] = divisor.mean(sums[c]);
    if (picture.planes == 4) out[3] = kOpaque;
  }
}

void reduceBand(const Picture& picture, int firstOut, int lastOut) {
  const size_t inSamples = size_t(picture.width) * size_t(picture.planes);
  const size_t outSamples = size_t(reducedSize(picture.width, picture.factor)) * size_t(picture.planes);
  const BoxRowAdder adder = picture.planes == 4 ? adderFor<4>(picture.factor) : adderFor<3>(picture.factor);
  auto sums = std::make_unique_for_overwrite<uint32_t[]>(outSamples);
  for (int y = firstOut; y < lastOut; ++y) {
    std::fill_n(sums.get(), outSamples, 0u);
    const int firstRow = y * picture.factor;
    const int rowCount = std::min(picture.factor, picture.height - firstRow);
    for (int r = 0; r < rowCount; ++r)
      addRow(picture, adder, picture.rows + size_t(firstRow + r) * inSamples, sums.get());
    writeMeans(picture, rowCount, sums.get(), picture.out + size_t(y) * outSamples);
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
