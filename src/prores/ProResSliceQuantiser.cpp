#include "prores/ProResSliceQuantiser.h"

#include "prores/ProResCoefficientDecoder.h"
#include "prores/ProResPictureEncoder.h"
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
    out[i] = reciprocal >= 32767.0f ? int16_t(32767) : int16_t(reciprocal);
  }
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
  alignas(16) int16_t buffer[kProResSliceCoefficients];
  proResSetReciprocalMatrices(matrices, proResQuantScale(slice->quantIndex), slice->profile);
  proResQuantiseSlice(matrices, slice, buffer);
  if (slice->final) return proResWriteSlice(slice, buffer, slice->quantIndex, slice->codedSize) >= 0;
  proResMeasureSlice(slice, buffer, slice->quantIndex);
  return true;
}
