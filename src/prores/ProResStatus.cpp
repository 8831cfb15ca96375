/*
 * Maps decoder status codes to fixed English strings; a value outside the enum, such as a positive
 * frame size, falls through to the last text, so the result is never null.
 */
#include "prores/ProResStatus.h"

const char* proResStatusText(int32_t status) {
  switch (status) {
    case kProResNoOutputKernel:
      return "no output for this pixel format";
    case kProResMalformedFrame:
      return "the frame is malformed";
    case kProResUnsupportedMode:
      return "unsupported interlace or decode mode";
    case kProResDestinationTooSmall:
      return "the destination is too small for the picture";
    case kProResOutOfMemory:
      return "out of memory";
    case kProResNullArgument:
      return "no decoder, frame or destination";
  }
  return "unknown decoder status";
}
