#pragma once

namespace Gui {

// Told when input grabs change: false just before a grab is pushed, true
// after grabs were removed. Runs under the window's grab mutex, so it must not
// call back into the grab operations.
class GrabObserver {
 public:
  virtual ~GrabObserver() = default;
  virtual void grabsChanged(bool removed) = 0;
};

}  // namespace Gui
