#pragma once

// Store kernels of the 4:4:4:4 formats 'y416' (16-bit A, Y', Cb, Cr) and
// 'r4fl' (single-precision A, Y', Cb, Cr), and the seam passes that finish
// the chroma of 4:2:2 rows at macroblock boundaries.

#include <cstdint>

#include "prores/ProResKernelPair.h"

extern const ProResKernelPair proResStore422ToY416;
extern const ProResKernelPair proResStore422ToY416Alpha;
extern const ProResKernelPair proResStore444ToY416;
extern const ProResKernelPair proResStore444ToY416Alpha;
extern const ProResKernelPair proResStore422ToR4fl;
extern const ProResKernelPair proResStore422ToR4flAlpha;
extern const ProResKernelPair proResStore444ToR4fl;
extern const ProResKernelPair proResStore444ToR4flAlpha;

// Pixel 16m - 1 of every line gets the mean chroma of its two neighbours,
// for every macroblock boundary inside width.
void proResFixY416ChromaSeams(uint8_t* destination, int32_t rowBytes, int32_t width, int32_t rows);
void proResFixR4flChromaSeams(uint8_t* destination, int32_t rowBytes, int32_t width, int32_t rows);
