#pragma once

namespace Gui {

// The drop-down selector a list pops up from, as the list sees it: the list
// closes itself through it, so that the selector hears of the choice. The
// selector implements it, so that the list need not know the selector.
class DropdownOpener {
 public:
  // notify: the highlighted entry was chosen.
  virtual void closePopup(bool notify) = 0;

 protected:
  ~DropdownOpener() = default;
};

}  // namespace Gui
