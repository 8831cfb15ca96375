#pragma once

// Dequantisation and inverse DCT of decoded blocks (full size and every
// reduced size), and the encoder's forward DCT and quantiser.

#include <cstdint>

#include "prores/ProResSliceJob.h"

// The routine for a reduction (hshift, vshift), or null for a pair no decode
// mode produces.
ProResInverseTransform proResSelectInverseTransform(int32_t hshift, int32_t vshift);
// The full-size routine without vector instructions; gives the same samples.
ProResInverseTransform proResPortableInverseTransform8x8();

// The full-size routine for two adjacent blocks: coefficients and
// coefficients + 64 into samples and samples + 64, the same samples as the
// one-block routine gives; both coefficient blocks are left zero. With AVX2
// where the processor has it.
ProResPairTransform proResSelectPairTransform();

// 64 samples in, 64 coefficients out: the orthonormal 2-D DCT divided by 2,
// rounded; a flat block of value s gives DC 4s and nothing else.
void proResForwardDct(const int16_t* samples, int16_t* coefficients);
// Quantises 64 coefficients with 64 reciprocal weights into the codes the
// entropy coder writes (2q for positive, 2q + 1 for negative values).
void proResQuantise(const int16_t* coefficients, const int16_t* reciprocals, int16_t* out);
