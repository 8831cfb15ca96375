#pragma once

// Decoding of one macroblock row of slices on a worker: entropy decoding,
// alpha, inverse transform, the store kernels and the row's store stage.

#include <cstdint>

struct ProResSliceJob;
struct ProResSlice;

struct ProResScaledMatrices {
  alignas(16) int16_t luma[64];
  int16_t chroma[64];
  int32_t scale;  // 0: not computed yet
};

// Scratch of one worker thread; its buffers only grow.
struct alignas(64) ProResWorkerContext {
  uint8_t* rowBuffer;
  uint32_t rowCapacity;  // row pitch the buffer holds 16 rows of
  uint32_t rowPitch;
  uint8_t* alphaBuffer;
  uint32_t alphaCapacity;
  uint32_t alphaPitch;
  ProResScaledMatrices* matrices;
  int16_t* coefficients;  // a slice's coefficients; all zero between slices
};

// Null when memory is short.
ProResWorkerContext* proResCreateWorkerContext();
void proResReleaseWorkerContext(ProResWorkerContext* context);
// Grows the row and alpha buffers to hold 16 rows of the given pitches;
// false (buffers unchanged) when memory is short.
bool proResReserveWorkerScratch(ProResWorkerContext* context, uint32_t rowPitch, uint32_t alphaPitch);

void proResDecodeSlice(ProResWorkerContext* context, ProResSliceJob* job);
// True when the slice header was valid and its alpha is known to be fully opaque.
bool proResReconstructSlice(ProResWorkerContext* context, ProResSlice* slice);
