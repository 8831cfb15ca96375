#pragma once

#include <cstdint>
#include <vector>

// When each played frame passed each stage on its way from decoder to
// screen, kept in memory while switched on (a benchmark switches it on and
// reads it afterwards; the program itself never does). Each mark costs one
// atomic load while off. Any thread may mark.
class FrameTimeline {
 public:
  enum class Stage : int32_t {
    kDecodeStart,
    kDecodeEnd,
    kUploadTurnAsked,
    kUploadTurnHeld,
    kUploaded,
    kQueued,
    kTaken,
    kPassStart,
    kPassTurnHeld,
    kDrawStart,
    kDrawn
  };
  struct Moment {
    int64_t nanoseconds;
    Stage stage;
  };

  // Forgets what was kept and keeps marks from now on, up to a fixed number
  // (minutes of playback); later marks are lost.
  static void start();
  static void stop();
  static void mark(Stage stage);
  // The marks kept, in the order they were made.
  static std::vector<Moment> moments();
  // The median milliseconds from each mark of stage from to the next mark
  // of stage to; 0 when there is none. Suits stages one thread marks in
  // turn (decode start and end), or a queue's ends (queued, taken).
  static double medianMilliseconds(const std::vector<Moment>& moments, Stage from, Stage to);
};
