#pragma once

// Public decoding interface of the ProRes codec: open a decoder, decode one
// compressed frame into a caller-owned pixel buffer, close it.

#include <cstdint>

// The caller's destination. pixelFormat is a four-character code with its
// first character in the most significant byte (see proResFourCC).
struct ProResPixelBuffer {
  void* base;
  int32_t rowBytes;
  uint32_t pixelFormat;
  int32_t width;
  int32_t height;
};

struct ProResDecoderBox;
using ProResDecoderHandle = ProResDecoderBox*;

// A routine every worker thread calls once when it starts.
using ProResStartHook = void (*)();

// Results of proResDecodeFrame besides the frame size (> 0) on success.
enum ProResStatus : int32_t {
  kProResNoOutputKernel = -1,       // no writer for this format, chroma, reduction and alpha
  kProResMalformedFrame = -2,       // frame size, frame header or picture header refused
  kProResUnsupportedMode = -3,      // reserved interlace mode or decode mode
  kProResDestinationTooSmall = -4,  // width, height or rowBytes below what the picture needs
  kProResOutOfMemory = -5,          // the workers' scratch buffers could not grow for this frame
  kProResNullArgument = -50,
};

constexpr uint32_t proResFourCC(const char (&code)[5]) {
  return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) | (uint32_t(uint8_t(code[2])) << 8) |
         uint32_t(uint8_t(code[3]));
}

// Besides the QuickTime formats: red, green, blue as 16-bit values in the
// machine's byte order, 6 bytes a pixel, without alpha: the rows a viewer's
// RGB texture takes as they are.
constexpr uint32_t kProResRgb48 = proResFourCC("rg48");
// The same with a fourth value of 65535 after each pixel, 8 bytes a pixel
// (the frame's own alpha is not kept): the rows an RGBA texture takes as
// they are, which a software OpenGL stores without repacking them.
constexpr uint32_t kProResRgba64 = proResFourCC("rg64");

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

int32_t proResActiveProcessorCount();
bool proResHasSse2();
bool proResHasAvx2();

bool proResIsCodec422(uint32_t code);
bool proResIsCodec444(uint32_t code);
bool proResIsCodec4444(uint32_t code);
bool proResIsCodec(uint32_t code);
void proResCodecPair(uint32_t code, int32_t* first, int32_t* second);
int64_t proResCodecFrameSize(uint32_t code, int32_t pixelCount, uint32_t sourceFormat);
