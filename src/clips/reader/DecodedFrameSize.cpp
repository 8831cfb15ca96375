#include "clips/reader/DecodedFrameSize.h"

#include "base/ErrorValue.h"

namespace Clips {

uint64_t decodedFrameBytes(uint32_t width, uint32_t height, uint64_t rowBytes) {
  if (width == 0 || height == 0 || width > kMaxFrameSide || height > kMaxFrameSide)
    throw ErrorValue("Frame size %ux%u is out of range", unsigned(width), unsigned(height));
  if (rowBytes < uint64_t(width) * 8)
    throw ErrorValue("Frame rows of %llu bytes are too short for %u pixels", static_cast<unsigned long long>(rowBytes),
                     unsigned(width));
  return rowBytes * height;
}

}  // namespace Clips
