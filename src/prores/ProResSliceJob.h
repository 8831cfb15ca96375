#pragma once

// Records a frame decode hands to its workers: the picture contexts, one job
// per macroblock row and one record per slice.

#include <cstdint>

#include "prores/ProResBufferChain.h"

struct ProResKernelSelection;
struct ProResAlphaDecoder;

using ProResInverseTransform = void (*)(const int16_t* coefficients, int16_t* samples, int32_t precision,
                                        const int16_t* weights);
// Transforms two adjacent blocks and clears their coefficients.
using ProResPairTransform = void (*)(int16_t* coefficients, int16_t* samples, int32_t precision,
                                     const int16_t* weights);

// The destination as the decoder sees it.
struct ProResDecodeTarget {
  uint8_t* base;
  int32_t rowBytes;
  uint32_t pixelFormat;
  int32_t width;
  int32_t height;
};

// One decoded picture or field; read by every worker, unchanged while jobs run.
struct ProResPictureContext {
  ProResBufferChain cursor;
  uint8_t* destBase;
  int32_t rowStride;
  int32_t destRows;
  int32_t frameWidth;
  int32_t pictureHeight;
  int32_t hshift;
  int32_t vshift;
  int32_t chromaFormat;
  int32_t blocksPerMacroblock;
  const uint8_t* scanTable;
  int32_t coefficientsPerBlock;
  const ProResAlphaDecoder* alphaDecoder;
  ProResInverseTransform inverseTransform;
  ProResPairTransform pairTransform;  // full-size pictures only, else null
  int32_t storeDepth;
  const ProResKernelSelection* kernelSelection;
  int32_t colourMatrix;
  const uint8_t* lumaMatrix;
  const uint8_t* chromaMatrix;
};

struct ProResSlice;

// One macroblock row of one picture.
struct ProResSliceJob {
  ProResSlice* slices;
  int32_t sliceCount;
  int32_t macroblocksPerRow;
  uint8_t* destination;
  uint8_t fullyOpaque;
};

using ProResStoreKernel = void (*)(uint8_t* dst, const int16_t* src, int32_t dstRowBytes, int32_t rows,
                                   const uint8_t* alpha, int32_t alphaRowBytes, int32_t matrix);

struct ProResSlice {
  ProResBufferChain position;
  uint32_t codedSize;
  int32_t macroblocks;
  int32_t rows;
  ProResStoreKernel kernel;
  uint8_t* destination;
  int32_t destinationPitch;
  uint8_t* alpha;
  int32_t alphaPitch;
  const ProResPictureContext* picture;
};
