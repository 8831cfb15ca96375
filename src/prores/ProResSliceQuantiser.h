#pragma once

// Quantisation of a slice's transformed blocks and the slice-level rate
// control that re-codes slices over their target with per-component budgets.

#include <cstdint>

struct ProResReciprocalMatrices;
struct ProResEncoderSlice;

// Coefficients of the largest slice: 8 macroblocks of 12 blocks.
constexpr int32_t kProResSliceCoefficients = 8 * 12 * 64;

// Rebuilds the tables unless scale and profile are the cached ones.
void proResSetReciprocalMatrices(ProResReciprocalMatrices* matrices, int32_t scale, int32_t profile);
// Luma blocks first, then every macroblock's other blocks, in 2 x magnitude + sign.
void proResQuantiseSlice(const ProResReciprocalMatrices* matrices, const ProResEncoderSlice* slice, int16_t* buffer);
// Measures, codes or re-codes the slice by its rcMode and final flag; false
// when its coded-data buffer could not be allocated.
bool proResEncodeSlice(ProResReciprocalMatrices* matrices, ProResEncoderSlice* slice);
