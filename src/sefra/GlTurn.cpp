#include "sefra/GlTurn.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace sefra {

namespace {

// A ticket lock that its holder may take again: tickets are served in the
// order they were drawn.
struct Turns {
  std::mutex mutex;
  std::condition_variable served;
  std::thread::id holder;
  int depth = 0;
  uint64_t nextTicket = 0;
  uint64_t serving = 0;
  uint64_t servedCount = 0;

  void take(int levels) {
    std::unique_lock<std::mutex> lock(mutex);
    if (depth > 0 && holder == std::this_thread::get_id()) {
      depth += levels;
      return;
    }
    const uint64_t ticket = nextTicket++;
    served.wait(lock, [&] { return serving == ticket; });
    holder = std::this_thread::get_id();
    depth = levels;
    ++servedCount;
  }

  // Gives up every level the calling thread holds; the number given up.
  int give(bool all) {
    std::lock_guard<std::mutex> lock(mutex);
    if (depth == 0 || holder != std::this_thread::get_id()) return 0;
    const int given = all ? depth : 1;
    depth -= given;
    if (depth == 0) {
      holder = std::thread::id();
      ++serving;
      served.notify_all();
    }
    return given;
  }

  bool heldHere() {
    std::lock_guard<std::mutex> lock(mutex);
    return depth > 0 && holder == std::this_thread::get_id();
  }
};

Turns& turns() {
  static Turns instance;
  return instance;
}

}  // namespace

GlTurn::GlTurn() { turns().take(1); }

GlTurn::~GlTurn() { turns().give(false); }

bool GlTurn::isHeld() { return turns().heldHere(); }

uint64_t GlTurn::turnsServed() {
  Turns& all = turns();
  std::lock_guard<std::mutex> lock(all.mutex);
  return all.servedCount;
}

GlTurn::Pause::Pause() : mDepth(turns().give(true)) {}

GlTurn::Pause::~Pause() {
  if (mDepth > 0) turns().take(mDepth);
}

}  // namespace sefra
