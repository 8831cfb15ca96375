#pragma once

// Encodes one picture (a frame, or one field of an interlaced frame): slice
// layout, row jobs on the encoder's pool, rate control and the assembly of
// picture header, slice table and slices.

#include <cstdint>
#include <vector>

#include "prores/ProResEncoderSlice.h"
#include "prores/ProResMacroblockReader.h"

struct ProResThreadPool;

struct ProResPictureEncoder {
  ProResEncoder* encoder = nullptr;
  std::vector<ProResEncoderSlice> slices;
  std::vector<ProResEncodeJob> jobs;
  int32_t pictureHeaderSize = 0;
  int32_t log2SliceWidth = 0;
  int32_t slicesPerRow = 0;
  int32_t mbRows = 0;
  int32_t mbWidth = 0;
  int32_t mbHeight = 0;
  int64_t coefficientCount = 0;
  int16_t* coefficients = nullptr;
  uint8_t* alphaStore = nullptr;
  int64_t alphaCapacity = 0;
  uint8_t* output = nullptr;
  int64_t outputCapacity = 0;
  int64_t pictureSize = 0;
  ProResMacroblockReader reader{};
  ProResPictureCoding coding;
};

struct ProResPictureParams {
  int32_t rateControl;
  int32_t quantIndex;  // already within 1..224
  int32_t profile;
  int64_t target;  // bytes the picture may take with rate control 4
};

ProResPictureEncoder* proResCreatePictureEncoder(ProResEncoder* encoder);
void proResReleasePictureEncoder(ProResPictureEncoder* picture);

// Before the call pictureStructure, output and outputCapacity are set. Returns
// 0 with pictureSize the bytes the picture needs (written only when they fit
// the capacity), or kProResEncodeOutOfMemory.
int32_t proResEncodePicture(ProResPictureEncoder* picture, ProResThreadPool* pool, const ProResEncodeSource& source,
                            const ProResPictureParams& params, uint8_t* opaque);

// The encoder pool's routine for one row job.
void proResEncodeRowJob(ProResEncoderWorkerContext* context, ProResEncodeJob* job);

// The quantisation index of a scale (clamped to 1..512): the inverse of
// proResQuantScale, rounding to the nearest index above 128.
int32_t proResScaleIndex(int32_t scale);
