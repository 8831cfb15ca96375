/*
 * Holds the position, button and wheel data of a mouse input and tests points against an object's
 * absolute rectangle.
 */
#include "gui/MouseEvent.h"

namespace Gui {

MouseEvent::MouseEvent(int x, int y, int button, Modifiers modifiers)
    : MouseEvent(x, y, button, Xy<double>(0.0, 0.0), modifiers) {}

MouseEvent::MouseEvent(int x, int y, int button, const Xy<double>& wheelDelta, Modifiers modifiers)
    : mX(x), mY(y), mButton(button), mWheelDelta(wheelDelta), mSecondDelta(0.0, 0.0), mModifiers(modifiers) {}

void MouseEvent::setPosition(const Xy<int>& position) {
  mX = position.x;
  mY = position.y;
}

bool MouseEvent::isInside(const EventTarget* object) const { return isInsideObject(object, mX, mY); }

// With left 10 and width 5 this takes x from 10 to 14, so adjoining objects do not share a point,
// and an empty one contains none.
bool isInsideObject(const EventTarget* object, int x, int y) {
  const EventTarget::Area area = object->getTargetArea();
  return area.left <= x && x < area.left + area.width && area.top <= y && y < area.top + area.height;
}

// The same object takes x from 10 to 15 here.
bool isOnObject(const EventTarget* object, int x, int y) {
  const EventTarget::Area area = object->getTargetArea();
  return area.left <= x && x <= area.left + area.width && area.top <= y && y <= area.top + area.height;
}

}  // namespace Gui
