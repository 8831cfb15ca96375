#pragma once

#include <cstdint>

namespace GuiComponents {

// Which picture a frame holds, as its producer counts: the frame's number
// in its clip, the generation of that clip (counted as the producer opens
// clips) and the render that made it (0 for a frame no render counts).
struct FrameStamp {
  int64_t frame = 0;
  uint64_t clipGeneration = 0;
  uint64_t render = 0;
};

}  // namespace GuiComponents
