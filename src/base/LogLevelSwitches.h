#pragma once

#include <atomic>

// One on/off switch per log level, all on at first. Switches are set while
// the program starts and read by every logging thread, hence atomic.
template <int Levels>
class LogLevelSwitches {
 public:
  LogLevelSwitches() {
    for (auto& on : switches) on.store(true, std::memory_order_relaxed);
  }
  // A level outside 0 to Levels - 1 is never on and cannot be set.
  bool isOn(int level) const {
    return level >= 0 && level < Levels && switches[level].load(std::memory_order_relaxed);
  }
  void set(int level, bool on) {
    if (level >= 0 && level < Levels) switches[level].store(on, std::memory_order_relaxed);
  }
  void setAll(bool on) {
    for (int level = 0; level < Levels; ++level) set(level, on);
  }

 private:
  std::atomic<bool> switches[Levels];
};
