/*
 * Reduces or filters 16-bit planes with kernels computed on the fly from a sampled filter, one
 * kernel row per output phase and separately for the horizontal and vertical direction. A plane
 * call resamples the taps at the phase positions, normalises the rows and then hands planes and
 * kernels to the kernel library, whose current id decides between reference and vector arithmetic.
 * On the vector path a size query must come first, since its answer drives both the room check and
 * the temporary buffer. The three-colour calls reduce both image classes to plane pointers and
 * repeat the plane call until one fails. The nearest-neighbour reduction needs neither filter nor
 * library.
 */
#include "tobel/reductions/VendiMatrixIP_downsample.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>

#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "base/Stopwatch.h"
#include "tobel/Alignment.h"
#include "tobel/DownsampleFilter.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/VendiRGBImg.h"
#include "tobel/img.h"
#include "tobel/kernels/LibManager.h"
#include "tobel/kernels/ReferenceDownsample.h"
#include "tobel/matrix.h"
#include "tobel/sincInterpolate.h"

namespace Tobel {

namespace {

using Plane = matrix<unsigned short>;
using Kernels = matrix<double>;

// Appears in the "called by" line that wrapped adds to an error message.
constexpr const char* kSourceFile = "VendiMatrixIP_downsample";

// Where the three phases of an N:3 cycle sit relative to their windows.
struct Cycle {
  // The value callers pass as cycle; it selects the row of shifts and need not be the N of N:3.
  int code;
  double shifts[3];
};

// A shift moves the filter's centre to a later tap, in units of input pixels. The shifts of code
// 81 are those of code 8 plus 4/3: -1/2 + 4/3 = 0.8333, 1/6 + 4/3 = 1.5 and -1/6 + 4/3 = 1.1667.
constexpr Cycle kCycles[] = {
    {4, {-0.5, -1.0 / 6.0, 1.0 / 6.0}},
    {8, {-0.5, 1.0 / 6.0, -1.0 / 6.0}},
    {81, {0.8333333333333333, 1.5, 1.1666666666666665}},
};
// Added to the shifts of code 8, these starts give evenly spaced positions: 0 - 1/2, 2 + 1/6, 5 -
// 1/6 and, one cycle on, 8 - 1/2, with 8/3 between neighbours. Changing a start therefore needs
// the matching change in the shifts.
constexpr int32_t kPhaseStarts0803[3] = {0, 2, 5};

// Keeps the error code and appends one line to the message, so nested calls build up a trail with
// the innermost failure first. The old message goes in through %s, so a percent sign in it is not
// read as a format.
ErrorValue wrapped(const ErrorValue& inner, int line) {
  return ErrorValue(inner.code, "%s\n  (called by %s:%d)", inner.message.c_str(), kSourceFile, line);
}

// One row per output phase, one column per tap.
Kernels kernelMatrix(int32_t rows, int32_t taps) {
  Kova::Memory::StandardMemAllocator allocator;
  return Kernels(rows, taps, Alignment(64, 16, 0, 8, 1), allocator);
}

// Each row divided by its sum; a row that sums to 0 or to no finite value
// cannot become a kernel of unit gain and is refused.
ErrorValue normaliseRows(Kernels& kernels, const char* name) {
  for (int32_t r = 0; r < kernels.m_aoi.dy; ++r) {
    double* row = kernels.line(r);
    double sum = 0.0;
    for (int32_t j = 0; j < kernels.m_aoi.dx; ++j) sum += row[j];
    // A row such as 1, -1 sums to 0, and a NaN or infinite tap makes the sum non-finite; dividing
    // by either would spread invalid values over the row. Rows before this one are already scaled
    // by then, so the callers drop the matrix on an error.
    if (sum == 0.0 || !std::isfinite(sum))
      return ErrorValue(ParamErr, "%s kernel row %ld sums to %g and cannot be normalised", name, static_cast<long>(r),
                        sum);
    // A row of 1, 2, 1 becomes 0.25, 0.5, 0.25, which keeps the level of a uniform area.
    for (int32_t j = 0; j < kernels.m_aoi.dx; ++j) row[j] /= sum;
  }
  return ErrorValue();
}

// The filter's taps resampled at its shift.
vec<double> shiftedTaps(const DownsampleFilter& filter, double shift) {
  // Tap i takes the curve's value at i + shift, so a positive shift moves the filter towards lower
  // indices. Positions outside the taps are interpolated as if the samples there were 0, and the
  // length stays the same.
  vec<double> out(filter.taps.length());
  for (int32_t i = 0; i < out.length(); ++i) out[i] = sincInterpolate(i + shift, filter.taps);
  return out;
}

// m_aoi_offs counts bytes and a pixel takes two, so 32 bytes are 16 pixels. A negative offset
// counts as no padding.
size_t paddingPixels(const Plane& p) { return static_cast<size_t>(std::max(p.m_aoi_offs, 0) / 2); }
// Bytes from one line to the next: 120 pixels followed by 16 bytes of padding give 256.
size_t pitchOf(const Plane& p) { return static_cast<size_t>(p.m_aoi_offs) + 2 * static_cast<size_t>(p.m_aoi_dx); }

// What the kernel library's size query asks of the planes.
struct Required {
  size_t outMinX = 0, outMinY = 0, tempSize = 0, inValidX = 0, inValidY = 0, inMinX = 0, inMinY = 0;
};

// The refusals of the room checks; inPad null skips the input padding check.
struct RoomTexts {
  // refuseRoom fills the first four formats with the plane's AOI size and then the required size,
  // width before height in both pairs. The internal one gets the required valid size and then the
  // required minimum size.
  const char* outLines;
  const char* outPad;
  const char* inLines;
  const char* inPad;
  const char* internal;
};

constexpr RoomTexts kRoomN3 = {
    "SIMD unit needs extra dummy lines in the output data (out image = %ldx%ld, required=%ldx%ld",
    "SIMD unit needs extra pad bytes in the output data  (out image = %ldx%ld, required=%ldx%ld",
    "SIMD unit needs extra dummy lines in the input data (in image = %ldx%ld, required=%ldx%ld",
    "SIMD unit need extra pad bytes in the input data (in image=%ldx%ld, required=%ldx%ld",
    "internal error: required input valid size is %ldx%ld, larger than required minimun size of %ldx%ld"};

constexpr RoomTexts kRoom88 = {
    "SIMD unit needs extra dummy lines in the output data (out image = %ldx%ld, required=%zdx%zd)",
    "SIMD unit needs extra pad bytes in the output data  (out image = %ldx%ld, required=%zdx%zd)",
    "SIMD unit needs extra dummy lines in the input data (in image = %ldx%ld, required=%zdx%zd)", nullptr,
    "internal error: required input valid size is %zdx%zd, larger than required minimun size of %zdx%zd)"};

long asLong(size_t v) { return static_cast<long>(v); }

ErrorValue refuseRoom(const char* format, const Plane& p, size_t x, size_t y) {
  return ErrorValue(DataErr, format, static_cast<long>(p.m_aoi.dx), static_cast<long>(p.m_aoi.dy), asLong(x),
                    asLong(y));
}

// Missing columns may be made up from the padding, missing lines may not: an AOI 100 pixels wide
// with 32 bytes of padding has room for 116 columns, but its height counts as it is. The last test
// concerns the query's own answer, where the valid input size must fit within the minimum input
// size. This has to pass before runLibrary, which makes no checks of its own.
ErrorValue checkRoom(const Plane& out, const Plane& in, const Required& r, const RoomTexts& texts) {
  if (static_cast<int64_t>(r.outMinY) > out.m_aoi.dy) return refuseRoom(texts.outLines, out, r.outMinX, r.outMinY);
  if (r.outMinX > static_cast<size_t>(out.m_aoi.dx) + paddingPixels(out))
    return refuseRoom(texts.outPad, out, r.outMinX, r.outMinY);
  if (static_cast<int64_t>(r.inMinY) > in.m_aoi.dy) return refuseRoom(texts.inLines, in, r.inMinX, r.inMinY);
  if (texts.inPad && r.inMinX > static_cast<size_t>(in.m_aoi.dx) + paddingPixels(in))
    return refuseRoom(texts.inPad, in, r.inMinX, r.inMinY);
  if (r.inValidX > r.inMinX || r.inValidY > r.inMinY)
    return ErrorValue(DataErr, texts.internal, asLong(r.inValidX), asLong(r.inValidY), asLong(r.inMinX),
                      asLong(r.inMinY));
  return ErrorValue();
}

// Runs a kernel-library filter over the two planes: the input as its AOI
// (pitch x lines bytes), the output as its AOI plus the padding pixels the
// room check allowed the library to write.
using LibraryFilter = std::function<int32_t(LUMORA_MANAGER_BUFFER_ARGS)>;

int32_t runLibrary(const LibraryFilter& filter, Plane& out, const Plane& in, void* temp, size_t tempSize) {
  const size_t inPitch = pitchOf(in), outPitch = pitchOf(out);
  const size_t inX = static_cast<size_t>(in.m_aoi.dx), inY = static_cast<size_t>(in.m_aoi.dy);
  const size_t outX = static_cast<size_t>(out.m_aoi.dx), outY = static_cast<size_t>(out.m_aoi.dy);
  // The input's AOI size is given twice. For the output, the size widened by the padding goes
  // first and the bare AOI size second, so the two output pairs must not be swapped.
  return filter(in.m_aoi_memstart, inPitch * inY, inPitch, inX, inY, inX, inY, out.m_aoi_memstart, outPitch * outY,
                outPitch, outX + paddingPixels(out), outY, outX, outY, temp, tempSize);
}

// Here cycle is 4 or 8, as code 81 has been mapped to 8 by the caller. This path needs no size
// query, no room check and no temporary buffer.
ErrorValue reduceWithReference(int cycle, Plane& out, const Plane& in, const Kernels& h, const Kernels& v,
                               int32_t verbosity) {
  Stopwatch watch;
  const int ok = cycle == 4 ? LibPureC_downsample0403(out, in, h, v)
                            : LibPureC_downsample0803(out, in, h, v, kPhaseStarts0803);
  if (verbosity >= 1)
    logDebug("BENCH: Tobel::downsample_N_3() : downsampling itself %.2f ms", watch.elapsedMilliseconds());
  // The reference routines answer nonzero for success, the opposite of the vector calls, where 0
  // is success.
  if (!ok) return ErrorValue(DataErr, "4:3 downsample failed");
  return ErrorValue();
}

// Takes the library's steps in the order they depend on each other: the query fills r, checkRoom
// compares r with the planes, r.tempSize sizes the buffer, and then the filter runs. A failure in
// the first three returns with the output untouched.
ErrorValue reduceWithVectorSet(int cycle, int32_t taps, Plane& out, const Plane& in, const Kernels& h,
                               const Kernels& v, int32_t verbosity) {
  Required r;
  if (LibManager::GetInputSize0N03(cycle, static_cast<size_t>(out.m_aoi.dx), static_cast<size_t>(out.m_aoi.dy),
                                   &r.outMinX, &r.outMinY, &r.tempSize, &r.inValidX, &r.inValidY, &r.inMinX,
                                   &r.inMinY, taps) != 0)
    return ErrorValue(DataErr, "failed to get input size for filter size %ld", static_cast<long>(taps));
  ErrorValue room = checkRoom(out, in, r, kRoomN3);
  if (room.isError) return room;
  // The buffer is not released here, as it belongs to the library and is shared with other calls.
  void* temp = LibManager::GetDownSampleTemp(r.tempSize, verbosity);
  if (!temp) return ErrorValue(DataErr, "cannot allocate temporary buffer");
  // Started after the query and the buffer request, so the logged time covers the filter run
  // alone.
  Stopwatch watch;
  const int32_t result = runLibrary(
      [&](LUMORA_MANAGER_BUFFER_ARGS) {
        return LibManager::downsample0N03(cycle, inBuffer, inSize, inPitch, inValidX, inValidY, inMaxX, inMaxY,
                                          outBuffer, outSize, outPitch, outMaxX, outMaxY, outValidX, outValidY, temp,
                                          tempSize, h, v);
      },
      out, in, temp, r.tempSize);
  if (verbosity >= 1)
    logDebug("BENCH: Tobel::downsample_N_3() : downsampling itself %.2f ms", watch.elapsedMilliseconds());
  if (result != 0) return ErrorValue(DataErr, "4:3 downsample failed");
  return ErrorValue();
}

// The three colour planes in turn; the first failure is returned with the
// caller's line, later planes are left alone.
using PlaneStep = std::function<ErrorValue(Plane& out, const Plane& in, int colour)>;

ErrorValue eachColour(Plane* const out[3], const Plane* const in[3], const PlaneStep& step, int line) {
  for (int c = 0; c < 3; ++c) {
    // The colour index lets the step pick the filter that belongs to the plane.
    const ErrorValue e = step(*out[c], *in[c], c);
    if (e.isError) return wrapped(e, line);
  }
  return ErrorValue();
}

// Brings both image classes to the same two pointer arrays in R, G, B order, so the loops over
// colours exist once. It owns nothing, and the images must outlive it. The img constructor takes
// planes 0 to 2 without a test, so hasThreeColours has to be asked first; a VendiRGBImg has its
// three planes as members.
struct ImgPlanes {
  ImgPlanes(img<unsigned short>& o, const img<unsigned short>& i)
      : out{&o[0], &o[1], &o[2]}, in{&i[0], &i[1], &i[2]} {}
  ImgPlanes(VendiRGBImg<unsigned short>& o, const VendiRGBImg<unsigned short>& i)
      : out{&o.R, &o.G, &o.B}, in{&i.R, &i.G, &i.B} {}
  Plane* out[3];
  const Plane* in[3];
};

// Images may hold more than three planes; those after the third are neither read nor written.
bool hasThreeColours(const img<unsigned short>& out, const img<unsigned short>& in) {
  return out.dc() >= 3 && in.dc() >= 3;
}

// The time is logged when all three planes succeed. The line is the public caller's, so the
// message points there and not at this helper.
ErrorValue filterEachColour(const ImgPlanes& planes, const DownsampleFilter filters[3], int line) {
  Stopwatch watch;
  ErrorValue e = eachColour(
      planes.out, planes.in, [&](Plane& o, const Plane& i, int c) { return Filter_8_8(o, i, filters[c]); }, line);
  if (!e.isError) logDebug("BENCH: Tobel::FilterRGB_8_8() : downsampling RGB %.2f ms", watch.elapsedMilliseconds());
  return e;
}

using PlaneReduction = ErrorValue (*)(Plane&, const Plane&, const DownsampleFilter&);

// The plane reductions passed in add their own "called by" line to an error, and eachColour adds a
// second one for the colour call.
ErrorValue reduceEachColour(const ImgPlanes& planes, PlaneReduction reduction, const DownsampleFilter filters[3],
                            int line) {
  return eachColour(
      planes.out, planes.in, [&](Plane& o, const Plane& i, int c) { return reduction(o, i, filters[c]); }, line);
}

// downsample_NN returns its errors unwrapped, so a failure here carries a single "called by" line.
ErrorValue nearestEachColour(const ImgPlanes& planes, int line) {
  return eachColour(
      planes.out, planes.in, [](Plane& o, const Plane& i, int) { return downsample_NN(o, i); }, line);
}

// The 8:3 kernels step lines by the plane's pitch, so plane 0 of both images
// must have no more line length than its pixels and padding.
ErrorValue checkPitch(const Plane& p, const char* format) {
  // Both sides are in bytes: 100 pixels with 28 bytes of padding need a line length of 228.
  const int32_t computed = p.m_aoi_offs + 2 * p.m_aoi_dx;
  if (p.m_aoi_memlinelen != computed)
    return ErrorValue(format, static_cast<long>(p.m_aoi_memlinelen), static_cast<long>(computed));
  return ErrorValue();
}

}  // namespace

// Builds the kernels in two resampling steps, first by the filter's own shift, then by the shift
// of the phase. The horizontal kernels come from shiftX and the vertical ones from shiftY; the
// phase shifts are the same in both directions.
ErrorValue downsample_N_3(int cycle, Plane& out, const Plane& in, const DownsampleFilter& filter) {
  const int32_t taps = filter.taps.length();
  if (taps != 16 && taps != 24)
    return ErrorValue(ParamErr, "unsupported filter length %ld (only 16 and 24 are implemented)",
                      static_cast<long>(taps));
  const vec<double> s = shiftedTaps(filter, filter.shiftX), r = shiftedTaps(filter, filter.shiftY);
  Kernels h = kernelMatrix(3, taps), v = kernelMatrix(3, taps);
  const Cycle* c = std::find_if(std::begin(kCycles), std::end(kCycles), [&](const Cycle& k) { return k.code == cycle; });
  if (c == std::end(kCycles))
    return ErrorValue(DataErr, "unsupported downsample cycle %ld:3, only 4:3 and 8:3 are implemented",
                      static_cast<long>(cycle));
  // For cycle 4 the three phases read the curve at j + 1/2, j + 1/6 and j - 1/6. A 16-tap filter
  // centred at 7.5 is therefore centred at 7 in phase 0.
  for (int p = 0; p < 3; ++p)
    for (int32_t j = 0; j < taps; ++j) {
      h.line(p)[j] = sincInterpolate(j - c->shifts[p], s);
      v.line(p)[j] = sincInterpolate(j - c->shifts[p], r);
    }
  // Resampling between the taps and cutting off at the ends changes the sum of a row, so each
  // phase would otherwise have a slightly different gain and leave a pattern that repeats every
  // three pixels.
  ErrorValue e = normaliseRows(h, "horizontal");
  if (!e.isError) e = normaliseRows(v, "vertical");
  if (e.isError) return e;
  // The 4/3 pixel offset of code 81 is already in the kernels, so from here on it runs as a plain
  // 8:3 reduction.
  const int effective = cycle == 81 ? 8 : cycle;
  const int32_t verbosity = LibManager::debugLevel();
  if (LibManager::libraryId() == LibManager::LibPureC) return reduceWithReference(effective, out, in, h, v, verbosity);
  return reduceWithVectorSet(effective, taps, out, in, h, v, verbosity);
}

ErrorValue downsample_4_3(Plane& out, const Plane& in, const DownsampleFilter& filter) {
  const ErrorValue e = downsample_N_3(4, out, in, filter);
  return e.isError ? wrapped(e, __LINE__) : e;
}

ErrorValue downsample_8_3(Plane& out, const Plane& in, const DownsampleFilter& filter) {
  const ErrorValue e = downsample_N_3(8, out, in, filter);
  return e.isError ? wrapped(e, __LINE__) : e;
}

// Compared with downsample_8_3, the kernel centres sit 4/3 tap later in both directions.
ErrorValue downsample_Proxy(Plane& out, const Plane& in, const DownsampleFilter& filter) {
  const ErrorValue e = downsample_N_3(81, out, in, filter);
  return e.isError ? wrapped(e, __LINE__) : e;
}

// Works without averaging: each output pixel copies one input pixel, found by scaling its index
// and truncating. Ten columns reduced to four have a step of 9 / 3 = 3 and take columns 0, 3, 6
// and 9; equal sizes give a step of 1 and a plain copy. An output without lines or columns
// succeeds with nothing written.
ErrorValue downsample_NN(Plane& out, const Plane& in) {
  const int32_t outX = out.m_aoi.dx, outY = out.m_aoi.dy, inX = in.m_aoi.dx, inY = in.m_aoi.dy;
  if (inX < outX || inY < outY)
    return ErrorValue(DataErr,
                      "can't downsample since output image size [%ld][%ld] is larger than input image size [%ld][%ld]",
                      static_cast<long>(outY), static_cast<long>(outX), static_cast<long>(inY),
                      static_cast<long>(inX));
  // One output line or column has no step to divide by: it takes the first.
  const float rowStep = outY > 1 ? static_cast<float>(inY - 1) / static_cast<float>(outY - 1) : 0.0f;
  const float colStep = outX > 1 ? static_cast<float>(inX - 1) / static_cast<float>(outX - 1) : 0.0f;
  for (int32_t y = 0; y < outY; ++y) {
    // The limit catches a float product that rounds up past the last line. It cannot turn
    // negative, since the size test above ensures an input line for any output line.
    const int32_t sy = std::min(static_cast<int32_t>(static_cast<float>(y) * rowStep), inY - 1);
    const unsigned short* src = in.line(sy);
    unsigned short* dst = out.line(y);
    for (int32_t x = 0; x < outX; ++x)
      dst[x] = src[std::min(static_cast<int32_t>(static_cast<float>(x) * colStep), inX - 1)];
  }
  return ErrorValue();
}

// Keeps the size and uses eight phases instead of three. The filter's shift goes straight into the
// sampling position, so the taps are resampled once and not twice as in downsample_N_3.
ErrorValue Filter_8_8(Plane& out, const Plane& in, const DownsampleFilter& filter) {
  Stopwatch total;
  const int32_t taps = filter.taps.length();
  Kernels h = kernelMatrix(8, taps), v = kernelMatrix(8, taps);
  Stopwatch kernelWatch;
  // The position depends on j - i, so before normalisation each row is the one above it moved by
  // one tap. With 24 taps centred at 11.5 and no shift, phase 0 is centred at tap 8 and phase 7 at
  // tap 15.
  for (int i = 0; i < 8; ++i)
    for (int32_t j = 0; j < taps; ++j) {
      h.line(i)[j] = sincInterpolate(j + 3.5 - i + filter.shiftX, filter.taps);
      v.line(i)[j] = sincInterpolate(j + 3.5 - i + filter.shiftY, filter.taps);
    }
  ErrorValue e = normaliseRows(h, "horizontal");
  if (!e.isError) e = normaliseRows(v, "vertical");
  if (e.isError) return e;
  const double kernelMs = kernelWatch.elapsedMilliseconds();
  if (LibManager::libraryId() == LibManager::LibPureC)
    return ErrorValue("Filter_8_8() not yet implemented for LibPureC");
  // The size query below is asked for 24 taps, so kernels of another width must not get past this
  // point.
  if (taps != 24)
    return ErrorValue(InternErr, "Filter_8_8(): the kernel library filters 8:8 with 24 taps only, not %ld",
                      static_cast<long>(taps));
  const int32_t verbosity = LibManager::debugLevel();
  Stopwatch queryWatch;
  Required r;
  if (LibManager::GetInputSize0808(static_cast<size_t>(out.m_aoi.dx), static_cast<size_t>(out.m_aoi.dy), &r.outMinX,
                                   &r.outMinY, &r.tempSize, &r.inValidX, &r.inValidY, &r.inMinX, &r.inMinY, 24) != 0)
    return ErrorValue(DataErr, "failed to get input size for filter88");
  const double queryMs = queryWatch.elapsedMilliseconds();
  // Must precede the filter run, because the library is told that it may write into the output's
  // padding.
  ErrorValue room = checkRoom(out, in, r, kRoom88);
  if (room.isError) return room;
  void* temp = LibManager::GetDownSampleTemp(r.tempSize, verbosity);
  if (!temp) return ErrorValue(DataErr, "cannot allocate temporary buffer");
  Stopwatch filterWatch;
  const int32_t result = runLibrary(
      [&](LUMORA_MANAGER_BUFFER_ARGS) {
        return LibManager::downsample0808(inBuffer, inSize, inPitch, inValidX, inValidY, inMaxX, inMaxY, outBuffer,
                                          outSize, outPitch, outMaxX, outMaxY, outValidX, outValidY, temp, tempSize,
                                          h, v);
      },
      out, in, temp, r.tempSize);
  const double filterMs = filterWatch.elapsedMilliseconds();
  if (result != 0) return ErrorValue(DataErr, "8:8 filter failed");
  // The total also includes the room check and the buffer request, so it can exceed the sum of the
  // three parts.
  if (verbosity >= 1)
    logDebug("Tobel::Filter_8_8()=%4.2f,  IPKernel=%4.2f,  GetInputSize=%4.2f,  Filter0808=%4.2f [ms]",
             total.elapsedMilliseconds(), kernelMs, queryMs, filterMs);
  return ErrorValue();
}

ErrorValue FilterRGB_8_8(img<unsigned short>& out, const img<unsigned short>& in, const DownsampleFilter filters[3]) {
  // Has to come before ImgPlanes, which takes planes 0 to 2 unconditionally.
  if (!hasThreeColours(out, in)) return ErrorValue("FilterRGB_8_8() need images with at least 3 color channels");
  return filterEachColour(ImgPlanes(out, in), filters, __LINE__);
}

ErrorValue downsampleRGB_4_3(img<unsigned short>& out, const img<unsigned short>& in,
                             const DownsampleFilter filters[3]) {
  if (!hasThreeColours(out, in)) return ErrorValue("downsampleRGB_4_3 needs images with at least 3 color channels");
  Stopwatch watch;
  const ErrorValue e = reduceEachColour(ImgPlanes(out, in), downsample_4_3, filters, __LINE__);
  if (!e.isError) logDebug("DOWNSAMPLE BENCH: downsampleRGB_4_3() : %.2f ms", watch.elapsedMilliseconds());
  return e;
}

ErrorValue downsampleRGB_8_3(img<unsigned short>& out, const img<unsigned short>& in,
                             const DownsampleFilter filters[3]) {
  if (!hasThreeColours(out, in)) return ErrorValue("downsampleRGB_8_3() need images with at least 3 color channels");
  // Both pitches are tested before the first plane is reduced, so a mismatch leaves the output as
  // it was.
  ErrorValue e = checkPitch(in[0], "downsampleRGB_8_3() input pitch not consistent : %ld != %ld");
  if (!e.isError) e = checkPitch(out[0], "downsampleRGB_8_3() output pitch not consistent : %ld != %ld");
  if (e.isError) return e;
  return reduceEachColour(ImgPlanes(out, in), downsample_8_3, filters, __LINE__);
}

ErrorValue downsampleRGB_NN(img<unsigned short>& out, const img<unsigned short>& in) {
  if (!hasThreeColours(out, in)) return ErrorValue("downsampleRGB_NN needs images with a least 3 color channels");
  return nearestEachColour(ImgPlanes(out, in), __LINE__);
}

ErrorValue downsampleRGB_Proxy(img<unsigned short>& out, const img<unsigned short>& in,
                               const DownsampleFilter filters[3]) {
  if (!hasThreeColours(out, in)) return ErrorValue("downsampleRGB_Proxy needs images with at least 3 color channels");
  return reduceEachColour(ImgPlanes(out, in), downsample_Proxy, filters, __LINE__);
}

// No colour count is tested in the overloads for this class, as R, G and B are members.
ErrorValue FilterRGB_8_8(VendiRGBImg<unsigned short>& out, const VendiRGBImg<unsigned short>& in,
                         const DownsampleFilter filters[3]) {
  return filterEachColour(ImgPlanes(out, in), filters, __LINE__);
}

// Goes through the img overload and so shares its timing message. The line number in an error is
// the one in that overload.
ErrorValue downsampleRGB_4_3(VendiRGBImg<unsigned short>& out, const VendiRGBImg<unsigned short>& in,
                             const DownsampleFilter filters[3]) {
  img<unsigned short> outView(&out.R, &out.G, &out.B);
  const img<unsigned short> inView(&in.R, &in.G, &in.B);
  return downsampleRGB_4_3(outView, inView, filters);
}

ErrorValue downsampleRGB_8_3(VendiRGBImg<unsigned short>& out, const VendiRGBImg<unsigned short>& in,
                             const DownsampleFilter filters[3]) {
  return reduceEachColour(ImgPlanes(out, in), downsample_8_3, filters, __LINE__);
}

ErrorValue downsampleRGB_NN(VendiRGBImg<unsigned short>& out, const VendiRGBImg<unsigned short>& in) {
  return nearestEachColour(ImgPlanes(out, in), __LINE__);
}

ErrorValue downsampleRGB_Proxy(VendiRGBImg<unsigned short>& out, const VendiRGBImg<unsigned short>& in,
                               const DownsampleFilter filters[3]) {
  return reduceEachColour(ImgPlanes(out, in), downsample_Proxy, filters, __LINE__);
}

}  // namespace Tobel
