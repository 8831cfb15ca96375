#include "gui/TimerWindows.h"

#include <chrono>

#include "gui/TimerService.h"

namespace Gui {

TimerWindows::~TimerWindows() {
  if (mTimer) TimerService::instance().cancel(mTimer, true);
}

void TimerWindows::start(double seconds) {
  if (mTimer) return;
  // Rounded up: a timeout that comes before its time finds its moment not
  // yet come (a frame not yet due) and has to be started again.
  const auto interval = std::chrono::ceil<TimerService::Clock::duration>(std::chrono::duration<double>(seconds));
  mTimer = TimerService::instance().schedule(TimerService::Clock::now() + interval, [this] { mTimeout(this); });
}

void TimerWindows::stop() {
  if (!mTimer) return;
  TimerService::instance().cancel(mTimer, false);
  mTimer = 0;
}

}  // namespace Gui
