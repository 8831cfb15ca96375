#pragma once

#include <chrono>
#include <cstdint>

#include "platform/gui/Modifiers.h"

namespace Platform {

// One input or window message, translated from the windowing system into the
// toolkit's vocabulary. Virtual keys follow the Windows key numbering so that
// the key mapper's table reads the same on every platform.
struct WindowMessage {
  enum class Kind {
    None,
    Close,
    Resized,
    Minimized,
    FocusLost,
    KeyDown,
    KeyUp,
    MouseMove,
    ButtonDown,
    ButtonUp,
    Wheel,
    PostedFunction,
    ApplyTitle,
    DrivesChanged,
    // Another instance asked this one to come forward.
    Activate,
    // Part of the window came into view and must be drawn again.
    Exposed,
  };

  Kind kind = Kind::None;
  std::uint32_t windowId = 0;
  // Pointer position in client coordinates; size for Resized.
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  // 0 left, 1 right for presses and releases; for moves and wheel turns 1
  // when the middle button alone is held (no other button, Shift or Ctrl).
  int button = 0;
  double wheelNotches = 0.0;
  // Presses and releases: when the windowing system took them, on the steady
  // clock; the clock's epoch when it gave no time.
  std::chrono::steady_clock::time_point time{};
  bool maximized = false;
  // Keys: the virtual key, the text the layout types for it (Ctrl cleared
  // unless Alt is down), and whether a key of the same kind is still held
  // when this one is released.
  int virtualKey = 0;
  char text[4] = {0, 0, 0, 0};
  bool hasText = false;
  bool keyStillDown = false;
  Modifiers modifiers = 0;
  // Posted messages.
  void* data = nullptr;
};

}  // namespace Platform
