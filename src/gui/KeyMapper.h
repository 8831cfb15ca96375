#pragma once

#include <cstdint>

#include "gui/KeyCodes.h"

namespace Platform {
struct WindowMessage;
}

namespace Gui {

class KeyEvent;

// Turns a platform key message into the toolkit's key vocabulary.
class KeyMapper {
 public:
  virtual ~KeyMapper() = default;

  // Fills code, text and modifiers (which the caller zeroes) and returns the
  // special-key flag.
  virtual bool map(const Platform::WindowMessage& message, std::uint8_t& code, char (&text)[4],
                   Modifiers& modifiers) const = 0;

  // The key event of a message, at the given position.
  KeyEvent makeKeyEvent(int x, int y, const Platform::WindowMessage& message) const;
};

}  // namespace Gui
