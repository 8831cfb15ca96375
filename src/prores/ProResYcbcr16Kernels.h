#pragma once

// Store kernels of the 16-bit 4:2:2 Y'CbCr formats 'v216' and 'w216', and
// the packer that turns 'w216' rows into 'v210'.

#include <cstdint>

#include "prores/ProResKernelPair.h"

extern const ProResKernelPair proResStore422ToV216;
extern const ProResKernelPair proResStore444ToV216;
extern const ProResKernelPair proResStore422ToW216;
extern const ProResKernelPair proResStore444ToW216;
// Same output as proResStore422ToV216, through the cache: the row
// intermediate that the RGB converters read back at once.
extern const ProResKernelPair proResStore422ToV216Intermediate;

// Packs rows of 'w216' groups into 'v210' blocks of 6 pixels; writes nothing
// when destinationRowBytes is below ceil(width / 6) x 16.
void proResPackW216ToV210(const uint8_t* intermediate, int32_t intermediatePitch, uint8_t* destination,
                          int32_t destinationRowBytes, int32_t width, int32_t rows);
