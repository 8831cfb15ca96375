#pragma once

// Prepares a macroblock row before the macroblock readers see it: 'v210'
// rows are unpacked into 16-bit 'v216', and with filtered 4:2:2 chroma an RGB
// row is converted into 'v216' with a chroma low-pass, or a Y'CbCr row with
// chroma on every pixel is copied and its chroma filtered. Everything lands in
// the worker's own buffer; the caller's picture is only read.

#include <cstdint>

struct ProResEncoderWorkerContext;
struct ProResEncodeJob;

// Prepares the job's row when its format and the filter ask for it, and
// points the job at the worker's buffer; false when the buffer cannot grow.
bool proResPrepareRow(ProResEncoderWorkerContext* context, ProResEncodeJob* job, int32_t chromaFormat,
                      int32_t matrix);

// The reader format a source is read with: 'v210' always and the RGB formats
// with filtered 4:2:2 chroma become 'v216'.
uint32_t proResReaderFormat(uint32_t sourceFormat, bool filterChroma);

void proResUnpackV210Rows(const uint8_t* src, int32_t srcRowBytes, uint8_t* dst, int32_t dstRowBytes, int32_t width,
                          int32_t rows);
// One routine per RGB format ('32', 'R10k', 'r210', 'b64a').
using ProResConvertRowsRoutine = void (*)(const uint8_t* src, int32_t srcRowBytes, uint8_t* dst, int32_t dstRowBytes,
                                          int32_t width, int32_t rows, int32_t matrix, const float* lookupTable);
ProResConvertRowsRoutine proResSelectRowConverter(uint32_t pixelFormat);
// One routine per layout ('r408'/'y408', 'v408', 'y416', 'r4fl'): the even
// pixels' chroma becomes its 1-2-1 average with the odd neighbours.
using ProResFilterChromaRoutine = void (*)(uint8_t* rows, int32_t width, int32_t count, int32_t rowBytes);
ProResFilterChromaRoutine proResSelectChromaFilter(uint32_t pixelFormat);
