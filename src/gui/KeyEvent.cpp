/*
 * Holds one key with its modifiers and a position that can be replaced; isInside tests the latest
 * position.
 */
#include "gui/KeyEvent.h"

#include "gui/MouseEvent.h"

namespace Gui {

KeyEvent::KeyEvent(int x, int y, const KeyRecord& key, Modifiers modifiers)
    : mX(x), mY(y), mKey(key), mModifiers(modifiers) {}

void KeyEvent::setPosition(const Xy<int>& position) {
  mX = position.x;
  mY = position.y;
}

bool KeyEvent::isInside(const EventTarget* object) const { return isInsideObject(object, mX, mY); }

}  // namespace Gui
