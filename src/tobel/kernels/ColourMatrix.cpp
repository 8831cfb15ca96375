/*
 * Multiplies the three colour planes of a 16-bit image by a 3x3 matrix, after a per-pixel shading
 * gain or together with a constant offset per colour. The matrix is stored row by row, so output c
 * uses elements 3c to 3c + 2 for red, green and blue. LibPureC_MatShade computes in double on
 * Tobel matrices. The two LibAltivec functions pack raw buffers into PlaneBlocks, have
 * checkPlaneBlocks judge them and only then run a float loop over validX by validY pixels. Results
 * are clipped to 16 bits, and a nonzero return value means that no pixel was written.
 */
#include "tobel/kernels/ColourMatrix.h"

#include <cstdio>

#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "tobel/kernels/PlaneBlock.h"
#include "tobel/matrix.h"

namespace {

constexpr const char* kName = "LibAltivec_Mat33Shade";

// Clips before converting, because a floating value outside the target's range has no defined
// conversion. Adding one half and truncating rounds to nearest: 2.4 gives 2, 2.5 gives 3. At the
// upper end 65535 becomes 65535.5, which still truncates to 65535.
template <class F>
uint16_t clipRound(F x) {
  if (x < 0) return 0;
  if (x > 65535) return 65535;
  return static_cast<uint16_t>(x + F(0.5));
}

// Narrows the nine coefficients once, so the pixel loops stay in float without a conversion per
// product. m must point to at least nine values.
struct FloatMatrix {
  explicit FloatMatrix(const double* m) {
    for (int i = 0; i < 9; ++i) v[i] = static_cast<float>(m[i]);
  }
  float v[9];
};

void printMatrix(const double* m) {
  std::printf("  Matrix[rgb] = [%0.5f %0.5f %0.5f  %0.5f %0.5f %0.5f  %0.5f %0.5f %0.5f]\n", m[0], m[1], m[2], m[3],
              m[4], m[5], m[6], m[7], m[8]);
}

void printBlock(const char* role, const PlaneBlock& b) {
  std::printf("  %sBuffR = %p,  %sBuffG = %p,  %sBuffB = %p\n", role, b.buffer[0], role, b.buffer[1], role,
              b.buffer[2]);
  std::printf("  %sSize = %zu,  %sPitch = %zu,  %sMaxX = %zu,  %sMaxY = %zu\n", role, b.size, role, b.pitch, role,
              b.maxX, role, b.maxY);
}

// Shading applies only if all three shading buffers are given; with one of them null the matrix
// works on the plain input.
void SM33S(const PlaneBlock& in, const PlaneBlock& shd, const PlaneBlock& out, size_t anzX, size_t anzY,
           const double* matrix, long dbgLvl) {
  if (dbgLvl > 0) {
    std::printf("\nSM33S:\n");
    printBlock(" In", in);
    printBlock("Shd", shd);
    printBlock("Out", out);
    std::printf("  AnzX = %zu,  AnzY = %zu,  DbgLvl = %ld\n", anzX, anzY, dbgLvl);
    printMatrix(matrix);
  }
  const FloatMatrix m(matrix);
  const bool shading = shd.buffer[0] && shd.buffer[1] && shd.buffer[2];
  // A shading value of 32768 means a gain of 1. An input of 1000 with shading 49152 is scaled by
  // 1.5 to 1500, and the largest gain, at 65535, stays just below 2.
  constexpr float kGain = 1.0f / 32768.0f;
  for (size_t y = 0; y < anzY; ++y) {
    const uint16_t* r = planeLine(in.buffer[0], in.pitch, y);
    const uint16_t* g = planeLine(in.buffer[1], in.pitch, y);
    const uint16_t* b = planeLine(in.buffer[2], in.pitch, y);
    // PlaneBlock holds its buffers as pointers to const for input and output alike. Casting that
    // away is valid here because the output buffers came in as writable pointers.
    uint16_t* oR = planeLine(const_cast<void*>(out.buffer[0]), out.pitch, y);
    uint16_t* oG = planeLine(const_cast<void*>(out.buffer[1]), out.pitch, y);
    uint16_t* oB = planeLine(const_cast<void*>(out.buffer[2]), out.pitch, y);
    const uint16_t* sR = shading ? planeLine(shd.buffer[0], shd.pitch, y) : nullptr;
    const uint16_t* sG = shading ? planeLine(shd.buffer[1], shd.pitch, y) : nullptr;
    const uint16_t* sB = shading ? planeLine(shd.buffer[2], shd.pitch, y) : nullptr;
    for (size_t x = 0; x < anzX; ++x) {
      // All three inputs are read before an output is written, so the output planes may be the
      // input planes themselves.
      float fr = r[x], fg = g[x], fb = b[x];
      if (shading) {
        fr = (sR[x] * kGain) * fr;
        fg = (sG[x] * kGain) * fg;
        fb = (sB[x] * kGain) * fb;
      }
      // Green and red are added before blue. Float sums depend on their order, so regrouping the
      // terms can change a rounded result by one.
      oR[x] = clipRound((m.v[1] * fg + m.v[0] * fr) + m.v[2] * fb);
      oG[x] = clipRound((m.v[4] * fg + m.v[3] * fr) + m.v[5] * fb);
      oB[x] = clipRound((m.v[7] * fg + m.v[6] * fr) + m.v[8] * fb);
    }
  }
}

// The offsets are in output units and are added before clipping. With a matrix row of 1 0 0 and an
// offset of -100, a red value of 1000 gives 900, while 60 gives -40 and is clipped to 0.
void SMOfS(const PlaneBlock& in, const PlaneBlock& out, size_t anzX, size_t anzY, const double* matrix,
           const double* offsets, long dbgLvl) {
  if (dbgLvl > 0) {
    std::printf("\nSMOfS:\n");
    printBlock(" In", in);
    printBlock("Out", out);
    std::printf("  AnzX = %zu,  AnzY = %zu,  DbgLvl = %ld\n", anzX, anzY, dbgLvl);
    printMatrix(matrix);
    std::printf("  Offs[rgb] = [%0.5f %0.5f %0.5f]\n", offsets[0], offsets[1], offsets[2]);
  }
  const FloatMatrix m(matrix);
  const float off[3] = {static_cast<float>(offsets[0]), static_cast<float>(offsets[1]),
                        static_cast<float>(offsets[2])};
  for (size_t y = 0; y < anzY; ++y) {
    const uint16_t* r = planeLine(in.buffer[0], in.pitch, y);
    const uint16_t* g = planeLine(in.buffer[1], in.pitch, y);
    const uint16_t* b = planeLine(in.buffer[2], in.pitch, y);
    uint16_t* o[3] = {planeLine(const_cast<void*>(out.buffer[0]), out.pitch, y),
                      planeLine(const_cast<void*>(out.buffer[1]), out.pitch, y),
                      planeLine(const_cast<void*>(out.buffer[2]), out.pitch, y)};
    for (size_t x = 0; x < anzX; ++x) {
      // Copied first for the sake of in-place use: the loop below writes red before green and blue
      // are computed.
      const float fr = r[x], fg = g[x], fb = b[x];
      for (int c = 0; c < 3; ++c) o[c][x] = clipRound(((m.v[3 * c] * fr + off[c]) + m.v[3 * c + 1] * fg) + m.v[3 * c + 2] * fb);
    }
  }
}

// Labels the blocks by position, so callers must pass them as input, output and, if present,
// shading.
void printHeader(const PlaneBlock blocks[], int count, size_t validX, size_t validY, const double* matrix,
                 int altiCode, long dbgLvl) {
  std::printf("\n%s:\n", kName);
  for (int i = 0; i < count; ++i) printBlock(i == 0 ? " In" : (i == 1 ? "Out" : "Shd"), blocks[i]);
  std::printf("  ValidX = %zu,  ValidY = %zu,  AltiCode = %d,  DbgLvl = %ld\n", validX, validY, altiCode, dbgLvl);
  printMatrix(matrix);
}

// Compares extents only; the AOIs may start at different positions in their matrices.
bool sameSize(const Tobel::matrix<unsigned short>& a, const Tobel::matrix<unsigned short>& b) {
  return a.aoi().dx == b.aoi().dx && a.aoi().dy == b.aoi().dy;
}

}  // namespace

// Unlike the buffer version, this one needs all three shading planes, in the size of the input.
// The size error is thrown and caught locally, so the caller gets a log entry and -1 instead of an
// exception. Images without lines return 0.
int32_t LibPureC_MatShade(const Tobel::matrix<unsigned short>& outR, const Tobel::matrix<unsigned short>& outG,
                          const Tobel::matrix<unsigned short>& outB, const Tobel::matrix<unsigned short>& inR,
                          const Tobel::matrix<unsigned short>& inG, const Tobel::matrix<unsigned short>& inB,
                          const Tobel::matrix<unsigned short>& shdR, const Tobel::matrix<unsigned short>& shdG,
                          const Tobel::matrix<unsigned short>& shdB, const double matrix[9]) {
  try {
    for (const auto* other : {&inG, &inB, &shdR, &shdG, &shdB, &outR, &outG, &outB})
      if (!sameSize(inR, *other)) throw ErrorValue(InternErr, "images differ in size");
  } catch (const ErrorValue& e) {
    logError("LibPureC_MatShade() failed: %s", e.message.c_str());
    return -1;
  }
  constexpr double kGain = 1.0 / 32768.0;
  for (int32_t y = 0; y < inR.aoi().dy; ++y) {
    const unsigned short* in[3] = {inR.line(y), inG.line(y), inB.line(y)};
    const unsigned short* shd[3] = {shdR.line(y), shdG.line(y), shdB.line(y)};
    unsigned short* out[3] = {outR.line(y), outG.line(y), outB.line(y)};
    for (int32_t x = 0; x < inR.aoi().dx; ++x) {
      double s[3];
      // The cast makes the product a double: 65535 * 65535 is 4294836225, too large for a 32-bit
      // int. All three scaled values are finished before the next loop writes, which keeps
      // in-place use correct.
      for (int c = 0; c < 3; ++c) s[c] = static_cast<double>(in[c][x]) * shd[c][x] * kGain;
      for (int c = 0; c < 3; ++c)
        out[c][x] = clipRound(matrix[3 * c] * s[0] + matrix[3 * c + 1] * s[1] + matrix[3 * c + 2] * s[2]);
    }
  }
  return 0;
}

int32_t LibAltivec_Mat33Shade(const uint16_t* inBuffR, const uint16_t* inBuffG, const uint16_t* inBuffB,
                              size_t inSize, size_t inPitch, size_t inMaxX, size_t inMaxY, const uint16_t* shdBuffR,
                              const uint16_t* shdBuffG, const uint16_t* shdBuffB, size_t shdSize, size_t shdPitch,
                              size_t shdMaxX, size_t shdMaxY, uint16_t* outBuffR, uint16_t* outBuffG,
                              uint16_t* outBuffB, size_t outSize, size_t outPitch, size_t outMaxX, size_t outMaxY,
                              size_t validX, size_t validY, const double* matrix, int altiCode, long dbgLvl) {
  // The order has to agree with InPlanes, OutPlanes and ShdPlanes, which index this array below,
  // and with the labels in printHeader.
  const PlaneBlock blocks[3] = {{{inBuffR, inBuffG, inBuffB}, inSize, inPitch, inMaxX, inMaxY},
                                {{outBuffR, outBuffG, outBuffB}, outSize, outPitch, outMaxX, outMaxY},
                                {{shdBuffR, shdBuffG, shdBuffB}, shdSize, shdPitch, shdMaxX, shdMaxY}};
  // Printed ahead of the check, so the arguments show up in the output even when they are
  // rejected.
  if (dbgLvl > 0) printHeader(blocks, 3, validX, validY, matrix, altiCode, dbgLvl);
  const int code = checkPlaneBlocks(kName, blocks, 3, validX, validY);
  if (code != 0) return code;
  // Rounds the width up to groups of 8 columns, so 17 gives 3. The number is only printed.
  if (dbgLvl > 0) std::printf("  Blk8X = %zu\n", (validX + 7) / 8);
  // altiCode affects the printed text alone; the same SM33S call follows either way, and it skips
  // shading if a buffer is null.
  if ((!shdBuffR || !shdBuffG || !shdBuffB) && altiCode)
    std::printf("%s: ShdBuff == NULL && AltiCode --> use C function\n", kName);
  SM33S(blocks[InPlanes], blocks[ShdPlanes], blocks[OutPlanes], validX, validY, matrix, dbgLvl);
  return 0;
}

// Same sequence as LibAltivec_Mat33Shade with two blocks and no shading. matrix needs nine values
// and offsets three, and both are read for printing before the check if dbgLvl is positive.
int32_t LibAltivec_MatOffs(const uint16_t* inBuffR, const uint16_t* inBuffG, const uint16_t* inBuffB, size_t inSize,
                           size_t inPitch, size_t inMaxX, size_t inMaxY, uint16_t* outBuffR, uint16_t* outBuffG,
                           uint16_t* outBuffB, size_t outSize, size_t outPitch, size_t outMaxX, size_t outMaxY,
                           size_t validX, size_t validY, const double* matrix, const double* offsets, int altiCode,
                           long dbgLvl) {
  const PlaneBlock blocks[2] = {{{inBuffR, inBuffG, inBuffB}, inSize, inPitch, inMaxX, inMaxY},
                                {{outBuffR, outBuffG, outBuffB}, outSize, outPitch, outMaxX, outMaxY}};
  if (dbgLvl > 0) {
    printHeader(blocks, 2, validX, validY, matrix, altiCode, dbgLvl);
    std::printf("  Offs[rgb] = [%0.5f %0.5f %0.5f]\n", offsets[0], offsets[1], offsets[2]);
  }
  const int code = checkPlaneBlocks(kName, blocks, 2, validX, validY);
  if (code != 0) return code;
  if (dbgLvl > 0) std::printf("  Blk8X = %zu\n", (validX + 7) / 8);
  SMOfS(blocks[InPlanes], blocks[OutPlanes], validX, validY, matrix, offsets, dbgLvl);
  return 0;
}
