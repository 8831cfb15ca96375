#pragma once

// Reads one macroblock of a source picture into the signed 16-bit blocks the
// forward transform takes: unpacks the layout, converts RGB to Y'CbCr,
// subsamples chroma for 4:2:2 and pads macroblocks cut by the picture's edge.

#include <cstdint>

// Fills the macroblock's blocks (8 for 4:2:2, 12 for 4:4:4) from rows x
// columns source pixels (1..16 each) at src; reads nothing else.
using ProResMacroblockRoutine = void (*)(const uint8_t* src, int16_t* blocks, int32_t rows, int32_t columns,
                                         int32_t rowBytes, int32_t matrix, const float* lookupTable);

struct ProResMacroblockReader {
  ProResMacroblockRoutine routine;
  int32_t matrix;
  const float* lookupTable;
};

// Null for a format and chroma format without a reader.
ProResMacroblockRoutine proResSelectMacroblockReader(uint32_t readerFormat, int32_t chromaFormat);
void proResInitMacroblockReader(ProResMacroblockReader* reader, uint32_t readerFormat, int32_t chromaFormat,
                                int32_t matrix, const float* lookupTable);

// The (Kr, Kb) luma weights of a matrix code: BT.709 for 1, BT.2020 for 9,
// BT.601 for any other.
void proResLumaWeights(int32_t matrix, double* kr, double* kb);
