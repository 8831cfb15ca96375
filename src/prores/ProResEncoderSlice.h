#pragma once

// Records the encoder's workers share with the picture encoder: slices, row
// jobs, per-worker contexts and the coding statistics of the rate control.

#include <cstdint>

#include "prores/ProResEncoder.h"

struct ProResAlphaEncoder;
struct ProResMacroblockReader;

// Predicted bytes of a slice at one quantisation scale.
struct ProResSizeEstimate {
  int32_t luma;
  int32_t cb;
  int32_t cr;
  int32_t total;
};

// What coding one component gathers for the size model.
struct ProResComponentStats {
  int32_t bytes;
  int32_t dcBits;
  int32_t runBits;
  int32_t dcChanges;
  // AC coefficients whose magnitude exceeds 0, 1, 4, 13, 40, 121, 364, 1093.
  uint32_t counts[8];
};

enum ProResComponent : int32_t { kProResLuma = 0, kProResCb = 1, kProResCr = 2 };

// How every slice of a picture is coded: set by the picture encoder before
// its jobs run, read by the slice coders.
struct ProResPictureCoding {
  int32_t chromaFormat = 0;  // 2 for 4:2:2, 3 for 4:4:4
  int32_t blocksPerMacroblock = 0;
  int32_t pictureStructure = 0;  // 1 top field, 2 bottom field, 3 frame
  int32_t sliceHeaderSize = 0;   // 8 bytes when the frame has alpha
  const ProResAlphaEncoder* alpha = nullptr;
};

struct ProResEncoderSlice {
  const ProResPictureCoding* picture;
  int32_t mbX;
  int32_t mbY;
  int32_t log2Mbs;
  int32_t chromaShift;  // each chroma component has 2 << chromaShift blocks
  int16_t* coefficients;
  uint8_t* alphaData;
  int32_t alphaCapacity;

  uint8_t* codedData;
  int32_t codedCapacity;
  int32_t codedSize;
  uint8_t final;  // 0: measure; 1: code
  int32_t quantIndex;
  int32_t profile;
  int32_t alphaSize;
  int32_t alphaOpaque;
  ProResComponentStats stats[3];
  // Squared quantisation error of the last measuring, over the slice's
  // transformed coefficients.
  int64_t distortion;
  ProResSizeEstimate estimates[7];
};

struct ProResEncodeJob {
  int32_t pass;  // 0 analyse, 1 code, anything else nothing
  ProResEncoderSlice* slices;
  int32_t sliceCount;
  const ProResMacroblockReader* reader;
  const ProResEncodeSource* source;
  const uint8_t* rowBase;
  int32_t bytesPer16;
  int32_t rows;
  // Set by the worker when a buffer of the job could not be allocated.
  uint8_t failed;
};

struct alignas(16) ProResReciprocalMatrices {
  int16_t lumaRecip[64];
  int16_t chromaRecip[64];
  int32_t scale;
  int32_t profile;
};

// The worker's 'v216' rows and its reciprocal tables.
struct ProResEncoderWorkerContext {
  ProResEncodeSource intermediate;
  uint8_t* intermediateBuffer;
  ProResReciprocalMatrices* matrices;
};
