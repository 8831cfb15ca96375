#pragma once

// Slice header and the entropy decoding of one component's coefficients.

#include <cstdint>

struct ProResBitReader;
struct ProResSlice;

struct ProResSliceHeader {
  int32_t headerSize;
  int32_t quantScale;
  int32_t lumaSize;
  int32_t cbSize;
  int32_t crSize;
  int32_t alphaSize;
};

// Header size, 0 when the header is invalid. hasAlpha: the picture's alpha
// channel type is not 0 (the Cr size is then stored, not derived).
int32_t proResParseSliceHeader(const uint8_t* bytes, uint32_t codedSize, bool hasAlpha, ProResSliceHeader* header);

// Quantisation scale of a quantisation index (clamped to 1..224).
int32_t proResQuantScale(int32_t index);

// Decodes 2^log2Blocks blocks into out (zeroed by the caller): block b's
// coefficient at scan index i goes to out[(b << log2Stride) + scan[i]]; only
// the first limit scan positions of each block are decoded.
void proResDecodeCoefficients(ProResBitReader* reader, int16_t* out, int32_t log2Blocks, int32_t limit,
                              int32_t log2Stride, const uint8_t* scan);

// The coefficient scan for an interlace mode (0 progressive, 1 or 2
// interlaced) and a horizontal reduction 0..3; null for any other.
const uint8_t* proResSelectScanTable(int32_t interlaceMode, int32_t hshift);
