/*
 * Checks frame sizes that come from a file before memory is taken for the picture, and grows the
 * buffers that hold frame bytes. A ProRes frame's own header decides its size; the container's
 * claim and the number of bytes present only serve to refuse it. Refused sizes and failed
 * allocations are thrown as ErrorValue.
 */
#include "clips/reader/DecodedFrameSize.h"

#include <algorithm>
#include <limits>
#include <new>

#include "base/ErrorValue.h"
#include "prores/ProResDecoder.h"

namespace Clips {

namespace {

constexpr uint32_t kMacroblockSide = 16;

// Whether a container's side is the picture's, or the picture's rounded up to
// whole macroblocks.
bool sideAgrees(uint32_t container, uint32_t picture) {
  // A container height of 1088 agrees with a picture of 1080, being a multiple of 16 and only 8
  // larger; 1104 is 24 larger and does not. Testing for larger first keeps the unsigned
  // subtraction from wrapping.
  return container == picture ||
         (container > picture && container % kMacroblockSide == 0 && container - picture < kMacroblockSide);
}

}  // namespace

uint64_t decodedFrameBytes(uint32_t width, uint32_t height, uint64_t rowBytes) {
  if (width == 0 || height == 0 || width > kMaxFrameSide || height > kMaxFrameSide)
    throw ErrorValue("Frame size %ux%u is out of range", unsigned(width), unsigned(height));
  // A 'b64a' pixel takes 8 bytes, so 1920 pixels need rows of at least 15360.
  if (rowBytes < uint64_t(width) * 8)
    throw ErrorValue("Frame rows of %llu bytes are too short for %u pixels", static_cast<unsigned long long>(rowBytes),
                     unsigned(width));
  return rowBytes * height;
}

FrameSize proResFrameSize(const std::string& path, int index, FrameSize container, const uint8_t* frame, size_t size) {
  ProResFramePicture picture{};
  // Held to the int32_t range, since a plain cast of a larger size could turn negative.
  const int32_t bytes = int32_t(std::min<size_t>(size, size_t(std::numeric_limits<int32_t>::max())));
  if (!proResReadFramePicture(frame, bytes, &picture))
    throw ErrorValue("Frame %d of %s has no ProRes frame header to read its size from (its container says %ux%u)",
                     index, path.c_str(), unsigned(container.width), unsigned(container.height));
  const FrameSize own{uint32_t(picture.width), uint32_t(picture.height)};
  if (!sideAgrees(container.width, own.width) || !sideAgrees(container.height, own.height))
    throw ErrorValue("Frame %d of %s is %ux%u, but its container says %ux%u", index, path.c_str(), unsigned(own.width),
                     unsigned(own.height), unsigned(container.width), unsigned(container.height));
  // Stops a short frame whose header claims a large picture.
  if (picture.leastFrameBytes > int64_t(bytes))
    throw ErrorValue(
        "Frame %d of %s cannot be %ux%u (its container says %ux%u): a frame of that size holds at least "
        "%lld bytes, this one %lld",
        index, path.c_str(), unsigned(own.width), unsigned(own.height), unsigned(container.width),
        unsigned(container.height), static_cast<long long>(picture.leastFrameBytes), static_cast<long long>(bytes));
  return own;
}

void growFrameBytes(std::vector<uint8_t>& bytes, uint64_t size, const std::string& path, int index) {
  // A larger buffer stays as it is, so its size can exceed the frame's.
  if (bytes.size() >= size) return;
  try {
    bytes.resize(size);
  } catch (const std::bad_alloc&) {
    throw ErrorValue("Out of memory for frame %d of %s: %llu bytes could not be allocated", index, path.c_str(),
                     static_cast<unsigned long long>(size));
  }
}

}  // namespace Clips
