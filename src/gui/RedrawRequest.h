#pragma once

namespace Gui {

// The message loop draws only when something changed. Input and posted work
// reach it as messages; whatever changes the picture without one (a frame a
// worker finished, a label set from a thread, an animation that is still
// running) asks for the next frame here.
class RedrawRequest {
 public:
  // Any thread. Wakes the loop when it is waiting for work.
  static void request();
  // The loop: whether a frame was asked for since the last take; clears it.
  static bool take();
  static bool pending();
  // The loop: waits until a message arrives, at most the given time, unless
  // a frame is asked for already; a request made while waiting ends it.
  static void waitIdle(int milliseconds);
};

}  // namespace Gui
