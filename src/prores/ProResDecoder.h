#pragma once

// Public decoding interface of the ProRes codec: open a decoder, decode one
// compressed frame into a caller-owned pixel buffer, close it.

#include <cstdint>

#include "prores/ProResPixelBuffer.h"
#include "prores/ProResProcessor.h"
#include "prores/ProResStartHook.h"
#include "prores/ProResStatus.h"

struct ProResDecoderBox;
using ProResDecoderHandle = ProResDecoderBox*;

// threadCount <= 0 means one worker per active processor; at most 64 workers.
// Returns null when the worker pool cannot be started.
ProResDecoderHandle proResOpenDecoder(int32_t threadCount, ProResStartHook startHook);

// Decodes one frame. downscale 0: full size; 1: half height (an interlaced
// frame's first field); 2: half width and height. Returns the frame size on
// success, a negative ProResStatus otherwise; nothing is written on failure.
int32_t proResDecodeFrame(ProResDecoderHandle handle, const void* data, int32_t size,
                          const ProResPixelBuffer* destination, int32_t downscale, uint8_t discardAlpha);

// The colour matrix the container labels its pictures with, as a matrix
// coefficients code (1 BT.709, 5 or 6 BT.601, 9 BT.2020; 0 or 2 none). A
// frame whose header names a matrix keeps its own; one that names none takes
// this label before the picture-size rule (BT.709 from 720 lines, else BT.601).
void proResSetContainerMatrix(ProResDecoderHandle handle, int32_t matrixCoefficients);

void proResCloseDecoder(ProResDecoderHandle handle);

// What a compressed frame's own header says of its picture, read as
// proResDecodeFrame reads it, without decoding: the size it decodes at
// (downscale 0), and the fewest bytes a frame of that size holds (its
// headers and the 2-byte index entry of every slice, of 8 macroblocks at
// most), so that a size no frame of its bytes can carry is known before a
// destination is allocated for it.
struct ProResFramePicture {
  int32_t width;
  int32_t height;
  int64_t leastFrameBytes;
};
// False, picture untouched, when the frame's size or its frame header is
// refused.
bool proResReadFramePicture(const void* data, int32_t size, ProResFramePicture* picture);

// Row bytes that a destination of this width and format is always accepted with.
int32_t proResBytesPerRow(int32_t width, uint32_t pixelFormat, int32_t downscale);

bool proResIsCodec422(uint32_t code);
bool proResIsCodec444(uint32_t code);
bool proResIsCodec4444(uint32_t code);
bool proResIsCodec(uint32_t code);
void proResCodecPair(uint32_t code, int32_t* first, int32_t* second);
int64_t proResCodecFrameSize(uint32_t code, int32_t pixelCount, uint32_t sourceFormat);
