/*
 * Filters planes of 16-bit samples with SSE2 in two passes, making six or three samples of every
 * eight per axis, or filtering at 8:8. An exported function hands its row of kSseKinds to
 * runKernel or inputSize; the row supplies the tap shape, the geometry, the size query and
 * ssePass. For each window ssePass forms a sum with windowSum, scales it back to a sample and
 * stores it with the axes swapped, so the same code filters rows first and columns second. The
 * geometry functions fix how large the temporary plane between the passes must be.
 */
#include "tobel/kernels/SseDownsample.h"

#ifdef __SSE2__

#include <emmintrin.h>

#include <algorithm>
#include <cstdio>

#include "tobel/kernels/PolyphaseEngine.h"

using namespace PolyphaseEngine;

namespace {

constexpr int32_t kSseSumLimit = 0x1FFFC000;  // 65534 x 8192

// The 32-bit sum of taps x samples over one window, eight lanes at a time;
// samples are halved first unless they are the signed temporary of the 8:8 filter.
int32_t windowSum(const uint16_t* window, const int16_t* taps, int n, bool halve) {
  // n must be a multiple of 8, since each turn loads eight samples and eight taps. _mm_madd_epi16
  // reads its operands as signed, so unsigned samples are halved first: 65535 becomes 32767
  // instead of counting as -1.
  __m128i acc = _mm_setzero_si128();
  for (int i = 0; i < n; i += 8) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window + i));
    if (halve) v = _mm_srli_epi16(v, 1);
    acc = _mm_add_epi32(acc, _mm_madd_epi16(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(taps + i))));
  }
  // Adds the upper two lanes to the lower two, then the neighbouring lane, so lane 0 holds the
  // total.
  acc = _mm_add_epi32(acc, _mm_shuffle_epi32(acc, _MM_SHUFFLE(1, 0, 3, 2)));
  acc = _mm_add_epi32(acc, _mm_shuffle_epi32(acc, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtsi128_si32(acc);
}

// The shift by 13 instead of 14 undoes the halving: with taps adding up to 16384, sample 1000
// enters as 500, sums to 8192000 and returns as 1000. Clamping first keeps negative sums from
// wrapping in the unsigned result.
uint16_t downsampled(int32_t s) { return static_cast<uint16_t>((std::clamp(s, 0, kSseSumLimit) + 4096) >> 13); }

// First 8:8 pass: signed values at half scale.
uint16_t halfScale(int32_t s) {
  // Widened to 64 bits so that adding 4096 cannot overflow near the top of the 32-bit range.
  const int32_t t = static_cast<int32_t>((static_cast<int64_t>(s) + 4096) >> 14);
  return static_cast<uint16_t>(static_cast<int16_t>(std::clamp(t, -32768, 32767)));
}

// Second 8:8 pass: back to full scale, even values.
uint16_t fullScale(int32_t s) {
  // Undoes halfScale: a temporary value of 500 under taps adding up to 16384 gives 500 here and
  // 1000 after doubling. The limit 32767 makes 65534 the largest result.
  const int32_t t = static_cast<int32_t>((static_cast<int64_t>(std::max(s, 0)) + 4096) >> 14);
  return static_cast<uint16_t>(2 * std::min(t, 32767));
}

void ssePass(const KernelKind& kind, int pass, const uint16_t* src, size_t srcPitch, uint16_t* dst, size_t dstPitch,
             size_t limitX, size_t limitY, const PhaseTaps& taps, int32_t dbgLvl) {
  const PassShape& shape = *kind.shape;
  const bool eightEight = shape.outputs == 8;
  if (dbgLvl > 0) {
    std::printf("%s", kind.passBanner);
    std::printf("  InBuffer = %p,  InPitch = %lu\n", static_cast<const void*>(src), srcPitch);
    std::printf("  OutBuffer = %p,  OutPitch = %lu\n", static_cast<void*>(dst), dstPitch);
    std::printf("  LimitX = %lu, LimitY = %lu,  DbgLvl = %ld\n", limitX, limitY, static_cast<long>(dbgLvl));
    if (!eightEight) printTaps(shape, taps);
  }
  // The second 8:8 pass reads signed values, and the logical shift in windowSum would turn
  // negative ones into large positive ones.
  const bool halve = !(eightEight && pass == 1);
  uint16_t (*finish)(int32_t) = !eightEight ? downsampled : (pass == 0 ? halfScale : fullScale);
  forEachWindow(shape, src, srcPitch, limitX, limitY, [&](size_t o, size_t y, const uint16_t* window, int k) {
    *transposed(dst, dstPitch, o, y) = finish(windowSum(window, taps.t[k], shape.taps, halve));
    return true;
  });
}

// Blocks of 8 input samples give 6 output samples. For a 100 x 100 output with extra 14 and
// tempRound 64 there are 17 blocks per axis: 150 input samples needed, 102 produced. The temporary
// plane is transposed, so its width follows the input height (150 rounded up to 192) and its
// height the output width (102 rounded up to 104). The first pass also covers the extra rows,
// which the second pass needs as margin.
Geometry sse0403(size_t outX, size_t outY, size_t extra, size_t tempRound) {
  Geometry g{};
  g.blk8X = ceilDiv(outX, 6);
  g.blk8Y = ceilDiv(outY, 6);
  g.needInX = 8 * g.blk8X + extra;
  g.needInY = 8 * g.blk8Y + extra;
  g.needMaxY = roundUp(8 * g.blk8Y + extra, 4);
  g.tempX = roundUp(8 * g.blk8Y + extra, tempRound);
  g.tempY = roundUp(6 * g.blk8X, 4);
  g.pass1X = 8 * g.blk8X;
  g.pass1Y = 8 * g.blk8Y + extra;
  g.pass2X = 8 * g.blk8Y;
  g.pass2Y = 6 * g.blk8X;
  g.outMinX = 6 * g.blk8X;
  g.outMinY = 6 * g.blk8Y;
  return g;
}

Geometry sse0403_16(size_t x, size_t y) { return sse0403(x, y, 14, 64); }
Geometry sse0403_24(size_t x, size_t y) { return sse0403(x, y, 22, 64); }

Geometry sse0803_24(size_t outX, size_t outY) {
  // Three outputs per block are passed as six, so the block count is outX / 3 rounded up: 100
  // gives 34 blocks and 294 input samples. The fields counted in outputs are then set again with 3
  // per block.
  Geometry g = sse0403(ceilDiv(outX, 3) * 6, ceilDiv(outY, 3) * 6, 22, 8);
  g.tempY = roundUp(3 * g.blk8X, 4);
  g.pass2Y = 3 * g.blk8X;
  g.outMinX = 3 * g.blk8X;
  g.outMinY = 3 * g.blk8Y;
  return g;
}

QuerySizes sseQuery(const Geometry& g, size_t inMinX, size_t tempSize) {
  return QuerySizes{g.outMinX, g.outMinY, tempSize, g.needInX, g.needInY, inMinX, roundUp(g.needInY, 4)};
}

QuerySizes sseQuery0403_16(const Geometry& g) {
  // The size is in bytes: two per sample times the rounded temporary width and height, matching
  // tempX and tempY of the geometry.
  return sseQuery(g, roundUp(g.needInX, 64), 2 * roundUp(g.needInY, 64) * roundUp(6 * g.blk8X, 4));
}

QuerySizes sseQuery0403_24(const Geometry& g) {
  // Reports 8 samples more than the geometry needs before rounding to 64. With 5 blocks in Y the
  // geometry rounds 62 to 64, while the query rounds 70 to 128.
  return sseQuery(g, roundUp(g.needInX + 8, 64), 2 * roundUp(8 * g.blk8Y + 30, 64) * roundUp(6 * g.blk8X, 4));
}

QuerySizes sseQuery0803_24(const Geometry& g) {
  QuerySizes s = sseQuery(g, roundUp(g.needInX, 8), 2 * roundUp(g.needInY, 8) * roundUp(3 * g.blk8X, 4));
  // Three outputs per block can make an odd width; 3 blocks give 9, reported as 10.
  s.outMinX = roundUp(g.outMinX, 2);
  return s;
}

// The exported functions select their row by index, so the order of rows must stay in step with
// them.
const KernelKind kSseKinds[] = {
    {"Downsample0403", "\n", "LibSSE_GetInputSize0403_16", "\n  LibSSE_GetInputSize0403_16\n",
     "\n  -- DwnSmplSSE\n", &k0403_16, sse0403_16, sseQuery0403_16, ssePass, false, true},
    {"Downsample0403_24", "\n", "LibSSE_GetInputSize0403_24", "\n  LibSSE_GetInputSize0403_24\n",
     "\n  -- LibSSE_DwnSmplS4324\n", &k0403_24, sse0403_24, sseQuery0403_24, ssePass, false, false},
    {"Downsample0803_24", "\n", "GetInputSize0803_24", "LibSSE_GetInputSize0803_24:\n", "", &k0803_24, sse0803_24,
     sseQuery0803_24, ssePass, false, false},
    {"Filter0808_24", "", "GetInputSize0808_24", "\nSSE_GetInputSize0808_24:", "\nSSE_Flt8824:", &k0808_24,
     geometry0808_24, query0808, ssePass, false, false},
};

}  // namespace

int32_t LibSSE_Downsample0403(LUMORA_DOWNSAMPLE_ARGS) { return runKernel(kSseKinds[0], LUMORA_KERNEL_ARGUMENTS); }
int32_t LibSSE_Downsample0403_24(LUMORA_DOWNSAMPLE_ARGS) { return runKernel(kSseKinds[1], LUMORA_KERNEL_ARGUMENTS); }
int32_t LibSSE_Downsample0803_24(LUMORA_DOWNSAMPLE_ARGS) { return runKernel(kSseKinds[2], LUMORA_KERNEL_ARGUMENTS); }
int32_t LibSSE_Filter0808_24(LUMORA_DOWNSAMPLE_ARGS) { return runKernel(kSseKinds[3], LUMORA_KERNEL_ARGUMENTS); }

// Each query uses the same row as its kernel, which ties the reported sizes to the shape that will
// run.
int32_t LibSSE_GetInputSize0403_16(LUMORA_INPUT_SIZE_ARGS) {
  return inputSize(kSseKinds[0], LUMORA_INPUT_SIZE_ARGUMENTS);
}
int32_t LibSSE_GetInputSize0403_24(LUMORA_INPUT_SIZE_ARGS) {
  return inputSize(kSseKinds[1], LUMORA_INPUT_SIZE_ARGUMENTS);
}
int32_t LibSSE_GetInputSize0803_24(LUMORA_INPUT_SIZE_ARGS) {
  return inputSize(kSseKinds[2], LUMORA_INPUT_SIZE_ARGUMENTS);
}
int32_t SSE_GetInputSize0808_24(LUMORA_INPUT_SIZE_ARGS) { return inputSize(kSseKinds[3], LUMORA_INPUT_SIZE_ARGUMENTS); }

#endif
