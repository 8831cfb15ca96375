#pragma once

#include <cstddef>
#include <cstdint>

// The SSE2 colour matrix members: the arguments, checks and codes of
// LibAltivec_Mat33Shade and LibAltivec_MatOffs, four pixels at a time in
// single precision, results rounded to nearest with halves to even. Only the
// ValidX pixels of a row are written. Declared only where SSE2 exists.
#ifdef __SSE2__
int32_t LibSSE_MatShade(const uint16_t* inBuffR, const uint16_t* inBuffG, const uint16_t* inBuffB, size_t inSize,
                        size_t inPitch, size_t inMaxX, size_t inMaxY, const uint16_t* shdBuffR,
                        const uint16_t* shdBuffG, const uint16_t* shdBuffB, size_t shdSize, size_t shdPitch,
                        size_t shdMaxX, size_t shdMaxY, uint16_t* outBuffR, uint16_t* outBuffG, uint16_t* outBuffB,
                        size_t outSize, size_t outPitch, size_t outMaxX, size_t outMaxY, size_t validX,
                        size_t validY, const double* matrix, int altiCode, long dbgLvl);

int32_t LibSEE_MatOffs(const uint16_t* inBuffR, const uint16_t* inBuffG, const uint16_t* inBuffB, size_t inSize,
                       size_t inPitch, size_t inMaxX, size_t inMaxY, uint16_t* outBuffR, uint16_t* outBuffG,
                       uint16_t* outBuffB, size_t outSize, size_t outPitch, size_t outMaxX, size_t outMaxY,
                       size_t validX, size_t validY, const double* matrix, const double* offsets, int altiCode,
                       long dbgLvl);
#endif
