#pragma once

// Coding of a slice's alpha straight from the caller's source pixels, and the
// frame's alpha choice by source format.

#include <cstdint>

struct ProResEncoderSlice;
struct ProResEncodeJob;

// Codes columns x rows samples (each row followed by padColumns repeats of
// its last value) into out; returns the bytes written. opaque: whether every
// sample was the maximum.
using ProResAlphaEncodeRoutine = int32_t (*)(const uint8_t* source, int32_t rowBytes, uint8_t* out, int32_t capacity,
                                             int32_t columns, int32_t padColumns, int32_t rows, int32_t* opaque,
                                             int32_t alphaOffset);

struct ProResAlphaEncoder {
  int32_t alphaType;       // 0 none, 1 8-bit, 2 16-bit
  int32_t bytesPerSample;  // store reserved per sample: 2 for 8-bit, 3 for 16-bit
  ProResAlphaEncodeRoutine routine;
  int32_t alphaOffset;
};

ProResAlphaEncoder proResSelectAlphaEncoder(uint8_t encodeAlpha, uint32_t pixelFormat);
// Codes the alpha of one slice of the job's macroblock row from the untouched source.
void proResEncodeSliceAlpha(ProResEncoderSlice* slice, const ProResEncodeJob* job);
