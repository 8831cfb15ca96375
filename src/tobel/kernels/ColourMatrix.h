#pragma once

#include <cstddef>
#include <cstdint>

namespace Tobel {
template <class T>
class matrix;
}

// 3x3 colour matrices on three 16-bit planes R, G, B. The matrix is nine
// doubles in row order (output R from M0..M2 on R, G, B); results are clipped
// to 0..65535 and rounded half up. A shading sample of 32768 is a gain of 1.

// Double precision over matrices of equal size: every plane must have the
// size of the R input. Returns 0, or -1 (logged) with nothing written.
int32_t LibPureC_MatShade(const Tobel::matrix<unsigned short>& outR, const Tobel::matrix<unsigned short>& outG,
                          const Tobel::matrix<unsigned short>& outB, const Tobel::matrix<unsigned short>& inR,
                          const Tobel::matrix<unsigned short>& inG, const Tobel::matrix<unsigned short>& inB,
                          const Tobel::matrix<unsigned short>& shdR, const Tobel::matrix<unsigned short>& shdG,
                          const Tobel::matrix<unsigned short>& shdB, const double matrix[9]);

// Single precision over 16-byte aligned buffers (sizes and pitches in bytes).
// Shading applies when all three shading buffers are given. Returns 0 or the
// negative code of the first failing argument check, with nothing written.
int32_t LibAltivec_Mat33Shade(const uint16_t* inBuffR, const uint16_t* inBuffG, const uint16_t* inBuffB,
                              size_t inSize, size_t inPitch, size_t inMaxX, size_t inMaxY, const uint16_t* shdBuffR,
                              const uint16_t* shdBuffG, const uint16_t* shdBuffB, size_t shdSize, size_t shdPitch,
                              size_t shdMaxX, size_t shdMaxY, uint16_t* outBuffR, uint16_t* outBuffG,
                              uint16_t* outBuffB, size_t outSize, size_t outPitch, size_t outMaxX, size_t outMaxY,
                              size_t validX, size_t validY, const double* matrix, int altiCode, long dbgLvl);

// The matrix followed by offsets in output code values (three doubles).
int32_t LibAltivec_MatOffs(const uint16_t* inBuffR, const uint16_t* inBuffG, const uint16_t* inBuffB, size_t inSize,
                           size_t inPitch, size_t inMaxX, size_t inMaxY, uint16_t* outBuffR, uint16_t* outBuffG,
                           uint16_t* outBuffB, size_t outSize, size_t outPitch, size_t outMaxX, size_t outMaxY,
                           size_t validX, size_t validY, const double* matrix, const double* offsets, int altiCode,
                           long dbgLvl);
