#pragma once

namespace Gui {

// A window child that owns itself for a while, such as an open context menu
// that deletes itself when it closes. The window deletes such children it
// still holds when it goes, or nothing would free them.
class SelfOwned {
 public:
  virtual bool ownsItself() const = 0;

 protected:
  ~SelfOwned() = default;
};

}  // namespace Gui
