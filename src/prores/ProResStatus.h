#pragma once

#include <cstdint>

// Results of decoding a frame besides the frame size (> 0) on success.
enum ProResStatus : int32_t {
  kProResNoOutputKernel = -1,       // no writer for this format, chroma, reduction and alpha
  kProResMalformedFrame = -2,       // frame size, frame header or picture header refused
  kProResUnsupportedMode = -3,      // reserved interlace mode or decode mode
  kProResDestinationTooSmall = -4,  // width, height or rowBytes below what the picture needs
  kProResOutOfMemory = -5,          // the workers' scratch buffers could not grow for this frame
  kProResNullArgument = -50,
};

// A ProResStatus in words, for the user ("the frame is malformed").
const char* proResStatusText(int32_t status);
