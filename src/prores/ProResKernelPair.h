#pragma once

// The contract between the slice decoder and the output kernels.

#include "prores/ProResSliceJob.h"

// A kernel pair: both write identical bytes; the aligned one needs the line
// address, the stride and the macroblock's bytes to be multiples of 16.
struct ProResKernelPair {
  ProResStoreKernel general;
  ProResStoreKernel aligned;
};
