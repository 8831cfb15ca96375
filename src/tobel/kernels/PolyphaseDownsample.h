#pragma once

#include <cstddef>
#include <cstdint>

// Polyphase reduction of 16-bit planes in the portable set: 4:3 with 16 or 24
// taps, 8:3 with 24 taps and an 8:8 filter with 24 taps and eight phases. Each
// runs a horizontal pass into Temp and a vertical pass into the output; both
// write transposed. The phase filters are doubles, one row per phase (3 rows,
// 8 for 8:8), mapped to 16-bit taps summing to 16384.
//
// Arguments: input buffer, size (bytes), pitch (bytes), valid and readable
// samples and lines; output buffer, size, pitch, writable and wanted samples
// and lines; the temporary buffer and its size; the horizontal and vertical
// filters; AltiCode and the debug level. 0 on success, -1 after printing the
// failing check (nothing written then).
#define LUMORA_DOWNSAMPLE_ARGS                                                                                      \
  const uint16_t *inBuffer, size_t inSize, size_t inPitch, size_t inValidX, size_t inValidY, size_t inMaxX,        \
      size_t inMaxY, uint16_t *outBuffer, size_t outSize, size_t outPitch, size_t outMaxX, size_t outMaxY,          \
      size_t outValidX, size_t outValidY, void *temp, size_t tempSize, const double *hKernels,                       \
      const double *vKernels, unsigned char altiCode, int32_t dbgLvl

int32_t Downsample0403(LUMORA_DOWNSAMPLE_ARGS);
int32_t Downsample0403_24(LUMORA_DOWNSAMPLE_ARGS);
int32_t Downsample0803_24(LUMORA_DOWNSAMPLE_ARGS);
int32_t Filter0808_24(LUMORA_DOWNSAMPLE_ARGS);

// For a wanted output of outValidX x outValidY: the output block written, the
// temporary bytes needed, the input read and the padded input to provide.
// 0, or -1 for an empty wanted size.
#define LUMORA_INPUT_SIZE_ARGS                                                                                  \
  size_t outValidX, size_t outValidY, size_t *outMinX, size_t *outMinY, size_t *tempSize, size_t *inValidX,  \
      size_t *inValidY, size_t *inMinX, size_t *inMinY, int32_t dbgLvl

int32_t LibAltivec_GetInputSize0403_16(LUMORA_INPUT_SIZE_ARGS);
int32_t GetInputSize0403_24(LUMORA_INPUT_SIZE_ARGS);
int32_t GetInputSize0803_24(LUMORA_INPUT_SIZE_ARGS);
int32_t GetInputSize0808_24(LUMORA_INPUT_SIZE_ARGS);

// Recompute a 24-tap 4:3 or 8:3 pass over src and print every destination
// value that differs from the recomputed one by more than 2 (at most 1000 for
// 4:3). taps holds the three phases' 24 integer taps. Returns the number of
// differences printed; nothing is written.
size_t DwnSmpl4324Chk(const uint16_t* src, size_t srcPitch, const uint16_t* dst, size_t dstPitch, size_t limitX,
                      size_t limitY, const int16_t* taps, int32_t dbgLvl);
size_t DwnSmpl8324Chk(const uint16_t* src, size_t srcPitch, const uint16_t* dst, size_t dstPitch, size_t limitX,
                      size_t limitY, const int16_t* taps, int32_t dbgLvl);
