#pragma once

#include <string>

namespace Gui {

// What an input event knows of the objects it reaches: where one lies and
// what it is called. Object implements it, so that events, which objects
// receive, need not know objects.
class EventTarget {
 public:
  // The absolute rectangle, in window coordinates.
  struct Area {
    int left;
    int top;
    int width;
    int height;
  };

  virtual Area getTargetArea() const = 0;
  virtual std::string getTargetName() const = 0;

 protected:
  ~EventTarget() = default;
};

}  // namespace Gui
