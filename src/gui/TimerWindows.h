#pragma once

#include <cstdint>

#include "gui/TimerInterface.h"

namespace Gui {

// The toolkit's one-shot timer. The timeout is emitted on the timer service's
// thread, not on the caller's. A started timer counts as started until stop,
// even after it fired: repeated starts neither restart nor postpone it.
class TimerWindows : public TimerInterface {
 public:
  TimerWindows() = default;
  TimerWindows(const TimerWindows&) = delete;
  TimerWindows& operator=(const TimerWindows&) = delete;
  // Waits for a timeout that is being delivered at that moment.
  ~TimerWindows() override;

  void start(double seconds) override;
  // Cancels a pending timeout; one already being delivered still completes.
  void stop() override;

 private:
  std::uint64_t mTimer = 0;
};

}  // namespace Gui
