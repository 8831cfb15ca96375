#include "gui/MouseEvent.h"

#include "gui/Object.h"

namespace Gui {

MouseEvent::MouseEvent(int x, int y, int button, Modifiers modifiers)
    : MouseEvent(x, y, button, Xy<double>(0.0, 0.0), modifiers) {}

MouseEvent::MouseEvent(int x, int y, int button, const Xy<double>& wheelDelta, Modifiers modifiers)
    : mX(x), mY(y), mButton(button), mWheelDelta(wheelDelta), mSecondDelta(0.0, 0.0), mModifiers(modifiers) {}

void MouseEvent::setPosition(const Xy<int>& position) {
  mX = position.x;
  mY = position.y;
}

bool MouseEvent::isInside(const Object* object) const { return isInsideObject(object, mX, mY); }

bool isInsideObject(const Object* object, int x, int y) {
  const int left = object->getX(true);
  const int top = object->getY(true);
  return left <= x && x < left + object->getWidth() && top <= y && y < top + object->getHeight();
}

bool isOnObject(const Object* object, int x, int y) {
  const int left = object->getX(true);
  const int top = object->getY(true);
  return left <= x && x <= left + object->getWidth() && top <= y && y <= top + object->getHeight();
}

}  // namespace Gui
