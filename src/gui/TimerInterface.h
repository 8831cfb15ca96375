#pragma once

#include <boost/signals2/signal.hpp>

namespace Gui {

// A one-shot timer; the timeout carries the timer that fired.
class TimerInterface {
 public:
  virtual ~TimerInterface() = default;
  virtual void start(double seconds) { (void)seconds; }
  virtual void stop() {}

  boost::signals2::signal<void(TimerInterface*)> mTimeout;
};

}  // namespace Gui
