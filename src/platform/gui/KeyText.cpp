/*
 * Turns X key events into window messages with a virtual key, modifiers and text. translate looks
 * each key up twice, once for its identity and once for its text, then updates the held keys,
 * derives the modifiers from them and feeds the compose state. All of this state lasts between
 * calls, so events must pass through in the order they happened.
 */
#include "platform/gui/KeyText.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <cstring>

#include "platform/gui/KeyTranslation.h"

namespace Platform {

KeyText& KeyText::instance() {
  static KeyText instance;
  return instance;
}

// The compose table lookup honours XCOMPOSEFILE, so the instance must be made before
// prepareKeyboardInput changes that variable. If no table loads, mState stays null and fillText
// uses each key's own character.
KeyText::KeyText() {
  mContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (!mContext) return;
  for (const char* locale : {localeName(), "C.UTF-8", "en_US.UTF-8"}) {
    if (!locale) continue;
    mTable = xkb_compose_table_new_from_locale(mContext, locale, XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (mTable) break;
  }
  if (mTable) mState = xkb_compose_state_new(mTable, XKB_COMPOSE_STATE_NO_FLAGS);
}

KeyText::~KeyText() {
  if (mState) xkb_compose_state_unref(mState);
  if (mTable) xkb_compose_table_unref(mTable);
  if (mContext) xkb_context_unref(mContext);
}

void KeyText::translate(const XKeyEvent& event, bool press, WindowMessage& message) {
  // Only the layout group is kept, so the base symbol ignores Shift: Shift+A still looks up as
  // "a".
  const unsigned int groupBits = event.state & 0x6000;
  KeySym baseSymbol = NoSymbol;
  unsigned int consumed = 0;
  XkbLookupKeySym(event.display, static_cast<KeyCode>(event.keycode), groupBits, &consumed, &baseSymbol);
  unsigned int textState = event.state;
  // Ctrl without Alt is hidden from the text lookup; together with Alt it stays in.
  if (!(textState & Mod1Mask)) textState &= ~static_cast<unsigned int>(ControlMask);
  KeySym symbol = NoSymbol;
  XkbLookupKeySym(event.display, static_cast<KeyCode>(event.keycode), textState, &consumed, &symbol);

  message.kind = press ? WindowMessage::Kind::KeyDown : WindowMessage::Kind::KeyUp;
  message.virtualKey = virtualKeyForKeysym(static_cast<std::uint32_t>(baseSymbol));
  if (baseSymbol == XK_Caps_Lock) mCapsHeld = press;
  // Must come before modifiersOf, which reads the held keys.
  trackHeldModifier(event.keycode, message.virtualKey, press, message);
  message.modifiers = modifiersOf(event.state, static_cast<std::uint32_t>(baseSymbol), press);
  fillText(static_cast<std::uint32_t>(symbol), press, message);
}

const char* KeyText::localeName() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return nullptr;
}

// Virtual keys 0x10 to 0x12 map to mHeld[0] to mHeld[2], for Shift, Ctrl and Alt. Keycodes are
// kept in a set, so auto-repeat adds nothing, and releasing one of two held keys with the same
// virtual key reports keyStillDown.
void KeyText::trackHeldModifier(unsigned int keycode, int virtualKey, bool press, WindowMessage& message) {
  if (virtualKey < 0x10 || virtualKey > 0x12) return;
  std::set<unsigned int>& held = mHeld[virtualKey - 0x10];
  if (press) {
    held.insert(keycode);
  } else {
    held.erase(keycode);
    message.keyStillDown = !held.empty();
  }
}

Modifiers KeyText::modifiersOf(unsigned int state, std::uint32_t symbol, bool press) const {
  bool shift = state & ShiftMask;
  bool ctrl = state & ControlMask;
  bool alt = state & Mod1Mask;
  if (state & Mod5Mask) ctrl = alt = true;
  // X reports the state from just before the event, so a Shift press comes without ShiftMask and
  // its release with it. The modifier's own key therefore overrides the mask.
  if (symbol == XK_Shift_L || symbol == XK_Shift_R) shift = press || !mHeld[0].empty();
  if (symbol == XK_Control_L || symbol == XK_Control_R) ctrl = press || !mHeld[1].empty();
  if (symbol == XK_Alt_L || symbol == XK_Alt_R) alt = press || !mHeld[2].empty();
  if (mCapsHeld) shift = !shift;
  return modifierBits(shift, ctrl, alt);
}

void KeyText::fillText(std::uint32_t symbol, bool press, WindowMessage& message) {
  char buffer[64] = {0};
  int length = 0;
  // Releases are not fed, or each key would count twice in a sequence.
  if (press && mState) {
    xkb_compose_state_feed(mState, symbol);
    switch (xkb_compose_state_get_status(mState)) {
      // A dead acute gives no text yet; a following "e" then completes "é".
      case XKB_COMPOSE_COMPOSING:
        return;
      // The key that breaks a sequence gives no text either.
      case XKB_COMPOSE_CANCELLED:
        xkb_compose_state_reset(mState);
        return;
      case XKB_COMPOSE_COMPOSED:
        length = xkb_compose_state_get_utf8(mState, buffer, sizeof(buffer));
        xkb_compose_state_reset(mState);
        break;
      case XKB_COMPOSE_NOTHING:
        // The returned size counts the terminating zero. A symbol without a character returns 0,
        // which becomes -1 and is caught below.
        length = xkb_keysym_to_utf8(symbol, buffer, sizeof(buffer)) - 1;
        break;
    }
  } else {
    length = xkb_keysym_to_utf8(symbol, buffer, sizeof(buffer)) - 1;
  }
  if (length <= 0 || static_cast<unsigned char>(buffer[0]) < 0x20 || buffer[0] == 0x7F) return;
  // One character at most, and never more than the four bytes of a key.
  const unsigned char lead = static_cast<unsigned char>(buffer[0]);
  // The lead byte tells the length in UTF-8: 0xC3 gives 2, 0xE2 gives 3. Further characters of a
  // composed string are dropped.
  const int characterLength = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (characterLength > length) return;
  std::memcpy(message.text, buffer, static_cast<size_t>(characterLength));
  message.hasText = true;
}

}  // namespace Platform
