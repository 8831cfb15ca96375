#pragma once

#include <functional>

namespace Gui {

// The message loop draws only when something changed. Input and posted work
// reach it as messages; whatever changes the picture without one (a frame a
// worker finished, a label set from a thread, an animation that is still
// running) asks for the next frame here.
//
// The window keeps the parts it does not draw afresh every frame as a
// picture; every message and request marks them changed, except those that
// say they change only the parts drawn afresh (a new frame for the viewer,
// the player's frame counter).
class RedrawRequest {
 public:
  // Any thread. Wakes the loop when it is waiting for work. Inside a
  // LiveScope on the calling thread it is a requestLive.
  static void request();
  // Any thread: a frame for a change that only the parts drawn afresh show.
  static void requestLive();
  // The loop: whether a frame was asked for since the last take; clears it.
  static bool take();
  static bool pending();
  // The loop: waits until a message arrives, at most the given time, unless
  // a frame is asked for already; a request made while waiting ends it.
  static void waitIdle(int milliseconds);
  // Any thread: the kept parts changed, without asking for a frame (the
  // message that changed them brings one).
  static void markStillChanged();
  // The window, when it draws: whether the kept parts changed since the last
  // take; clears it.
  static bool takeStillChange();
  // The window: whether the kept parts changed since the last take.
  static bool stillChangePending();
  // The loop: whether the kept parts changed since its last call; clears
  // it. Only a frame that changes them needs one more to settle them.
  static bool takeStillChangeForSettling();

  // While one exists, the requests of its thread are live ones.
  class LiveScope {
   public:
    LiveScope();
    ~LiveScope();
    LiveScope(const LiveScope&) = delete;
    LiveScope& operator=(const LiveScope&) = delete;
  };

  // While one exists, nothing its thread changes asks for a frame, and the
  // kept parts stay as they are: the change is drawn with the next frame
  // that comes anyway (or with the one being drawn, by the parts still to
  // draw).
  class DeferredScope {
   public:
    DeferredScope();
    ~DeferredScope();
    DeferredScope(const DeferredScope&) = delete;
    DeferredScope& operator=(const DeferredScope&) = delete;

   private:
    LiveScope mLive;
  };

  // Work posted to the GUI thread that changes only what is drawn afresh:
  // its message leaves the kept parts as they are, and it runs in a
  // LiveScope.
  struct LiveFunction {
    std::function<void()> body;
    void operator()() const;
  };

  // Work posted to the GUI thread that draws nothing by itself: it runs as
  // a LiveFunction does, and a frame follows only when it asks for one (a
  // label whose text changed does). For reports that come with every frame
  // and mostly change nothing, such as the measured rate.
  struct QuietFunction {
    std::function<void()> body;
    void operator()() const;
  };

  // Work posted to the GUI thread whose changes wait for the next frame that
  // something else asks for: neither it nor what it changes asks for one.
  // For the reports of a playing clip, whose own frames follow anyway.
  struct DeferredFunction {
    std::function<void()> body;
    void operator()() const;
  };
};

}  // namespace Gui
