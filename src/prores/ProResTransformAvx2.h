#pragma once

// The full-size inverse transform of two blocks at once, in the two halves
// of 256-bit registers; only for processors with AVX2.

#include <cstdint>

// Same contract as the routines proResSelectPairTransform returns.
void proResIdct8x8PairAvx2(int16_t* coefficients, int16_t* samples, int32_t precision, const int16_t* weights);
