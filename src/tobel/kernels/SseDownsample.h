#pragma once

#include "tobel/kernels/PolyphaseDownsample.h"

// The SSE2 polyphase set: the contracts, checks and texts of the portable
// members, with their own temporary geometry and arithmetic. The 4:3 and 8:3
// sums are clamped to 0..65534 x 8192 and rounded with 4096 (also for the
// 24-tap 4:3 member); the 8:8 filter keeps a signed half-scale temporary plane
// and returns even values. Declared only where SSE2 exists.
#ifdef __SSE2__
int32_t LibSSE_Downsample0403(LUMORA_DOWNSAMPLE_ARGS);
int32_t LibSSE_Downsample0403_24(LUMORA_DOWNSAMPLE_ARGS);
int32_t LibSSE_Downsample0803_24(LUMORA_DOWNSAMPLE_ARGS);
int32_t LibSSE_Filter0808_24(LUMORA_DOWNSAMPLE_ARGS);

int32_t LibSSE_GetInputSize0403_16(LUMORA_INPUT_SIZE_ARGS);
int32_t LibSSE_GetInputSize0403_24(LUMORA_INPUT_SIZE_ARGS);
int32_t LibSSE_GetInputSize0803_24(LUMORA_INPUT_SIZE_ARGS);
int32_t SSE_GetInputSize0808_24(LUMORA_INPUT_SIZE_ARGS);
#endif
