#pragma once

#include <unordered_map>

#include "gui/KeyMapper.h"

namespace Gui {

// The key mapper of the toolkit's windows. Navigation, function and modifier
// keys come from a fixed table of virtual keys (Windows numbering); every
// other key types the text the keyboard layout gives it, with Ctrl cleared
// unless Alt is down, so Ctrl+C still yields "c" and AltGr keeps working.
class WindowsKeyMapper : public KeyMapper {
 public:
  WindowsKeyMapper();

  bool map(const Platform::WindowMessage& message, std::uint8_t& code, char (&text)[4],
           Modifiers& modifiers) const override;

  // The one mapper of the process.
  static const WindowsKeyMapper& instance();

 private:
  std::unordered_map<int, std::uint8_t> mKeyMap;
};

}  // namespace Gui
