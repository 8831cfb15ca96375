/*
 * Quantises a slice's transformed blocks, then codes or measures them. proResEncodeSlice brings
 * the reciprocal tables up to date for the slice's scale and profile, quantises into a local
 * buffer and hands that to the slice coder; a measuring pass also records the squared error. The
 * input holds its blocks macroblock by macroblock, while the buffer has all luma first and then
 * all chroma, so proResQuantiseSlice and sliceDistortion must walk both in the same way.
 */
#include "prores/ProResSliceQuantiser.h"

#include <cstdlib>

#include "prores/ProResCoefficientDecoder.h"
#include "prores/ProResEncoderSlice.h"
#include "prores/ProResQuantMatrices.h"
#include "prores/ProResSliceCoder.h"
#include "prores/ProResTransform.h"

namespace {

void fillReciprocals(const uint8_t* matrix, int32_t scale, int16_t* out) {
  for (int i = 0; i < 64; ++i) {
    if (matrix[i] == 255) {
      out[i] = 0;
      continue;
    }
    const uint16_t product = uint16_t(matrix[i] * scale);
    const float reciprocal = 32768.0f / float(product);
    // Clamped because a product of 1 gives 32768, one more than int16_t holds; a product of 3
    // gives 10922, the fraction dropped.
    out[i] = reciprocal >= 32767.0f ? int16_t(32767) : int16_t(reciprocal);
  }
}

// Squared error of one block: each coefficient against the level it was
// quantised to (2 x magnitude + sign) times half its step, the unit the
// quantiser divides by.
int64_t blockDistortion(const int16_t* coefficients, const int16_t* levels, const uint8_t* matrix, int32_t scale) {
  int64_t sum = 0;
  for (int i = 0; i < 64; ++i) {
    const int32_t magnitude = uint16_t(levels[i]) >> 1;
    // Signs are ignored on both sides. Level 7 is magnitude 3 with the sign bit set; at weight 4
    // and scale 8 it stands for 3 * 4 * 8 / 2 = 48, so a coefficient of -50 adds 2 * 2 = 4.
    const int64_t error = std::abs(int32_t(coefficients[i])) - (magnitude * int64_t(matrix[i]) * scale) / 2;
    sum += error * error;
  }
  return sum;
}

int64_t sliceDistortion(const ProResEncoderSlice& slice, const int16_t* quantised, int32_t scale) {
  const uint8_t* lumaMatrix = proResProfileLumaMatrix(slice.profile);
  const uint8_t* chromaMatrix = proResProfileChromaMatrix(slice.profile);
  const int32_t perMacroblock = slice.picture->blocksPerMacroblock;
  const int32_t macroblocks = 1 << slice.log2Mbs;
  const int16_t* luma = quantised;
  const int16_t* chroma = quantised + 4 * 64 * macroblocks;
  const int16_t* in = slice.coefficients;
  int64_t sum = 0;
  for (int32_t m = 0; m < macroblocks; ++m) {
    for (int32_t b = 0; b < 4; ++b, in += 64, luma += 64) sum += blockDistortion(in, luma, lumaMatrix, scale);
    for (int32_t b = 4; b < perMacroblock; ++b, in += 64, chroma += 64)
      sum += blockDistortion(in, chroma, chromaMatrix, scale);
  }
  return sum;
}

}  // namespace

void proResSetReciprocalMatrices(ProResReciprocalMatrices* matrices, int32_t scale, int32_t profile) {
  if (matrices->scale == scale && matrices->profile == profile) return;
  fillReciprocals(proResProfileLumaMatrix(profile), scale, matrices->lumaRecip);
  fillReciprocals(proResProfileChromaMatrix(profile), scale, matrices->chromaRecip);
  matrices->scale = scale;
  matrices->profile = profile;
}

void proResQuantiseSlice(const ProResReciprocalMatrices* matrices, const ProResEncoderSlice* slice, int16_t* buffer) {
  const int32_t perMacroblock = slice->picture->blocksPerMacroblock;
  const int32_t macroblocks = 1 << slice->log2Mbs;
  int16_t* luma = buffer;
  int16_t* chroma = buffer + 4 * 64 * macroblocks;
  const int16_t* in = slice->coefficients;
  for (int32_t m = 0; m < macroblocks; ++m) {
    for (int32_t b = 0; b < 4; ++b, in += 64, luma += 64) proResQuantise(in, matrices->lumaRecip, luma);
    for (int32_t b = 4; b < perMacroblock; ++b, in += 64, chroma += 64)
      proResQuantise(in, matrices->chromaRecip, chroma);
  }
}

bool proResEncodeSlice(ProResReciprocalMatrices* matrices, ProResEncoderSlice* slice) {
  // Room for 8 macroblocks of 12 blocks, so log2Mbs may not exceed 3.
  alignas(16) int16_t buffer[kProResSliceCoefficients];
  const int32_t scale = proResQuantScale(slice->quantIndex);
  proResSetReciprocalMatrices(matrices, scale, slice->profile);
  proResQuantiseSlice(matrices, slice, buffer);
  // codedSize goes in as the requested buffer size; a negative result means that the buffer could
  // not be allocated.
  if (slice->final) return proResWriteSlice(slice, buffer, slice->quantIndex, slice->codedSize) >= 0;
  proResMeasureSlice(slice, buffer, slice->quantIndex);
  slice->distortion = sliceDistortion(*slice, buffer, scale);
  return true;
}
