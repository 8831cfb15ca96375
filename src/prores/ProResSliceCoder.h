#pragma once

// Entropy coding of a quantised slice into the coded slice (header, luma, Cb
// and Cr within byte budgets), and its measuring twin.

#include <cstdint>

struct ProResEncoderSlice;
struct ProResComponentStats;
struct ProResBitWriter;

// Writes the slice into its coded-data buffer, grown to requestedSize first,
// each component within what a slice table entry allows. Returns codedSize,
// or -1 when the buffer cannot be allocated.
int32_t proResWriteSlice(ProResEncoderSlice* slice, const int16_t* quantised, int32_t quantIndex,
                         int32_t requestedSize);
// The size and statistics writing without budgets would give.
int32_t proResMeasureSlice(ProResEncoderSlice* slice, const int16_t* quantised, int32_t quantIndex);

// One component: blocks of 2 x magnitude + sign, stride apart, coded in scan
// order into the writer (flushed at the end); statistics into stats (bytes excluded).
void proResCodeComponent(ProResComponentStats* stats, const int16_t* first, int32_t stride, int32_t blocks,
                         const uint8_t* scan, ProResBitWriter* writer);
// The same without writing; returns the bits.
int64_t proResCountComponent(ProResComponentStats* stats, const int16_t* first, int32_t stride, int32_t blocks,
                             const uint8_t* scan);
