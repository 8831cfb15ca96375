#pragma once

#include <set>

// Before Xlib, whose macros (None among them) would break the message kinds.
#include "platform/gui/WindowMessage.h"

#include <X11/Xlib.h>

struct xkb_compose_state;
struct xkb_compose_table;
struct xkb_context;

namespace Platform {

// Per-key text comes from the raw X key events: the layout's symbol for the
// key with Ctrl cleared (unless Alt is down, which keeps AltGr-style
// combinations), composed with dead keys by the locale's compose table. This
// gives every key its text at once, independent of input methods.
class KeyText {
 public:
  // The process's one instance, made on first use (on the GUI thread).
  static KeyText& instance();

  KeyText();
  ~KeyText();
  KeyText(const KeyText&) = delete;
  KeyText& operator=(const KeyText&) = delete;

  // Fills the key message: kind, virtual key, modifiers, text.
  void translate(const XKeyEvent& event, bool press, WindowMessage& message);

  bool capsHeld() const { return mCapsHeld; }

 private:
  static const char* localeName();

  void trackHeldModifier(unsigned int keycode, int virtualKey, bool press, WindowMessage& message);
  // The modifiers as they are once this key event has happened. The
  // level-three shift (AltGr) counts as Ctrl and Alt, as it does on Windows.
  Modifiers modifiersOf(unsigned int state, std::uint32_t symbol, bool press) const;
  void fillText(std::uint32_t symbol, bool press, WindowMessage& message);

  xkb_context* mContext = nullptr;
  xkb_compose_table* mTable = nullptr;
  xkb_compose_state* mState = nullptr;
  std::set<unsigned int> mHeld[3];
  bool mCapsHeld = false;
};

}  // namespace Platform
