#pragma once

// Quantisation of a slice's transformed blocks, then its coding or measuring.

#include <cstdint>

struct ProResReciprocalMatrices;
struct ProResEncoderSlice;

// Coefficients of the largest slice: 8 macroblocks of 12 blocks.
constexpr int32_t kProResSliceCoefficients = 8 * 12 * 64;

// Rebuilds the tables unless scale and profile are the cached ones.
void proResSetReciprocalMatrices(ProResReciprocalMatrices* matrices, int32_t scale, int32_t profile);
// Luma blocks first, then every macroblock's other blocks, in 2 x magnitude + sign.
void proResQuantiseSlice(const ProResReciprocalMatrices* matrices, const ProResEncoderSlice* slice, int16_t* buffer);
// Codes the slice at its quantIndex when its final flag is set, else
// measures it; false when its coded-data buffer could not be allocated.
bool proResEncodeSlice(ProResReciprocalMatrices* matrices, ProResEncoderSlice* slice);
