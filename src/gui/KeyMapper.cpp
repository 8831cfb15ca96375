/*
 * Builds a key event from a platform message, zeroing the modifiers first because map expects
 * that.
 */
#include "gui/KeyMapper.h"

#include "gui/KeyEvent.h"

namespace Gui {

KeyEvent KeyMapper::makeKeyEvent(int x, int y, const Platform::WindowMessage& message) const {
  KeyRecord key;
  Modifiers modifiers = 0;
  key.special = map(message, key.code, key.text, modifiers) ? 1 : 0;
  return KeyEvent(x, y, key, modifiers);
}

}  // namespace Gui
