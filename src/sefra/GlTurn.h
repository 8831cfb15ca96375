#pragma once

#include <cstdint>

namespace sefra {

// OpenGL work of the threads whose contexts share objects takes turns.
//
// Mesa's software rasteriser checks, on every upload or read-back, whether
// any other context of the process still needs the resource, by walking that
// context's pending commands without holding its lock; a thread that records
// or flushes commands meanwhile corrupts the walk and the process crashes. So
// the GUI thread draws within a turn, and a worker uploads, renders and reads
// back within one. A turn is held per thread and may be taken again by its
// holder; threads get it in the order they asked, so a GUI thread that draws
// frame after frame cannot keep a worker waiting for more than one frame.
class GlTurn {
 public:
  GlTurn();
  ~GlTurn();
  GlTurn(const GlTurn&) = delete;
  GlTurn& operator=(const GlTurn&) = delete;

  // True when the calling thread holds the turn.
  static bool isHeld();

  // How often any thread has been served a turn, a holder taking it again
  // not counted. Each turn a worker needs can cost it a wait for a whole
  // pass of the GUI thread.
  static uint64_t turnsServed();

  // Lets the other threads have the turn while this thread waits for one of
  // them or does work without OpenGL; on a thread without the turn it does
  // nothing.
  class Pause {
   public:
    Pause();
    ~Pause();
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;

   private:
    int mDepth = 0;
  };
};

}  // namespace sefra
