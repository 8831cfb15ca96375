#pragma once

// The per-row store stage that converts a row intermediate into the
// destination.

#include <cstdint>

#include "prores/ProResSliceJob.h"

struct ProResKernelSelection;

// Runs once per macroblock row after its kernels: converts the intermediate
// when the selection stores one. width is the output width in pixels.
void proResStoreRow(const ProResKernelSelection& selection, const uint8_t* intermediate, int32_t intermediatePitch,
                    const uint8_t* alpha, int32_t alphaPitch, uint8_t* destination, int32_t destinationRowBytes,
                    int32_t width, int32_t rows, int32_t matrix);
