#pragma once

// Byte layout of a compressed frame: frame header (standard and compact
// forms), picture header and slice index.

#include <cstdint>

#include "prores/ProResBufferChain.h"

struct ProResPictureContext;
struct ProResSliceJob;
struct ProResSlice;

struct ProResFrameHeader {
  int32_t headerSize;
  int32_t width;
  int32_t height;
  int32_t chromaFormat;
  int32_t interlaceMode;
  int32_t colourPrimaries;
  int32_t transferCharacteristic;
  int32_t matrixCoefficients;
  uint32_t sourcePixelFormat;
  int32_t alphaChannelType;
  uint8_t loadLumaMatrix;
  uint8_t loadChromaMatrix;
  uint8_t lumaMatrix[64];
  uint8_t chromaMatrix[64];
};

struct ProResSliceTable {
  int32_t pictureHeaderSize;
  int32_t macroblocksPerRow;
  int32_t macroblockRows;
  int32_t sliceWidth;
  int32_t slicesPerRow;
  int32_t totalSlices;
};

// The frame size when the frame is acceptable (above 20 and within the
// chain's bytes), else 0.
int32_t proResCheckFrameSize(const ProResBufferChain& chain);
// Whether the frame uses the 24-byte compact header (bytes 4-5 are 01 12).
bool proResIsCompactFrame(const ProResBufferChain& frame);
// Header size, or 0 when refused.
int32_t proResParseFrameHeader(const ProResBufferChain& cursor, ProResFrameHeader* header);
// Picture header size, or 0 when refused.
int32_t proResParsePictureHeader(const ProResBufferChain& cursor, int32_t* log2SliceWidth);
uint32_t proResPictureSize(const ProResBufferChain& cursor);
int32_t proResSlicesPerRow(int32_t macroblocksPerRow, int32_t log2SliceWidth);
ProResSliceTable proResBuildSliceTable(const ProResPictureContext& picture);
void proResFillSliceJobs(const ProResSliceTable& table, const ProResPictureContext& picture, ProResSliceJob* jobs,
                         ProResSlice* slices);
int32_t proResWritePictureHeader(uint8_t* out, int32_t pictureHeaderSize, uint32_t pictureSize,
                                 int32_t sliceCount, int32_t log2SliceWidth);
