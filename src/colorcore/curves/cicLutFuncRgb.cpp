#include "colorcore/curves/cicLutFuncRgb.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "colorcore/maths/cicMath.h"
#include "colorcore/parallel/cicParallelRows.h"

namespace CameraImageCore {

namespace {

// Where channel c of entry i lives in a planar or interleaved table.
int entryIndex(bool planar, int count, int i, int c) { return planar ? c * count + i : 3 * i + c; }

// Visits the sample points with the output index of each channel.
template <class Store>
void visitSamples(const LutFuncRgb& f, int count, bool planar, Store store) {
  double step = 1.0 / (count - 1);
  double x = 0.0;
  for (int i = 0; i < count; ++i) {
    double rgb[3];
    f.eval(x, rgb[0], rgb[1], rgb[2]);
    for (int c = 0; c < 3; ++c) store(entryIndex(planar, count, i, c), rgb[c]);
    x += step;
  }
}

// The sample positions as the serial walk adds them up. A block of entries
// cannot start its own sum where the walk would be without adding up all the
// steps before it, so the last walk is kept: editors export one size again
// and again.
std::shared_ptr<const std::vector<double>> samplePositions(int count) {
  static std::mutex mutex;
  static std::shared_ptr<const std::vector<double>> last;
  std::lock_guard<std::mutex> lock(mutex);
  if (last == nullptr || static_cast<int>(last->size()) != count) {
    auto positions = std::make_shared<std::vector<double>>(count);
    double step = 1.0 / (count - 1);
    double x = 0.0;
    for (int i = 0; i < count; ++i, x += step) (*positions)[i] = x;
    last = std::move(positions);
  }
  return last;
}

// 64 rows for a 65,536-entry table: when one thread is slower than the
// others (a busy core), the last row it holds ends the job only a little late.
constexpr int kEntriesPerRow = 1024;
// Entries evaluated together inside a row: the channels' values stay on the stack.
constexpr int kEntriesPerBatch = 256;

}  // namespace

LutFuncRgb::~LutFuncRgb() = default;

void LutFuncRgb::eval(double x, double& r, double& g, double& b) const {
  r = x;
  g = x;
  b = x;
}

void LutFuncRgb::evalMany(const double* x, int count, double* r, double* g, double* b) const {
  for (int i = 0; i < count; ++i) eval(x[i], r[i], g[i], b[i]);
}

void LutFuncRgb::sample(int count, double* out, bool planar) const {
  visitSamples(*this, count, planar, [out](int index, double v) { out[index] = v; });
}

void LutFuncRgb::sample16(int count, uint16_t* out, bool planar, int maxValue) const {
  sample16(count, out, planar, maxValue, ParallelRows());
}

void LutFuncRgb::sample16(int count, uint16_t* out, bool planar, int maxValue, const ParallelRows& rows) const {
  const std::shared_ptr<const std::vector<double>> positions = samplePositions(count);
  const double* x = positions->data();
  rows.run((count + kEntriesPerRow - 1) / kEntriesPerRow, [&](int row) {
    const int last = std::min(count, (row + 1) * kEntriesPerRow);
    for (int first = row * kEntriesPerRow; first < last; first += kEntriesPerBatch) {
      const int n = std::min(kEntriesPerBatch, last - first);
      double rgb[3][kEntriesPerBatch];
      evalMany(x + first, n, rgb[0], rgb[1], rgb[2]);
      for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < n; ++i) out[entryIndex(planar, count, first + i, c)] = toUnsigned16(rgb[c][i], maxValue);
      }
    }
  });
}

const LutFuncRgb* identityLutFuncRgb() {
  static const LutFuncRgb identity;
  return &identity;
}

}  // namespace CameraImageCore
