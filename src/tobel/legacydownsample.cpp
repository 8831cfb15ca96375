/*
 * Reduces an RGB image to roughly three quarters of its width and height. The source planes are
 * interleaved into one buffer, and the three filters are turned into nine kernels per direction,
 * one for each channel and phase. The filter step converts the kernels to integers and runs the
 * same generic pass twice, along the lines into a work plane and then along the columns back into
 * the buffer. Width and line count change during that step, so everything after it must index the
 * buffer with the new values.
 */
#include "tobel/legacydownsample.h"

#include <algorithm>
#include <memory>
#include <new>

#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "tobel/DownsampleFilter.h"
#include "tobel/VendiRGBImg.h"
#include "tobel/sincInterpolate.h"

namespace Tobel {

namespace {

constexpr int kTaps = 16;
constexpr int64_t kScale = 16384;

using Kernels = float[9][kTaps];

// Filters of any other length would be read past their end.
void requireSixteenTaps(const DownsampleFilter filters[3]) {
  for (int f = 0; f < 3; ++f)
    if (filters[f].taps.length() != kTaps)
      throw ErrorValue(InternErr, "old 4:3 downsampling needs filter of size 16, can't use %ld",
                       static_cast<long>(filters[f].taps.length()));
}

// Resamples the filter at k + shift, so a positive shift moves the kernel toward lower k. The taps
// must already be known to number 16, because only a bare pointer is passed on.
void shifted(const DownsampleFilter& filter, double shift, double out[kTaps]) {
  for (int k = 0; k < kTaps; ++k) out[k] = sincInterpolate16(k + shift, filter.taps.data());
}

// The three phases of one channel's kernels, sampled from t.
void phases(const double t[kTaps], float out[3][kTaps]) {
  // Outputs lie 4/3 inputs apart, but the window advances by only one input per phase. Lowering
  // the sampling position by 1/3 moves the kernel the missing 1/3 to the right. From phase 2 to
  // the next group the window advances by 2 and the position rises by 2/3, which again makes 4/3.
  const double positions[3] = {0.5, 1.0 / 6.0, -1.0 / 6.0};
  for (int p = 0; p < 3; ++p)
    for (int k = 0; k < kTaps; ++k) out[p][k] = static_cast<float>(sincInterpolate16(k + positions[p], t));
}

void buildKernels(const DownsampleFilter filters[3], Kernels& a, Kernels& b) {
  double t0[kTaps], t1[kTaps], t2[kTaps], t3[kTaps];
  shifted(filters[0], filters[0].shiftX, t0);
  shifted(filters[0], filters[0].shiftY, t1);
  shifted(filters[2], filters[2].shiftX, t2);
  shifted(filters[2], filters[2].shiftY, t3);
  phases(t0, a);
  phases(filters[1].taps.data(), a + 3);
  phases(t2, a + 6);
  phases(t1, b);
  // Filter 1 has no shift, so its three kernels are the same in both directions and are copied
  // instead of being computed again.
  std::copy(&a[3][0], &a[6][0], &b[3][0]);
  phases(t3, b + 6);
}

// The cast truncates toward zero: a coefficient of 0.5 becomes 8192, and one smaller in magnitude
// than 1/16384 becomes 0.
void toFixedPoint(const float k[][kTaps], int64_t out[9][kTaps]) {
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < kTaps; ++j) out[i][j] = static_cast<int64_t>(static_cast<double>(k[i][j]) * 16384.0);
}

// One pass over count lines of a plane of interleaved samples: step is the
// distance between the samples of a window, stride that between two lines'
// first samples (both in samples); outputs go to line i, position 3g + p.
struct Pass {
  int64_t groups;
  int64_t count;
  int64_t inStep, inStride, outStep, outStride;
};

uint16_t filtered(const uint16_t* window, int64_t step, const int64_t* taps) {
  int64_t sum = 0;
  for (int j = 0; j < kTaps; ++j) sum += static_cast<int64_t>(window[j * step]) * taps[j];
  // Negative taps can push the sum below 0 or above 65535, so the clamp has to come before the
  // narrowing cast. The division truncates: 24575 / 16384 gives 1.
  return static_cast<uint16_t>(std::clamp<int64_t>(sum / kScale, 0, 65535));
}

void runPass(const Pass& pass, const uint16_t* in, uint16_t* out, const int64_t taps[9][kTaps]) {
  for (int64_t i = 0; i < pass.count; ++i)
    for (int64_t g = 0; g < pass.groups; ++g)
      for (int p = 0; p < 3; ++p)
        for (int c = 0; c < 3; ++c)
          out[i * pass.outStride + (3 * g + p) * pass.outStep + c] =
              filtered(in + i * pass.inStride + (4 * g + p) * pass.inStep + c, pass.inStep, taps[p + 3 * c]);
}

// Keeps the last window inside the line: 100 samples give 21 groups, whose last read is at 4 * 20
// + 2 + 15 = 97. Short inputs would give a negative count, hence the lower bound of 0.
int64_t groupsOf(int64_t n) { return std::max<int64_t>((n - 15) / 4, 0); }

}  // namespace

double sincInterpolate16(double x, const double c[16]) { return sincInterpolate(x, c, kTaps); }

int downsampleInterleaved_4_3(uint16_t* buffer, int64_t& width, int64_t& lines, const float a[9][16],
                              const float b[9][16]) {
  int64_t ha[9][kTaps], hb[9][kTaps];
  toFixedPoint(a, ha);
  toFixedPoint(b, hb);
  const int64_t w = width, h = lines, gx = groupsOf(w), gy = groupsOf(h), outW = 3 * gx, outH = 3 * gy;
  // The second pass overwrites the buffer, so its input has to live elsewhere. The size of at
  // least 1 keeps an empty image from requesting a zero-length array.
  std::unique_ptr<uint16_t[]> work(new (std::nothrow) uint16_t[static_cast<size_t>(std::max<int64_t>(w * h * 3, 1))]);
  if (!work) {
    logError("Cannot allocate memory.");
    return -1;
  }
  // Lines of w pixels into lines of outW pixels.
  runPass(Pass{gx, h, 3, 3 * w, 3, 3 * outW}, buffer, work.get(), ha);
  // Columns of the work plane back into the buffer, lines of outW pixels.
  runPass(Pass{gy, outW, 3 * outW, 3, 3 * outW, 3}, work.get(), buffer, hb);
  // The sizes are changed only on success; after a failed allocation the caller still has the old
  // ones.
  width = outW;
  lines = outH;
  return 0;
}

bool downsampleRGB_4_3_old(VendiRGBImg<unsigned short>& dst, const VendiRGBImg<unsigned short>& src,
                           const DownsampleFilter filters[3]) {
  try {
    // The planes are read and written with the red plane's sizes.
    src.checkConsistency("downsampleRGB_4_3_old");
    dst.checkConsistency("downsampleRGB_4_3_old");
    int64_t w = src.R.m_aoi.dx, h = src.R.m_aoi.dy;
    std::unique_ptr<uint16_t[]> buffer(new (std::nothrow)
                                           uint16_t[static_cast<size_t>(std::max<int64_t>(3 * w * h, 1))]);
    if (!buffer) throw ErrorValue(InternErr, "can't allocate interleaved buffer");
    requireSixteenTaps(filters);
    Kernels a, b;
    buildKernels(filters, a, b);
    for (int64_t y = 0; y < h; ++y)
      for (int64_t x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c) buffer[static_cast<size_t>((y * w + x) * 3 + c)] = src.plane(c).line(int32_t(y))[x];
    // The callee has already logged its failure, so nothing is logged here. On success w and h now
    // hold the result's size.
    if (downsampleInterleaved_4_3(buffer.get(), w, h, a, b) != 0) return false;
    const int64_t rows = std::min<int64_t>(dst.R.m_aoi.dy, h), columns = std::min<int64_t>(dst.R.m_aoi.dx, w);
    for (int64_t y = 0; y < rows; ++y)
      for (int c = 0; c < 3; ++c) {
        unsigned short* line = dst.plane(c).line(int32_t(y));
        // w is the reduced width here, since the result is packed at the start of the buffer.
        for (int64_t x = 0; x < columns; ++x) line[x] = buffer[static_cast<size_t>((y * w + x) * 3 + c)];
      }
    return true;
  } catch (const ErrorValue& e) {
    logError("old 4:3 downsampling failed: %s", e.message.c_str());
    return false;
  }
}

}  // namespace Tobel
