#pragma once

#include <cstdint>

#include "gui/Event.h"
#include "gui/KeyCodes.h"
#include "gui/Xy.h"

namespace Gui {

// The six bytes that describe one key: its code, the typed character in UTF-8
// (zero-padded) and whether the key is a special key without text.
struct KeyRecord {
  std::uint8_t code = 0;
  char text[4] = {0, 0, 0, 0};
  std::uint8_t special = 0;
};
static_assert(sizeof(KeyRecord) == 6, "the key record is six bytes");

class KeyEvent : public Event {
 public:
  KeyEvent(int x, int y, const KeyRecord& key, Modifiers modifiers);

  int getX() const { return mX; }
  int getY() const { return mY; }
  Xy<int> getPosition() const { return Xy<int>(mX, mY); }
  void setPosition(const Xy<int>& position);

  KeyRecord getKey() const { return mKey; }
  Modifiers getModifiers() const { return mModifiers; }

  // True when the event's position lies in the object's rectangle (right and
  // bottom edges outside).
  bool isInside(const EventTarget* object) const;

 private:
  int mX;
  int mY;
  KeyRecord mKey;
  Modifiers mModifiers;
};

}  // namespace Gui
