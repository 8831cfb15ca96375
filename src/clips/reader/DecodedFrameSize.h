#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Clips {

// The largest side a decoded frame may have; ProRes pictures stay far below.
constexpr uint32_t kMaxFrameSide = 16384;

// Bytes of one decoded 'b64a' frame (row bytes × height, in 64 bits). A size
// taken from a file is checked here before anything is allocated for it:
// a side of 0 or above kMaxFrameSide, or rows shorter than the width, throw
// ErrorValue.
uint64_t decodedFrameBytes(uint32_t width, uint32_t height, uint64_t rowBytes);

struct FrameSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

// The size frame index of the clip at path decodes at: its own ProRes frame
// header's, checked against the size its container claims before anything
// is allocated for the picture. The container's may be the picture's rounded
// up to whole macroblocks, as other tools store it. A frame whose header
// cannot be read, one of another size and one whose bytes cannot hold a
// picture of its size are refused (ErrorValue naming the file and both
// sizes).
FrameSize proResFrameSize(const std::string& path, int index, FrameSize container, const uint8_t* frame, size_t size);

// bytes grown to size (never shrunk); an allocation that fails throws
// ErrorValue naming the frame, the file and the size.
void growFrameBytes(std::vector<uint8_t>& bytes, uint64_t size, const std::string& path, int index);

}  // namespace Clips
