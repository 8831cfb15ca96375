/*
 * Declares one constant kernel pair per destination layout for storing decoded 4:4:4 macroblocks;
 * b64a, ARGB and BGRA have a second pair for alpha, while the remaining layouts have a single pair
 * each.
 */
#pragma once

// Store kernels that write decoded 4:4:4 macroblocks as 8-, 10- and 16-bit RGB.

#include "prores/ProResKernelPair.h"

extern const ProResKernelPair proResStore444ToB64a;
extern const ProResKernelPair proResStore444ToB64aAlpha;
extern const ProResKernelPair proResStore444ToArgb;
extern const ProResKernelPair proResStore444ToArgbAlpha;
extern const ProResKernelPair proResStore444ToBgra;
extern const ProResKernelPair proResStore444ToBgraAlpha;
extern const ProResKernelPair proResStore444ToRgb48;
extern const ProResKernelPair proResStore444ToRgba64;
extern const ProResKernelPair proResStore444ToR10k;
extern const ProResKernelPair proResStore444ToR210;
extern const ProResKernelPair proResStore444ToN302;
