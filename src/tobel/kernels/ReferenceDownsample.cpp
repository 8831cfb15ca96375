/*
 * Reduces a 16-bit plane by 4:3 or 8:3 with plain scalar code, one horizontal and one vertical
 * pass over an intermediate plane. Both entry points describe their reduction and hand it to
 * reduce, which copies and checks the filters, checks the input size and then picks fixed-point or
 * floating-point passes by filter length. Failures travel as exceptions up to reduce, which logs
 * them and returns 0. The checks and the allocation of the intermediate plane precede the first
 * write to the output.
 */
#include "tobel/kernels/ReferenceDownsample.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <new>
#include <vector>

#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "base/Stopwatch.h"
#include "tobel/matrix.h"

namespace {

constexpr int kPhases = 3;

// Output 3 * g + k is filtered from the window starting at input sample group * g + starts[k], in
// both directions.
struct Reduction {
  const char* timingLine;
  int group;            // input samples per group of three outputs
  int starts[kPhases];  // window starts of the phases inside a group
};

// 2 to the power 13, which scaledDown takes out again with its shift by 13 and its half of 4096;
// the three values must change together.
constexpr double kFixedScale = 8192.0;

// One row's taps scaled by 8192 and rounded so that they add up to the row's
// own sum rounded: each tap rounded alone (or truncated) leaves a unit-gain
// row short of 8192, and a flat plane would come out darker. The taps that
// rounding moved furthest take the difference, one code each.
std::vector<int64_t> fixedRow(const double* c, int n) {
  std::vector<int64_t> taps(size_t(n), 0);
  std::vector<double> error(size_t(n), 0.0);
  double sum = 0.0;
  int64_t total = 0;
  for (size_t i = 0; i < taps.size(); ++i) {
    const double scaled = c[i] * kFixedScale;
    taps[i] = std::llround(scaled);
    error[i] = scaled - double(taps[i]);
    sum += scaled;
    total += taps[i];
  }
  // Three taps of 1/3 scale to 2730.67 each and round to 2731, a total of 8193 against a sum of
  // 8192. That makes missing -1, and the first tap drops to 2730.
  const int64_t missing = std::llround(sum) - total;
  const int64_t step = missing > 0 ? 1 : -1;
  std::vector<size_t> order(taps.size());
  std::iota(order.begin(), order.end(), size_t(0));
  // Multiplying by step puts the taps with the largest leftover in the needed direction first. The
  // stable sort settles ties by position, so equal taps give the same result on each run.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return double(step) * error[a] > double(step) * error[b]; });
  int64_t left = missing;
  // One round is enough: no tap is off by more than a half, so n taps can miss the sum by at most
  // n / 2 codes.
  for (size_t k = 0; k < order.size() && left != 0; ++k, left -= step) taps[order[k]] += step;
  return taps;
}

// The quotient by 8192 rounded to nearest (halves up), for negative sums too.
int64_t scaledDown(int64_t sum) { return (sum + 4096) >> 13; }

// Filters as rows of doubles; checked for a matching 3 x N shape and finite taps.
struct Filters {
  // Copies the rows into contiguous vectors, tap i of phase k at k * taps + i, the layout the
  // accessors and the passes index by.
  Filters(const Tobel::matrix<double>& h, const Tobel::matrix<double>& v) : taps(h.aoi().dx) {
    if (v.aoi().dx != taps) throw ErrorValue(InternErr, "sizes of horizontal and vertical filters do not match");
    if (h.aoi().dy != kPhases || v.aoi().dy != kPhases)
      throw ErrorValue(InternErr, "downsample filters must be a set of 3 filters");
    for (int k = 0; k < kPhases; ++k)
      for (int i = 0; i < taps; ++i) {
        hor.push_back(h.line(k)[i]);
        ver.push_back(v.line(k)[i]);
        // fixedRow rounds with llround, which has no meaningful result for an infinity or a NaN.
        if (!std::isfinite(hor.back()) || !std::isfinite(ver.back()))
          throw ErrorValue(InternErr, "downsample filter taps must be finite numbers");
      }
  }
  double h(int k, int i) const { return hor[size_t(k * taps + i)]; }
  double v(int k, int i) const { return ver[size_t(k * taps + i)]; }
  // Taps in 13-bit fixed point, row by row.
  std::vector<int64_t> fixed(const std::vector<double>& f) const {
    std::vector<int64_t> out;
    for (int k = 0; k < kPhases; ++k) {
      // Each phase is balanced on its own because an output sample uses one row; balancing across
      // rows could leave the phases with different gains.
      const std::vector<int64_t> row = fixedRow(f.data() + size_t(k * taps), taps);
      out.insert(out.end(), row.begin(), row.end());
    }
    return out;
  }
  int taps;
  std::vector<double> hor, ver;
};

uint16_t clamp16(int64_t v) { return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, 65535)); }

// Fixed point: the horizontal pass keeps unclamped rounded quotients, transposed.
void fixedPointPasses(const Reduction& r, const Filters& f, const Tobel::matrix<unsigned short>& out,
                      const Tobel::matrix<unsigned short>& in, int gx, int gy) {
  const std::vector<int64_t> h = f.fixed(f.hor), v = f.fixed(f.ver);
  const int n = f.taps, lines = in.aoi().dy, columns = 3 * gx;
  // Wide signed values hold what negative taps produce below 0 or above 65535. Clamping here would
  // lose overshoot that the vertical taps may still cancel.
  std::vector<int64_t> mid(size_t(columns) * size_t(lines));
  Stopwatch watch;
  for (int y = 0; y < lines; ++y) {
    const unsigned short* line = in.line(y);
    for (int g = 0; g < gx; ++g)
      for (int k = 0; k < kPhases; ++k) {
        const unsigned short* w = line + r.group * g + r.starts[k];
        int64_t sum = 0;
        for (int i = 0; i < n; ++i) sum += h[size_t(k * n + i)] * w[i];
        // A column lies in consecutive elements, so the vertical pass can filter along memory. In
        // 4:3, column 4 (g = 1, k = 1) reads from sample 5. A sum of -4097 gives -1 and -4096
        // gives 0.
        mid[size_t(3 * g + k) * size_t(lines) + size_t(y)] = scaledDown(sum);
      }
  }
  const double horizontal = watch.lapSeconds();
  for (int x = 0; x < columns; ++x) {
    const int64_t* column = mid.data() + size_t(x) * size_t(lines);
    for (int g = 0; g < gy; ++g)
      for (int k = 0; k < kPhases; ++k) {
        const int64_t* w = column + r.group * g + r.starts[k];
        int64_t sum = 0;
        for (int i = 0; i < n; ++i) sum += v[size_t(k * n + i)] * w[i];
        out.line(3 * g + k)[x] = clamp16(scaledDown(sum));
      }
  }
  logDebug("%stiming : hor %f  ver %f  s", r.timingLine, horizontal, watch.lapSeconds());
}

// The intermediate plane stays in image order here, so the vertical pass steps by columns from one
// tap to the next. Sums run in double and are stored as float between the passes.
void floatingPointPasses(const Reduction& r, const Filters& f, const Tobel::matrix<unsigned short>& out,
                         const Tobel::matrix<unsigned short>& in, int gx, int gy) {
  const int n = f.taps, lines = in.aoi().dy, columns = 3 * gx;
  std::vector<float> mid(size_t(columns) * size_t(lines));
  for (int y = 0; y < lines; ++y)
    for (int g = 0; g < gx; ++g)
      for (int k = 0; k < kPhases; ++k) {
        const unsigned short* w = in.line(y) + r.group * g + r.starts[k];
        double sum = 0;
        for (int i = 0; i < n; ++i) sum += w[i] * f.h(k, i);
        mid[size_t(y) * size_t(columns) + size_t(3 * g + k)] = static_cast<float>(sum);
      }
  for (int x = 0; x < columns; ++x)
    for (int g = 0; g < gy; ++g)
      for (int k = 0; k < kPhases; ++k) {
        double s = 0;
        for (int i = 0; i < n; ++i)
          s += mid[size_t(r.group * g + r.starts[k] + i) * size_t(columns) + size_t(x)] * f.v(k, i);
        // The limits are applied before the cast, since converting an out-of-range double to
        // uint16_t is undefined. The cast truncates: 254.9 becomes 254.
        out.line(3 * g + k)[x] = s < 0 ? 0 : (s > 65535 ? 65535 : static_cast<uint16_t>(s));
      }
}

int reduce(const char* name, Reduction r, const Tobel::matrix<unsigned short>& out,
           const Tobel::matrix<unsigned short>& in, const Tobel::matrix<double>& hFilter,
           const Tobel::matrix<double>& vFilter, bool (*fixedLength)(int)) {
  try {
    const Filters f(hFilter, vFilter);
    // A negative start would place the first window before the beginning of a line.
    if (*std::min_element(r.starts, r.starts + kPhases) < 0)
      throw ErrorValue(InternErr, "phase starts must not be negative");
    // Whole groups only: an output 100 wide has 33 groups, so columns 0 to 98 are written and
    // column 99 keeps its content.
    const int gx = out.aoi().dx / 3, gy = out.aoi().dy / 3;
    const int maxStart = *std::max_element(r.starts, r.starts + kPhases);
    // The end of the furthest window in the last group. For 4:3 with 16 taps and 33 groups that is
    // 16 + 2 + 4 * 32 = 146 samples.
    const long minX = long(f.taps) + maxStart + long(r.group) * (gx - 1);
    const long minY = long(f.taps) + maxStart + long(r.group) * (gy - 1);
    if (in.aoi().dx < minX || in.aoi().dy < minY)
      throw ErrorValue(InternErr,
                       "input image %ldx%ld is to small for output image %ldx%ld and kernel size %ld, min. size "
                       "required is %ldx%ld",
                       long(in.aoi().dx), long(in.aoi().dy), long(out.aoi().dx), long(out.aoi().dy), long(f.taps),
                       minX, minY);
    // An output under three samples in either direction has no group to fill and counts as
    // success, but its input has already passed the size check.
    if (gx == 0 || gy == 0) return 1;
    if (fixedLength(f.taps))
      fixedPointPasses(r, f, out, in, gx, gy);
    else
      floatingPointPasses(r, f, out, in, gx, gy);
    return 1;
  } catch (const ErrorValue& e) {
    logError("Tobel.LibPureC.%s(): %s", name, e.message.c_str());
  } catch (const std::bad_alloc&) {
    logError("Tobel.LibPureC.%s(): %s", name, "out of memory for the intermediate plane");
  }
  return 0;
}

}  // namespace

int LibPureC_downsample0403(const Tobel::matrix<unsigned short>& out, const Tobel::matrix<unsigned short>& in,
                            const Tobel::matrix<double>& hFilter, const Tobel::matrix<double>& vFilter) {
  return reduce("downsample0403", Reduction{"XXXX ", 4, {0, 1, 2}}, out, in, hFilter, vFilter,
                [](int n) { return n == 16 || n == 24; });
}

// phaseStarts is read before any check and must point to three values. They need not be in order:
// reduce uses their minimum and maximum, and a larger start raises the input size required.
int LibPureC_downsample0803(const Tobel::matrix<unsigned short>& out, const Tobel::matrix<unsigned short>& in,
                            const Tobel::matrix<double>& hFilter, const Tobel::matrix<double>& vFilter,
                            const int32_t* phaseStarts) {
  return reduce("downsample0803",
                Reduction{"LibPureC_downsample0803 XXXX ", 8, {phaseStarts[0], phaseStarts[1], phaseStarts[2]}},
                out, in, hFilter, vFilter, [](int n) { return n == 24; });
}
