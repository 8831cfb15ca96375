#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

#include "app/playback/FramePosition.h"

namespace LMR {

// The positions of the frames on their way to the viewer, by the render
// that made each, and the render whose position the readouts show. The
// worker records a frame's position before the frame leaves; the GUI
// thread takes it as the viewer shows the frame, or shows a position at
// once (stopped: a step, a jump, a frame that failed). No position is shown
// after a later one: a frame the viewer takes late (the last one played
// before a step) puts back neither its position nor the in and out points
// as they were before a key moved them.
class FramePositionLedger {
 public:
  // Worker: the position of the frame of that render, about to leave.
  void record(uint64_t render, const FramePosition& position);
  // GUI thread: the position of the frame of that render, which the viewer
  // shows; none when the readouts show that render or a later one already,
  // or when no frame of it was recorded.
  std::optional<FramePosition> takeShown(uint64_t render);
  // GUI thread: whether the readouts are to show a position of that render
  // at once; false when they show a later one.
  bool showsAtOnce(uint64_t render);

 private:
  // Enough for the frames a viewer can have on their way; older ones are
  // forgotten when no frame of them comes.
  static constexpr size_t kKeptPositions = 64;

  // Forgets the positions of render and the renders before it, whose frames
  // are shown or passed over.
  void forgetUpTo(uint64_t render);

  std::mutex mMutex;
  std::map<uint64_t, FramePosition> mPositions;
  uint64_t mShownRender = 0;
};

}  // namespace LMR
