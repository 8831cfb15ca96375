#pragma once

// What the processor offers the codec: the processors its worker pools may
// use and the vector sets its kernels choose between.

#include <cstdint>

int32_t proResActiveProcessorCount();
bool proResHasSse2();
bool proResHasAvx2();
