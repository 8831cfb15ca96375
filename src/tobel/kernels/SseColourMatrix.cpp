/*
 * Applies a 3 x 3 colour matrix to three 16-bit planes in single precision, either after a
 * per-sample shading gain or followed by an offset per channel. Each entry point bundles its
 * planes into blocks, has them checked, converts the coefficients once and then works line by line
 * through rowsAt and a row function. The row functions take four samples at a time with SSE2 and
 * finish the line with scalar code that repeats the same arithmetic. The code is compiled only
 * where SSE2 is available.
 */
#include "tobel/kernels/SseColourMatrix.h"

#ifdef __SSE2__

#include <emmintrin.h>

#include <cmath>
#include <cstdio>

#include "tobel/kernels/ColourMatrix.h"
#include "tobel/kernels/PlaneBlock.h"

namespace {

// m is stored by rows: m[3 * o + j] weighs input channel j in output channel o. off is in sample
// units, one value per output channel.
struct Coefficients {
  float m[9];
  float off[3];
};

// With null offsets the zeros from the initialisation remain. matrix must point to nine values and
// offsets, when given, to three.
Coefficients toSingle(const double* matrix, const double* offsets) {
  Coefficients c{};
  for (int i = 0; i < 9; ++i) c.m[i] = static_cast<float>(matrix[i]);
  for (int i = 0; i < 3 && offsets; ++i) c.off[i] = static_cast<float>(offsets[i]);
  return c;
}

// Reads exactly 8 bytes with no alignment demand. Interleaving with zero widens the samples as
// unsigned, so 65535 does not turn into -1.
__m128 load4(const uint16_t* p) {
  const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  return _mm_cvtepi32_ps(_mm_unpacklo_epi16(v, _mm_setzero_si128()));
}

// Clamped to 0..65535, rounded half to even, stored as four 16-bit samples.
void store4(uint16_t* p, __m128 x) {
  // The order of the operands matters: a NaN in x makes the maximum return its second operand, 0,
  // which is also what store1 gives for a NaN.
  x = _mm_min_ps(_mm_max_ps(x, _mm_setzero_ps()), _mm_set1_ps(65535.0f));
  // Signed packing: move the range to -32768..32767 and back.
  const __m128i biased = _mm_sub_epi32(_mm_cvtps_epi32(x), _mm_set1_epi32(32768));
  // 40000 would saturate to 32767 in a signed pack. Biased it is 7232, which fits, and flipping
  // the top bit gives 40000 again.
  const __m128i packed = _mm_xor_si128(_mm_packs_epi32(biased, biased), _mm_set1_epi16(static_cast<short>(0x8000)));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), packed);
}

uint16_t store1(float x) {
  x = std::fmin(std::fmax(x, 0.0f), 65535.0f);
  return static_cast<uint16_t>(std::nearbyint(x));
}

// One output channel from three channel values, in the order of the vector code.
template <class V, class Mul, class Add>
V combine(const float* row, V r, V g, V b, Mul mul, Add add) {
  // Float addition is not associative. Another grouping in one of the two loops could make a
  // sample's value depend on whether it falls into a block of four or the rest of the line.
  return add(add(mul(row[0], r), mul(row[1], g)), mul(row[2], b));
}

// The start of one line in each plane; shd holds null pointers when there is no shading.
struct Rows {
  const uint16_t* in[3];
  const uint16_t* shd[3];
  uint16_t* out[3];
};

// A shading value of 32768 is a gain of 1, so 1000 with a shading value of 16384 becomes 500. The
// gain comes before the matrix because afterwards the channels are mixed.
void shadeRow(const Rows& rows, size_t validX, const Coefficients& c, bool shading) {
  const __m128 gain = _mm_set1_ps(1.0f / 32768.0f);
  auto mul = [](float k, __m128 v) { return _mm_mul_ps(_mm_set1_ps(k), v); };
  auto add = [](__m128 a, __m128 b) { return _mm_add_ps(a, b); };
  size_t x = 0;
  // Whole blocks of four only, so nothing past validX is read or written. With validX = 10 the
  // blocks start at 0 and 4, and the scalar loop takes 8 and 9. Writing x + 4 on the left avoids
  // the wrap of validX - 4 on short lines.
  for (; x + 4 <= validX; x += 4) {
    __m128 v[3];
    // All three channels are loaded before any is stored, so an output plane that coincides with
    // an input plane does not disturb the block being computed.
    for (int j = 0; j < 3; ++j) {
      v[j] = load4(rows.in[j] + x);
      if (shading) v[j] = _mm_mul_ps(_mm_mul_ps(v[j], load4(rows.shd[j] + x)), gain);
    }
    for (int o = 0; o < 3; ++o) store4(rows.out[o] + x, combine(c.m + 3 * o, v[0], v[1], v[2], mul, add));
  }
  for (; x < validX; ++x) {
    float v[3];
    for (int j = 0; j < 3; ++j) {
      v[j] = rows.in[j][x];
      if (shading) v[j] = (v[j] * static_cast<float>(rows.shd[j][x])) * (1.0f / 32768.0f);
    }
    for (int o = 0; o < 3; ++o)
      rows.out[o][x] = store1(combine(
          c.m + 3 * o, v[0], v[1], v[2], [](float k, float a) { return k * a; }, [](float a, float b) { return a + b; }));
  }
}

// The offset joins the unclamped matrix result: -50 with an offset of 100 gives 50, whereas
// clamping first would give 100.
void offsetRow(const Rows& rows, size_t validX, const Coefficients& c) {
  auto mul = [](float k, __m128 v) { return _mm_mul_ps(_mm_set1_ps(k), v); };
  auto add = [](__m128 a, __m128 b) { return _mm_add_ps(a, b); };
  size_t x = 0;
  for (; x + 4 <= validX; x += 4) {
    const __m128 r = load4(rows.in[0] + x), g = load4(rows.in[1] + x), b = load4(rows.in[2] + x);
    for (int o = 0; o < 3; ++o)
      store4(rows.out[o] + x, _mm_add_ps(combine(c.m + 3 * o, r, g, b, mul, add), _mm_set1_ps(c.off[o])));
  }
  for (; x < validX; ++x) {
    const float r = rows.in[0][x], g = rows.in[1][x], b = rows.in[2][x];
    for (int o = 0; o < 3; ++o)
      rows.out[o][x] = store1(combine(
                                  c.m + 3 * o, r, g, b, [](float k, float a) { return k * a; },
                                  [](float a, float v) { return a + v; }) +
                              c.off[o]);
  }
}

// The blocks hold const pointers for every role. Casting const away is valid for the output
// because both entry points receive those buffers as writable.
Rows rowsAt(const PlaneBlock& in, const PlaneBlock* shd, const PlaneBlock& out, size_t y) {
  Rows rows{};
  for (int j = 0; j < 3; ++j) {
    rows.in[j] = planeLine(in.buffer[j], in.pitch, y);
    rows.shd[j] = shd ? planeLine(shd->buffer[j], shd->pitch, y) : nullptr;
    rows.out[j] = planeLine(const_cast<void*>(out.buffer[j]), out.pitch, y);
  }
  return rows;
}

// blocks must come in the order of kRoles; a count of 2 leaves out the shading planes. matrix is
// read without a null check, while null offsets drop their line.
void printBlocks(const char* name, const PlaneBlock blocks[], int count, size_t validX, size_t validY,
                 const double* matrix, const double* offsets, int altiCode, long dbgLvl) {
  static const char* const kRoles[] = {" In", "Out", "Shd"};
  std::printf("\n%s:\n", name);
  for (int i = 0; i < count; ++i) {
    const char* r = kRoles[i];
    const PlaneBlock& b = blocks[i];
    std::printf("  %sBuffR = %p,  %sBuffG = %p,  %sBuffB = %p,  %sSize = %lu,  %sPitch = %lu,  %sMaxX = %lu,  %sMaxY = %lu\n",
                r, b.buffer[0], r, b.buffer[1], r, b.buffer[2], r, b.size, r, b.pitch, r, b.maxX, r, b.maxY);
  }
  std::printf("  ValidX = %lu,  ValidY = %lu,  AltiCode = %d,  DbgLvl = %ld\n", validX, validY, altiCode, dbgLvl);
  std::printf("  Matrix[rgb] = [%0.5f %0.5f %0.5f  %0.5f %0.5f %0.5f  %0.5f %0.5f %0.5f]\n", matrix[0], matrix[1],
              matrix[2], matrix[3], matrix[4], matrix[5], matrix[6], matrix[7], matrix[8]);
  if (offsets) std::printf("  Offs[rgb] = [%0.5f %0.5f %0.5f]\n", offsets[0], offsets[1], offsets[2]);
}

}  // namespace

int32_t LibSSE_MatShade(const uint16_t* inBuffR, const uint16_t* inBuffG, const uint16_t* inBuffB, size_t inSize,
                        size_t inPitch, size_t inMaxX, size_t inMaxY, const uint16_t* shdBuffR,
                        const uint16_t* shdBuffG, const uint16_t* shdBuffB, size_t shdSize, size_t shdPitch,
                        size_t shdMaxX, size_t shdMaxY, uint16_t* outBuffR, uint16_t* outBuffG, uint16_t* outBuffB,
                        size_t outSize, size_t outPitch, size_t outMaxX, size_t outMaxY, size_t validX,
                        size_t validY, const double* matrix, int altiCode, long dbgLvl) {
  constexpr const char* kName = "LibSSE_MatShade";
  const PlaneBlock blocks[3] = {{{inBuffR, inBuffG, inBuffB}, inSize, inPitch, inMaxX, inMaxY},
                                {{outBuffR, outBuffG, outBuffB}, outSize, outPitch, outMaxX, outMaxY},
                                {{shdBuffR, shdBuffG, shdBuffB}, shdSize, shdPitch, shdMaxX, shdMaxY}};
  // Printed before the checks, so the arguments of a refused call appear in the trace too.
  if (dbgLvl > 0) printBlocks(kName, blocks, 3, validX, validY, matrix, nullptr, altiCode, dbgLvl);
  const int code = checkPlaneBlocks(kName, blocks, 3, validX, validY);
  if (code != 0) return code;
  // One missing shading plane is enough to hand the whole call to LibAltivec_Mat33Shade, whose
  // result is returned as it is. The message depends on the low byte of altiCode alone.
  if (!shdBuffR || !shdBuffG || !shdBuffB) {
    if (altiCode & 0xFF) std::printf("%s: ShdBuff == NULL && AltiCode --> use C function\n", kName);
    return LibAltivec_Mat33Shade(inBuffR, inBuffG, inBuffB, inSize, inPitch, inMaxX, inMaxY, shdBuffR, shdBuffG,
                                 shdBuffB, shdSize, shdPitch, shdMaxX, shdMaxY, outBuffR, outBuffG, outBuffB, outSize,
                                 outPitch, outMaxX, outMaxY, validX, validY, matrix, 0, 0);
  }
  if (dbgLvl > 0) std::printf("  Blk8X = %lu\n", (validX + 7) / 8);
  const Coefficients c = toSingle(matrix, nullptr);
  for (size_t y = 0; y < validY; ++y)
    shadeRow(rowsAt(blocks[InPlanes], &blocks[ShdPlanes], blocks[OutPlanes], y), validX, c, true);
  return 0;
}

// Null offsets are accepted and count as zero, which leaves the plain matrix. A non-zero code from
// checkPlaneBlocks is returned before any sample is written.
int32_t LibSEE_MatOffs(const uint16_t* inBuffR, const uint16_t* inBuffG, const uint16_t* inBuffB, size_t inSize,
                       size_t inPitch, size_t inMaxX, size_t inMaxY, uint16_t* outBuffR, uint16_t* outBuffG,
                       uint16_t* outBuffB, size_t outSize, size_t outPitch, size_t outMaxX, size_t outMaxY,
                       size_t validX, size_t validY, const double* matrix, const double* offsets, int altiCode,
                       long dbgLvl) {
  constexpr const char* kName = "LibSEE_MatOffs";
  const PlaneBlock blocks[2] = {{{inBuffR, inBuffG, inBuffB}, inSize, inPitch, inMaxX, inMaxY},
                                {{outBuffR, outBuffG, outBuffB}, outSize, outPitch, outMaxX, outMaxY}};
  if (dbgLvl > 0) printBlocks(kName, blocks, 2, validX, validY, matrix, offsets, altiCode, dbgLvl);
  const int code = checkPlaneBlocks(kName, blocks, 2, validX, validY);
  if (code != 0) return code;
  // Trace output only; the row functions work in steps of four and do not use this count.
  if (dbgLvl > 0) std::printf("  Blk8X = %lu\n", (validX + 7) / 8);
  const Coefficients c = toSingle(matrix, offsets);
  for (size_t y = 0; y < validY; ++y) offsetRow(rowsAt(blocks[InPlanes], nullptr, blocks[OutPlanes], y), validX, c);
  return 0;
}

#endif
