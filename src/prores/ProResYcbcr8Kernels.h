#pragma once

// Store kernels of the 8-bit Y'CbCr formats '2vuy', 'r408', 'y408' and
// 'v408', from 4:2:2 and 4:4:4 macroblocks, at full and reduced sizes.

#include <cstdint>

#include "prores/ProResKernelPair.h"

// The pair writing pixelFormat from a macroblock of chromaFormat (2 or 3)
// decoded at shifts (hshift, vshift); both members are null when none does.
ProResKernelPair proResSelectYcbcr8Pair(uint32_t pixelFormat, int32_t chromaFormat, int32_t hshift, int32_t vshift,
                                        bool alphaDecoded);
