#pragma once

// Public encoding interface of the ProRes codec: one picture in memory in,
// one ProRes 422 or 4444 frame out, on the encoder's own worker pool.

#include <cstdint>
#include <cstdio>

#include "prores/ProResPixelBuffer.h"
#include "prores/ProResStartHook.h"

struct ProResThreadPool;
struct ProResPictureEncoder;
struct ProResAlphaEncoder;
struct ProResBufferChain;

// Results of proResEncodeFrame besides 0 on success.
enum ProResEncodeStatus : int32_t {
  kProResEncodeBadParameters = -3,  // a size, profile, mode, format pair or row size the encoder refuses
  kProResEncodeOutputTooSmall = -4, // the frame needs more than the capacity; frameSize tells how much
  kProResEncodeOutOfMemory = -5,    // a store or buffer of the encode could not be allocated
};

// The caller's storage for one encoder; fields as proResEncoderCreate sets them.
struct ProResEncoder {
  ProResThreadPool* pool;
  ProResStartHook startHook;
  int32_t headerSize;
  int32_t width;
  int32_t height;
  int32_t chromaFormat;
  int32_t interlaceMode;
  int32_t aspectRatio;
  int32_t frameRateCode;
  int32_t colourPrimaries;
  int32_t transferCharacteristic;
  int32_t matrixCoefficients;
  uint32_t sourceFormat;
  int32_t alphaChannelType;
  ProResPictureEncoder* pictureEncoder;
  const ProResAlphaEncoder* alphaChoice;
  int32_t sliceHeaderSize;
};

// The picture to encode. It begins with the fields of ProResPixelBuffer.
struct ProResEncodeSource {
  const void* base;
  int32_t rowBytes;
  uint32_t pixelFormat;
  int32_t width;
  int32_t height;
  // With chroma format 2: low-pass the chroma before it is subsampled.
  uint8_t filterChroma;
  // For RGB sources: every code value is replaced by its entry before the
  // colour matrix (256, 1024 or 65536 entries by format).
  const float* lookupTable;
};

struct ProResEncodeParams {
  // 4: the frame within targetBytes, every slice at the finest index from
  // quantIndex on that allows it (224 where none does); else every slice at
  // quantIndex.
  int32_t rateControl;
  int32_t quantIndex;  // 1..224 (clamped)
  int32_t profile;     // 0..4: the quantisation matrices
  int32_t targetBytes;
  int32_t interlaceMode;  // 0 progressive, 1 top field first, 2 bottom field first
  int32_t chromaFormat;   // 2 (4:2:2) or 3 (4:4:4)
  int32_t colourPrimaries;
  int32_t transferCharacteristic;
  int32_t matrixCoefficients;
  uint8_t encodeAlpha;
};

// threadCount <= 0: one worker per active processor; at most 64. Throws
// std::bad_alloc when the pool cannot be started.
void proResEncoderCreate(ProResEncoder* encoder, int32_t threadCount, ProResStartHook startHook);
void proResEncoderDestroy(ProResEncoder* encoder);

// Encodes one frame into output. Returns 0, or a negative ProResEncodeStatus:
// on -3 nothing is written and neither out value is touched; on -4 frameSize
// holds the size the frame needs and nothing is written past the capacity.
// Calls on one encoder must not overlap; the source is only read.
int32_t proResEncodeFrame(ProResEncoder* encoder, const ProResEncodeSource* source, const ProResEncodeParams* params,
                          uint8_t* output, int32_t capacity, int32_t* frameSize, uint8_t* alphaOpaque);

// Writes the 148 frame header bytes for the encoder's header fields; returns 148.
int32_t proResWriteFrameHeader(const ProResEncoder* encoder, uint8_t* destination, int32_t profile);
// The four-bit source-format code of a pixel format (0 for one without).
int32_t proResSourceFormatCode(uint32_t pixelFormat);
// Prints a chain's nodes; returns how many were printed.
int32_t proResDumpBufferChain(const ProResBufferChain& chain, std::FILE* stream);
