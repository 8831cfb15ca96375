#pragma once

// Decoding of a slice's alpha channel into the sample type the output
// kernels read.

#include <cstdint>

struct ProResBitReader;

// Decodes the alpha data into an area of width x height samples; true when
// every decoded value was the stream's maximum.
using ProResAlphaRoutine = bool (*)(ProResBitReader* reader, uint8_t* area, int32_t pitch, int32_t width,
                                    int32_t height);

// Fills an area with the opaque value, for a slice whose data is unusable.
using ProResAlphaFill = void (*)(uint8_t* area, int32_t pitch, int32_t width, int32_t height);

struct ProResAlphaDecoder {
  int32_t alphaType;       // 0 none, 1 8-bit, 2 16-bit
  int32_t bytesPerSample;  // 0, 1, 2 or 4
  ProResAlphaRoutine routine;
  ProResAlphaFill fillOpaque;
};

ProResAlphaDecoder proResSelectAlphaDecoder(int32_t alphaType, uint32_t pixelFormat, bool discardAlpha);
