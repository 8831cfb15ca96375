#pragma once

namespace LMR {

// Where the playback stands with one frame, as the readouts show it: the
// clip's frame count, the frame, the in and out points as they were when
// it was rendered, and the master timecode word of its camera header (0 for
// a frame that failed).
struct FramePosition {
  int frameCount = 0;
  int frame = 0;
  int inPoint = 0;
  int outPoint = 0;
  unsigned int timecodeWord = 0;
};

}  // namespace LMR
