#include "gui/TimerWindows.h"

#include <chrono>

#include "gui/TimerService.h"

namespace Gui {

TimerWindows::~TimerWindows() {
  if (mTimer) TimerService::instance().cancel(mTimer, true);
}

void TimerWindows::start(double seconds) {
  if (mTimer) return;
  const auto milliseconds = std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0));
  mTimer = TimerService::instance().schedule(TimerService::Clock::now() + milliseconds, [this] { mTimeout(this); });
}

void TimerWindows::stop() {
  if (!mTimer) return;
  TimerService::instance().cancel(mTimer, false);
  mTimer = 0;
}

}  // namespace Gui
