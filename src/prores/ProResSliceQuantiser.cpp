#include "prores/ProResSliceQuantiser.h"

#include "prores/ProResCoefficientDecoder.h"
#include "prores/ProResPictureEncoder.h"
#include "prores/ProResQuantMatrices.h"
#include "prores/ProResSizeModel.h"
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

struct SliceScale {
  int32_t scale;
  int32_t sizes[3];
};

// The scale the size model expects to bring the slice within its budget, and
// the component sizes it predicts there.
SliceScale searchSliceScale(ProResEncoderSlice* slice, int32_t headerSize) {
  int32_t q = proResQuantScale(slice->quantIndex);
  slice->estimates[0] = {slice->stats[0].bytes, slice->stats[1].bytes, slice->stats[2].bytes,
                         slice->codedSize - headerSize};
  if (q >= 512) return {q, {slice->stats[0].bytes, slice->stats[1].bytes, slice->stats[2].bytes}};
  int32_t i = 0;
  do {
    ++i;
    q *= 3;
    proResEstimateSliceSize(slice, i);
  } while (slice->estimates[i].total > slice->budget && q < 512);
  const ProResSizeEstimate& last = slice->estimates[i];
  if (last.total > slice->budget) return {512, {last.luma, last.cb, last.cr}};
  const ProResSizeEstimate& before = slice->estimates[i - 1];
  const int64_t qs = proResInterpolateScale(slice->budget, q / 3, before.total, q, last.total);
  int64_t g = (qs + 32768) >> 16;
  g = g < 1 ? 1 : (g > 512 ? 512 : g);
  const int32_t e = proResQuantScale(proResScaleIndex(int32_t(g)));
  SliceScale result{e, {}};
  const int32_t lows[3] = {before.luma, before.cb, before.cr};
  const int32_t highs[3] = {last.luma, last.cb, last.cr};
  for (int c = 0; c < 3; ++c) result.sizes[c] = int32_t(proResInterpolateSize(e, q / 3, lows[c], highs[c]));
  return result;
}

bool recodeToTarget(ProResReciprocalMatrices* matrices, ProResEncoderSlice* slice, int32_t headerSize) {
  const SliceScale chosen = searchSliceScale(slice, headerSize);
  slice->quantIndex = proResScaleIndex(chosen.scale);
  int32_t dc[3];
  for (int c = 0; c < 3; ++c) dc[c] = (slice->stats[c].dcBits + 7) / 8;
  const bool reserve = dc[0] + dc[1] + dc[2] < slice->target;
  const int64_t reserved = reserve ? dc[0] + dc[1] + dc[2] : 0;
  const int64_t sum = int64_t(chosen.sizes[0]) + chosen.sizes[1] + chosen.sizes[2];
  int32_t budgets[3];
  if (sum <= 0) {
    // Nothing predicted: all of the target goes to luma.
    budgets[1] = reserve ? dc[1] : 0;
    budgets[2] = reserve ? dc[2] : 0;
  } else {
    const int64_t w = ((int64_t(slice->target) - reserved) << 16) / sum;
    budgets[1] = int32_t((reserve ? dc[1] : 0) + ((chosen.sizes[1] * w + 32768) >> 16));
    budgets[2] = int32_t((reserve ? dc[2] : 0) + ((chosen.sizes[2] * w + 32768) >> 16));
  }
  budgets[0] = slice->target - budgets[1] - budgets[2];
  alignas(16) int16_t buffer[kProResSliceCoefficients];
  proResSetReciprocalMatrices(matrices, chosen.scale, slice->profile);
  proResQuantiseSlice(matrices, slice, buffer);
  return proResWriteSlice(slice, buffer, slice->quantIndex, slice->codedSize, budgets) >= 0;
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
    for (int32_t b = 4; b < perMacroblock; ++b, in += 64, chroma += 64) proResQuantise(in, matrices->chromaRecip, chroma);
  }
}

bool proResEncodeSlice(ProResReciprocalMatrices* matrices, ProResEncoderSlice* slice) {
  const int32_t headerSize = proResSliceHeaderSize(*slice->picture);
  if (slice->rcMode == 4) {
    if (slice->codedSize <= slice->target + headerSize) return true;
    return recodeToTarget(matrices, slice, headerSize);
  }
  if (slice->rcMode != 0) return true;
  alignas(16) int16_t buffer[kProResSliceCoefficients];
  proResSetReciprocalMatrices(matrices, proResQuantScale(slice->quantIndex), slice->profile);
  proResQuantiseSlice(matrices, slice, buffer);
  if (slice->final) return proResWriteSlice(slice, buffer, slice->quantIndex, slice->codedSize, nullptr) >= 0;
  proResMeasureSlice(slice, buffer, slice->quantIndex);
  return true;
}
