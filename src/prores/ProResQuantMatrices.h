#pragma once

// The encoder's quantisation matrices by profile (0..4), raster order; 255
// marks a coefficient that is always quantised to zero.

#include <cstdint>

const uint8_t* proResProfileLumaMatrix(int32_t profile);
const uint8_t* proResProfileChromaMatrix(int32_t profile);
