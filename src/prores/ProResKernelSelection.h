#pragma once

// Which store kernels write a frame's macroblocks, in which format, and
// whether the store stage converts a row intermediate afterwards.

#include <cstdint>

#include "prores/ProResSliceJob.h"

struct ProResKernelSelection {
  const ProResDecodeTarget* target;
  int32_t chromaFormat;
  uint8_t alphaPresent;
  uint8_t directStore;
  uint32_t storeFormat;
  int32_t bytesPer16Pixels;
  ProResStoreKernel kernelA;  // any alignment
  ProResStoreKernel kernelB;  // line address, stride and bytesPer16Pixels multiples of 16
  int32_t streamingStores;
};

// Fills the selection; kernelA stays null when no kernel writes this
// combination. vshift is the one applied inside the picture.
void proResSelectOutputKernel(ProResKernelSelection* selection, const ProResDecodeTarget* target,
                              int32_t chromaFormat, int32_t hshift, int32_t vshift, uint8_t alphaPresent);
