// Portable polyphase kernels in the shape of 128-bit vector code: 16-bit
// taps, halved samples and 32-bit sums, blocks of 8 input samples.

#include "tobel/kernels/PolyphaseDownsample.h"

#include <cstdio>
#include <cstdlib>

#include "tobel/kernels/PolyphaseEngine.h"

using namespace PolyphaseEngine;

namespace {

// Equals 65534 x 8192. Larger sums become 65535 in filtered, which keeps the shifted value within
// 16 bits for any rounding below 16384.
constexpr int64_t kSumLimit = 0x1FFFC000;

// One output sample: the dot product of n taps with halved samples. Halving and the shift by 13
// together make a tap sum of 16384 a gain of 1: samples of 1000 give 500 x 16384 = 8192000, and
// 8192000 / 8192 = 1000 before rounding. Both clips test the sum before rounding is added.
uint16_t filtered(const uint16_t* window, const int16_t* taps, int n, int64_t rounding) {
  int64_t sum = 0;
  for (int i = 0; i < n; ++i) sum += static_cast<int64_t>(taps[i]) * (window[i] >> 1);
  if (sum < 0) return 0;
  if (sum > kSumLimit) return 65535;
  return static_cast<uint16_t>((sum + rounding) >> 13);
}

// Runs one pass and stores it transposed, so output index o selects a line of dst and source line
// y a column. The vertical filtering can then be a second run of the same horizontal code over the
// temporary plane.
void plainPass(const KernelKind& kind, int, const uint16_t* src, size_t srcPitch, uint16_t* dst, size_t dstPitch,
               size_t limitX, size_t limitY, const PhaseTaps& taps, int32_t dbgLvl) {
  const PassShape& shape = *kind.shape;
  if (dbgLvl > 0) {
    std::printf("%s", kind.passBanner);
    std::printf("  Src = %p,  SrcPitch = %zu,  Dst = %p,  DstPitch = %zu,  LimitX = %zu,  LimitY = %zu\n",
                static_cast<const void*>(src), srcPitch, static_cast<void*>(dst), dstPitch, limitX, limitY);
    if (shape.outputs == 3) printTaps(shape, taps);
  }
  forEachWindow(shape, src, srcPitch, limitX, limitY, [&](size_t o, size_t y, const uint16_t* window, int k) {
    *transposed(dst, dstPitch, o, y) = filtered(window, taps.t[k], shape.taps, shape.rounding);
    return true;
  });
}

// Sizes for 4:3 in whole blocks of 8 inputs and 6 outputs per direction. For 100 outputs and 16
// taps that is 17 blocks, at least 102 outputs and 8 x 17 + 14 = 150 inputs; extra is the reach of
// the windows past the blocks.
Geometry geometry0403(size_t outX, size_t outY, size_t extra, size_t maxYExtra, size_t tempExtra, bool tempY4) {
  Geometry g{};
  g.blk8X = ceilDiv(outX, 6);
  g.blk8Y = ceilDiv(outY, 6);
  g.needInX = 8 * g.blk8X + extra;
  g.needInY = 8 * g.blk8Y + extra;
  g.needMaxY = 8 * g.blk8Y + maxYExtra;
  // The temporary plane is transposed: its width comes from the vertical block count and its
  // height from the horizontal one.
  g.tempX = down16(8 * g.blk8Y + tempExtra);
  g.tempY = tempY4 ? roundUp(6 * g.blk8X, 4) : 6 * g.blk8X;
  g.pass1X = 8 * g.blk8X;
  // The first pass also filters the extra lines, because the windows of the second pass read
  // beyond pass2X.
  g.pass1Y = 8 * g.blk8Y + extra;
  g.pass2X = 8 * g.blk8Y;
  g.pass2Y = 6 * g.blk8X;
  g.outMinX = 6 * g.blk8X;
  g.outMinY = 6 * g.blk8Y;
  return g;
}

Geometry geometry0403_16(size_t x, size_t y) { return geometry0403(x, y, 14, 16, 37, true); }
Geometry geometry0403_24(size_t x, size_t y) { return geometry0403(x, y, 22, 24, 45, false); }

// The same scheme with 8 inputs to 3 outputs: 100 outputs take 34 blocks, so 8 x 34 + 22 = 294
// inputs and at least 102 outputs.
Geometry geometry0803_24(size_t outX, size_t outY) {
  Geometry g{};
  g.blk8X = ceilDiv(outX, 3);
  g.blk8Y = ceilDiv(outY, 3);
  g.needInX = 8 * g.blk8X + 22;
  g.needInY = 8 * g.blk8Y + 22;
  g.needMaxY = 8 * g.blk8Y + 22;
  g.tempX = down16(8 * g.blk8Y + 45);
  // An odd block count gives an odd line count, which is padded: 3 blocks take 10 lines, not 9.
  g.tempY = roundUp(3 * g.blk8X, 2);
  g.pass1X = 8 * g.blk8X;
  g.pass1Y = 8 * g.blk8Y + 22;
  g.pass2X = 8 * g.blk8Y;
  g.pass2Y = 3 * g.blk8X;
  g.outMinX = 3 * g.blk8X;
  g.outMinY = 3 * g.blk8Y;
  return g;
}


QuerySizes query0403(const Geometry& g) {
  QuerySizes s{};
  s.outMinX = g.outMinX;
  s.outMinY = g.outMinY;
  s.inValidX = g.needInX;
  s.inValidY = g.needInY;
  s.inMinX = down16(s.inValidX + 23);
  s.inMinY = roundUp(s.inValidY, 4);
  s.tempSize = 2 * g.tempX * g.tempY;
  return s;
}

// Takes the 4:3 query and replaces two values. outMinX must be rounded first because tempSize
// multiplies by it. inValidY + 23 equals the 8 x blk8Y + 45 of geometry0803_24, so the size still
// matches tempX times tempY.
QuerySizes query0803(const Geometry& g) {
  QuerySizes s = query0403(g);
  s.outMinX = roundUp(g.outMinX, 2);
  s.tempSize = 2 * down16(s.inValidY + 23) * s.outMinX;
  return s;
}


// The entry points below index this table by position. A kernel and its size query use the same
// row, so both work from the same geometry function.
const KernelKind kKinds[] = {
    {"Downsample0403", "\n", "LibAltivec_GetInputSize0403_16", "\nLibAltivecGetInputSize0403_16:\n", "\nDwnSmplS:\n",
     &k0403_16, geometry0403_16, query0403, plainPass, true, false},
    {"Downsample0403_24", "\n", "GetInputSize0403_24", "\nGetInputSize0403_24:\n", "\nDwnSmplS4324:\n", &k0403_24,
     geometry0403_24, query0403, plainPass, false, false},
    {"Downsample0803_24", "\n", "GetInputSize0803_24", "\nGetInputSize0803_24:\n", "\nDwnSmplS8324:\n", &k0803_24,
     geometry0803_24, query0803, plainPass, false, false},
    {"Filter0808_24", "\n", "GetInputSize0808_24", "\nGetInputSize0808_24:\n", "\nFlt8824:\n", &k0808_24,
     geometry0808_24, query0808, plainPass, false, false},
};

// Recomputes a finished pass with the scalar filter and counts the samples of dst that differ from
// it by more than 2.
size_t checkPass(const char* format, const PassShape& shape, const uint16_t* src, size_t srcPitch,
                 const uint16_t* dst, size_t dstPitch, size_t limitX, size_t limitY, const int16_t* taps,
                 size_t maxDiffs, int32_t dbgLvl) {
  // taps is packed phase after phase: with 24 taps, phase 1 starts at index 24.
  PhaseTaps phases{};
  for (int k = 0; k < shape.outputs; ++k)
    for (int i = 0; i < shape.taps; ++i) phases.t[k][i] = taps[k * shape.taps + i];
  if (dbgLvl > 0) printTaps(shape, phases);
  const size_t step = dstPitch & ~static_cast<size_t>(1);
  size_t diffs = 0;
  forEachWindow(shape, src, srcPitch, limitX, limitY, [&](size_t o, size_t y, const uint16_t* window, int k) {
    // The rounding is fixed at 8192 here, whatever shape.rounding holds.
    const uint16_t w = filtered(window, phases.t[k], shape.taps, 8192);
    const uint16_t* op = reinterpret_cast<const uint16_t*>(reinterpret_cast<const char*>(dst) + o * step) + y;
    const long diff = static_cast<long>(w) - static_cast<long>(*op);
    if (std::labs(diff) > 2) {
      std::printf(format, o, y, static_cast<const void*>(op), *op, w, static_cast<unsigned long>(diff), diff);
      ++diffs;
    }
    // With maxDiffs at 1000 this turns false at the 1001st difference.
    return diffs <= maxDiffs;
  });
  return diffs;
}

}  // namespace


int32_t Downsample0403(LUMORA_DOWNSAMPLE_ARGS) { return runKernel(kKinds[0], LUMORA_KERNEL_ARGUMENTS); }
int32_t Downsample0403_24(LUMORA_DOWNSAMPLE_ARGS) { return runKernel(kKinds[1], LUMORA_KERNEL_ARGUMENTS); }
int32_t Downsample0803_24(LUMORA_DOWNSAMPLE_ARGS) { return runKernel(kKinds[2], LUMORA_KERNEL_ARGUMENTS); }
int32_t Filter0808_24(LUMORA_DOWNSAMPLE_ARGS) { return runKernel(kKinds[3], LUMORA_KERNEL_ARGUMENTS); }


int32_t LibAltivec_GetInputSize0403_16(LUMORA_INPUT_SIZE_ARGS) {
  return inputSize(kKinds[0], LUMORA_INPUT_SIZE_ARGUMENTS);
}
int32_t GetInputSize0403_24(LUMORA_INPUT_SIZE_ARGS) {
  return inputSize(kKinds[1], LUMORA_INPUT_SIZE_ARGUMENTS);
}
int32_t GetInputSize0803_24(LUMORA_INPUT_SIZE_ARGS) {
  return inputSize(kKinds[2], LUMORA_INPUT_SIZE_ARGUMENTS);
}
int32_t GetInputSize0808_24(LUMORA_INPUT_SIZE_ARGS) {
  return inputSize(kKinds[3], LUMORA_INPUT_SIZE_ARGUMENTS);
}

size_t DwnSmpl4324Chk(const uint16_t* src, size_t srcPitch, const uint16_t* dst, size_t dstPitch, size_t limitX,
                      size_t limitY, const int16_t* taps, int32_t dbgLvl) {
  if (dbgLvl > 0) std::printf("\nDwnSmpl4324Chk:\n");
  return checkPass("      DIFF: x=%zd, y=%zd, op=%p, *op=%4.4x, w=%4.4x, Diff=$%4.4lx=%ld\n", k0403_24, src, srcPitch,
                   dst, dstPitch, limitX, limitY, taps, 1000, dbgLvl);
}

// The limit is the largest size_t, so differences never end the walk early, unlike the 4:3 check
// with its limit of 1000.
size_t DwnSmpl8324Chk(const uint16_t* src, size_t srcPitch, const uint16_t* dst, size_t dstPitch, size_t limitX,
                      size_t limitY, const int16_t* taps, int32_t dbgLvl) {
  if (dbgLvl > 0) std::printf("\nDwnSmplS8324:\n");
  return checkPass("      DIFF: x=%zu, y=%zu, op=%p, *op=%4.4x, w=%4.4x, Diff=$%4.4lx=%ld\n", k0803_24, src, srcPitch,
                   dst, dstPitch, limitX, limitY, taps, static_cast<size_t>(-1), dbgLvl);
}
