#pragma once

#include <cstdint>

namespace Clips {

// The largest side a decoded frame may have; ProRes pictures stay far below.
constexpr uint32_t kMaxFrameSide = 16384;

// Bytes of one decoded 'b64a' frame (row bytes × height, in 64 bits). A size
// taken from a file is checked here before anything is allocated for it:
// a side of 0 or above kMaxFrameSide, or rows shorter than the width, throw
// ErrorValue.
uint64_t decodedFrameBytes(uint32_t width, uint32_t height, uint64_t rowBytes);

}  // namespace Clips
