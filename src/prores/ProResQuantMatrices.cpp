/*
 * Picks a constant 64-entry matrix for a profile. Luma indexes the table directly; chroma borrows
 * a luma row, except for profile 4, which has its own copy built at compile time. The pointers
 * returned refer to static storage, so they stay valid for the whole run and must not be freed.
 */
#include "prores/ProResQuantMatrices.h"

namespace {

constexpr uint8_t kLuma[5][64] = {
    {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3,
     2, 2, 2, 2, 2, 2, 3, 3, 2, 2, 2, 2, 2, 3, 3, 3, 2, 2, 2, 2, 3, 3, 3, 4, 2, 2, 2, 2, 3, 3, 4, 4},
    {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 5,
     4, 4, 4, 4, 4, 4, 5, 5, 4, 4, 4, 4, 4, 5, 5, 6, 4, 4, 4, 4, 5, 5, 6, 7, 4, 4, 4, 4, 5, 6, 7, 7},
    {4, 4, 5, 5, 6, 7, 7, 9, 4, 4, 5, 6, 7, 7, 9, 9, 5, 5, 6, 7, 7, 9, 9, 10, 5, 5, 6, 7, 7, 9, 9, 10,
     5, 6, 7, 7, 8, 9, 10, 12, 6, 7, 7, 8, 9, 10, 12, 15, 6, 7, 7, 9, 10, 11, 14, 17, 7, 7, 9, 10, 11, 14, 17, 21},
    {4, 5, 6, 7, 9, 11, 13, 15, 5, 5, 7, 8, 11, 13, 15, 17, 6, 7, 9, 11, 13, 15, 15, 17, 7, 7, 9, 11, 13, 15, 17, 19,
     7, 9, 11, 13, 14, 16, 19, 23, 9, 11, 13, 14, 16, 19, 23, 29, 9, 11, 13, 15, 17, 21, 28, 35, 11, 13, 16, 17, 21, 28, 35, 41},
    {4, 7, 9, 11, 13, 14, 15, 255, 7, 7, 11, 12, 14, 15, 255, 255, 9, 11, 13, 14, 15, 255, 255, 255,
     11, 11, 13, 14, 255, 255, 255, 255, 11, 13, 14, 255, 255, 255, 255, 255, 13, 14, 255, 255, 255, 255, 255, 255,
     13, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255},
};

// Profile 4's chroma drops the three 15s on the anti-diagonal as well.
constexpr struct ProfileFourChroma {
  uint8_t entries[64];
  constexpr ProfileFourChroma() : entries{} {
    for (int i = 0; i < 64; ++i) entries[i] = kLuma[4][i];
    // Raster positions 6, 13 and 20; the rest stays equal to luma.
    entries[0 * 8 + 6] = 255;
    entries[1 * 8 + 5] = 255;
    entries[2 * 8 + 4] = 255;
  }
} kProfileFourChroma;

// Keeps the table index in range: -1 selects profile 0 and 9 selects profile 4.
int32_t clampProfile(int32_t profile) { return profile < 0 ? 0 : (profile > 4 ? 4 : profile); }

}  // namespace

const uint8_t* proResProfileLumaMatrix(int32_t profile) { return kLuma[clampProfile(profile)]; }

const uint8_t* proResProfileChromaMatrix(int32_t profile) {
  switch (clampProfile(profile)) {
    case 0:
    // Profile 0 thus pairs its own luma matrix with the coarser chroma of profile 1.
    case 1: return kLuma[1];
    case 4: return kProfileFourChroma.entries;
    default: return kLuma[clampProfile(profile)];
  }
}
