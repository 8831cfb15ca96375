#pragma once

// The contract between the slice decoder and the output kernels, and the
// per-row store stage that converts a row intermediate into the destination.

#include <cstdint>

#include "prores/ProResSliceJob.h"

struct ProResKernelSelection;

// A kernel pair: both write identical bytes; the aligned one needs the line
// address, the stride and the macroblock's bytes to be multiples of 16.
struct ProResKernelPair {
  ProResStoreKernel general;
  ProResStoreKernel aligned;
};

// Runs once per macroblock row after its kernels: converts the intermediate
// when the selection stores one. width is the output width in pixels.
void proResStoreRow(const ProResKernelSelection& selection, const uint8_t* intermediate, int32_t intermediatePitch,
                    const uint8_t* alpha, int32_t alphaPitch, uint8_t* destination, int32_t destinationRowBytes,
                    int32_t width, int32_t rows, int32_t matrix);
