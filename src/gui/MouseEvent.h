#pragma once

#include "gui/Event.h"
#include "gui/KeyCodes.h"
#include "gui/Xy.h"

namespace Gui {

class Object;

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

  bool isInside(const Object* object) const;

 private:
  int mX;
  int mY;
  int mButton;
  Xy<double> mWheelDelta;
  Xy<double> mSecondDelta;
  Modifiers mModifiers;
};

// Whether (x, y) lies in the object's absolute rectangle, right and bottom
// edges excluded; shared by key and mouse events.
bool isInsideObject(const Object* object, int x, int y);
// The same with all four edges included.
bool isOnObject(const Object* object, int x, int y);

}  // namespace Gui
