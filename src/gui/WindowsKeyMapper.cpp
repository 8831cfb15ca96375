/*
 * Turns a platform key message into a toolkit key code, using a table that the constructor fills
 * and map() only reads. map() answers true for a key known by its code alone and false for one
 * that types text.
 */
#include "gui/WindowsKeyMapper.h"

#include <cstring>

#include "base/ErrorValue.h"
#include "platform/gui/WindowMessage.h"

namespace Gui {

namespace {

constexpr int kVirtualKeySpace = 0x20;
constexpr int kLastNonTextVirtualKey = 0x2F;

}  // namespace

WindowsKeyMapper::WindowsKeyMapper() {
  mKeyMap = {{0x26, Key::Up}, {0x25, Key::Left}, {0x27, Key::Right}, {0x28, Key::Down}, {0x12, Key::Alt}};
  // Relies on F1 to F12 having consecutive codes in Key: 0x70 + 11 = 0x7B gets Key::F1 + 11.
  for (int function = 0; function < 12; ++function) {
    mKeyMap[0x70 + function] = static_cast<std::uint8_t>(Key::F1 + function);
  }
  mKeyMap[0x10] = Key::Shift;
  mKeyMap[0x11] = Key::Ctrl;
  // 5 + 12 + 2 entries so far; a virtual key entered twice would make the count fall short.
  // Entries added above this line change the 19.
  if (mKeyMap.size() != 19) throw ErrorValue("Missing %d values in mKeyMap", 19 - static_cast<int>(mKeyMap.size()));
  mKeyMap[0x2E] = Key::Delete;
  mKeyMap[0x09] = Key::Tab;
  mKeyMap[0x08] = Key::Backspace;
  mKeyMap[0x0D] = Key::Return;
  mKeyMap[0x1B] = Key::Escape;
}

bool WindowsKeyMapper::map(const Platform::WindowMessage& message, std::uint8_t& code, char (&text)[4],
                           Modifiers& modifiers) const {
  modifiers = message.modifiers;
  auto special = mKeyMap.find(message.virtualKey);
  if (special != mKeyMap.end()) {
    code = special->second;
    return true;
  }
  // Space (0x20) lies below the limit but types text, so it is let through by name.
  if (message.virtualKey > kLastNonTextVirtualKey || message.virtualKey == kVirtualKeySpace) {
    if (message.hasText) {
      std::memcpy(text, message.text, sizeof(text));
      code = static_cast<std::uint8_t>(text[0]);
    } else {
      // Dead keys and keys without a character.
      code = static_cast<std::uint8_t>(message.virtualKey & 0xFF);
    }
    return false;
  }
  // Other keys up to 0x2F leave code and text as the caller set them.
  return true;
}

const WindowsKeyMapper& WindowsKeyMapper::instance() {
  static const WindowsKeyMapper mapper;
  return mapper;
}

}  // namespace Gui
