#pragma once

#include <chrono>

#include "gui/Event.h"
#include "gui/KeyCodes.h"
#include "gui/Xy.h"

namespace Gui {

class MouseEvent : public Event {
 public:
  MouseEvent(int x, int y, int button, Modifiers modifiers);
  MouseEvent(int x, int y, int button, const Xy<double>& wheelDelta, Modifiers modifiers);

  int getX() const { return mX; }
  int getY() const { return mY; }
  Xy<int> getPosition() const { return Xy<int>(mX, mY); }
  void setPosition(const Xy<int>& position);

  int getButton() const { return mButton; }
  Modifiers getModifiers() const { return mModifiers; }
  Xy<double> getWheelDelta() const { return mWheelDelta; }
  Xy<double>& getSecondDelta() { return mSecondDelta; }
  void setSecondDelta(const Xy<double>& delta) { mSecondDelta = delta; }

  // When the input happened: the windowing system's stamp where it gave one,
  // else when the event was made. A slow frame between two presses does not
  // stretch the time between them.
  std::chrono::steady_clock::time_point getTime() const { return mTime; }
  void setTime(std::chrono::steady_clock::time_point time) { mTime = time; }

  bool isInside(const EventTarget* object) const;

 private:
  int mX;
  int mY;
  int mButton;
  Xy<double> mWheelDelta;
  Xy<double> mSecondDelta;
  Modifiers mModifiers;
  std::chrono::steady_clock::time_point mTime = std::chrono::steady_clock::now();
};

// Whether (x, y) lies in the object's absolute rectangle, right and bottom
// edges excluded; shared by key and mouse events.
bool isInsideObject(const EventTarget* object, int x, int y);
// The same with all four edges included.
bool isOnObject(const EventTarget* object, int x, int y);

}  // namespace Gui
