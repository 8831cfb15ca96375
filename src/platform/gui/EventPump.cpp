#include "platform/gui/EventPump.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "platform/gui/KeyTranslation.h"

namespace Platform {

namespace {

// Per-key text comes from the raw X key events: the layout's symbol for the
// key with Ctrl cleared (unless Alt is down, which keeps AltGr-style
// combinations), composed with dead keys by the locale's compose table. This
// gives every key its text at once, independent of input methods.
class KeyText {
 public:
  KeyText() {
    mContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!mContext) return;
    for (const char* locale : {localeName(), "C.UTF-8", "en_US.UTF-8"}) {
      if (!locale) continue;
      mTable = xkb_compose_table_new_from_locale(mContext, locale, XKB_COMPOSE_COMPILE_NO_FLAGS);
      if (mTable) break;
    }
    if (mTable) mState = xkb_compose_state_new(mTable, XKB_COMPOSE_STATE_NO_FLAGS);
  }
  ~KeyText() {
    if (mState) xkb_compose_state_unref(mState);
    if (mTable) xkb_compose_table_unref(mTable);
    if (mContext) xkb_context_unref(mContext);
  }

  void translate(const XKeyEvent& event, bool press, WindowMessage& message) {
    const unsigned int groupBits = event.state & 0x6000;
    KeySym baseSymbol = NoSymbol;
    unsigned int consumed = 0;
    XkbLookupKeySym(event.display, static_cast<KeyCode>(event.keycode), groupBits, &consumed, &baseSymbol);
    unsigned int textState = event.state;
    if (!(textState & Mod1Mask)) textState &= ~static_cast<unsigned int>(ControlMask);
    KeySym symbol = NoSymbol;
    XkbLookupKeySym(event.display, static_cast<KeyCode>(event.keycode), textState, &consumed, &symbol);

    message.kind = press ? WindowMessage::Kind::KeyDown : WindowMessage::Kind::KeyUp;
    message.virtualKey = virtualKeyForKeysym(static_cast<std::uint32_t>(baseSymbol));
    if (baseSymbol == XK_Caps_Lock) mCapsHeld = press;
    trackHeldModifier(event.keycode, message.virtualKey, press, message);
    message.modifiers = modifiersOf(event.state, static_cast<std::uint32_t>(baseSymbol), press);
    fillText(static_cast<std::uint32_t>(symbol), press, message);
  }

  bool capsHeld() const { return mCapsHeld; }

 private:
  static const char* localeName() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* value = std::getenv(name);
      if (value && *value) return value;
    }
    return nullptr;
  }

  void trackHeldModifier(unsigned int keycode, int virtualKey, bool press, WindowMessage& message) {
    if (virtualKey < 0x10 || virtualKey > 0x12) return;
    std::set<unsigned int>& held = mHeld[virtualKey - 0x10];
    if (press) {
      held.insert(keycode);
    } else {
      held.erase(keycode);
      message.keyStillDown = !held.empty();
    }
  }

  // The modifiers as they are once this key event has happened. The
  // level-three shift (AltGr) counts as Ctrl and Alt, as it does on Windows.
  std::uint8_t modifiersOf(unsigned int state, std::uint32_t symbol, bool press) const {
    bool shift = state & ShiftMask;
    bool ctrl = state & ControlMask;
    bool alt = state & Mod1Mask;
    if (state & Mod5Mask) ctrl = alt = true;
    if (symbol == XK_Shift_L || symbol == XK_Shift_R) shift = press || !mHeld[0].empty();
    if (symbol == XK_Control_L || symbol == XK_Control_R) ctrl = press || !mHeld[1].empty();
    if (symbol == XK_Alt_L || symbol == XK_Alt_R) alt = press || !mHeld[2].empty();
    if (mCapsHeld) shift = !shift;
    return static_cast<std::uint8_t>((shift ? kModShift : 0) | (ctrl ? kModCtrl : 0) | (alt ? kModAlt : 0));
  }

  void fillText(std::uint32_t symbol, bool press, WindowMessage& message) {
    char buffer[64] = {0};
    int length = 0;
    if (press && mState) {
      xkb_compose_state_feed(mState, symbol);
      switch (xkb_compose_state_get_status(mState)) {
        case XKB_COMPOSE_COMPOSING:
          return;
        case XKB_COMPOSE_CANCELLED:
          xkb_compose_state_reset(mState);
          return;
        case XKB_COMPOSE_COMPOSED:
          length = xkb_compose_state_get_utf8(mState, buffer, sizeof(buffer));
          xkb_compose_state_reset(mState);
          break;
        case XKB_COMPOSE_NOTHING:
          length = xkb_keysym_to_utf8(symbol, buffer, sizeof(buffer)) - 1;
          break;
      }
    } else {
      length = xkb_keysym_to_utf8(symbol, buffer, sizeof(buffer)) - 1;
    }
    if (length <= 0 || static_cast<unsigned char>(buffer[0]) < 0x20 || buffer[0] == 0x7F) return;
    // One character at most, and never more than the four bytes of a key.
    const unsigned char lead = static_cast<unsigned char>(buffer[0]);
    const int characterLength = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (characterLength > length) return;
    std::memcpy(message.text, buffer, static_cast<size_t>(characterLength));
    message.hasText = true;
  }

  xkb_context* mContext = nullptr;
  xkb_compose_table* mTable = nullptr;
  xkb_compose_state* mState = nullptr;
  std::set<unsigned int> mHeld[3];
  bool mCapsHeld = false;
};

KeyText& keyText() {
  static KeyText instance;
  return instance;
}

Uint32 userEventType() {
  static Uint32 type = SDL_RegisterEvents(1);
  return type;
}

void prepareEventStream() {
  static std::once_flag once;
  std::call_once(once, [] {
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_EventState(SDL_TEXTINPUT, SDL_DISABLE);
    SDL_EventState(SDL_TEXTEDITING, SDL_DISABLE);
    // No input method may swallow key presses: dead keys are composed here.
    SDL_StopTextInput();
    userEventType();
  });
}

int middleOnlyButton(Uint32 buttons) {
  const SDL_Keymod mod = SDL_GetModState();
  return buttons == SDL_BUTTON_MMASK && !(mod & (KMOD_SHIFT | KMOD_CTRL)) ? 1 : 0;
}

bool translateWindowEvent(const SDL_WindowEvent& event, WindowMessage& message) {
  message.windowId = event.windowID;
  switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      SDL_Window* window = SDL_GetWindowFromID(event.windowID);
      message.kind = WindowMessage::Kind::Resized;
      message.width = event.data1;
      message.height = event.data2;
      message.maximized = window && (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED);
      return true;
    }
    case SDL_WINDOWEVENT_MINIMIZED: message.kind = WindowMessage::Kind::Minimized; return true;
    case SDL_WINDOWEVENT_CLOSE: message.kind = WindowMessage::Kind::Close; return true;
    case SDL_WINDOWEVENT_FOCUS_LOST: message.kind = WindowMessage::Kind::FocusLost; return true;
    default: return false;
  }
}

bool translateSystemEvent(const SDL_SysWMEvent& event, WindowMessage& message) {
  if (!event.msg || event.msg->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& xevent = event.msg->msg.x11.event;
  if (xevent.type != KeyPress && xevent.type != KeyRelease) return false;
  SDL_Window* focus = SDL_GetKeyboardFocus();
  message.windowId = focus ? SDL_GetWindowID(focus) : 0;
  keyText().translate(xevent.xkey, xevent.type == KeyPress, message);
  return true;
}

bool translate(const SDL_Event& event, WindowMessage& message) {
  message = WindowMessage();
  switch (event.type) {
    case SDL_WINDOWEVENT:
      return translateWindowEvent(event.window, message);
    case SDL_SYSWMEVENT:
      return translateSystemEvent(event.syswm, message);
    case SDL_MOUSEMOTION:
      message.kind = WindowMessage::Kind::MouseMove;
      message.windowId = event.motion.windowID;
      message.x = event.motion.x;
      message.y = event.motion.y;
      message.button = middleOnlyButton(event.motion.state);
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // The middle and extra buttons make no press or release.
      if (event.button.button != SDL_BUTTON_LEFT && event.button.button != SDL_BUTTON_RIGHT) return false;
      message.kind = event.type == SDL_MOUSEBUTTONDOWN ? WindowMessage::Kind::ButtonDown
                                                       : WindowMessage::Kind::ButtonUp;
      message.windowId = event.button.windowID;
      message.x = event.button.x;
      message.y = event.button.y;
      message.button = event.button.button == SDL_BUTTON_LEFT ? 0 : 1;
      return true;
    case SDL_MOUSEWHEEL: {
      const double sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0 : 1.0;
      // Horizontal turns report in y as well.
      const double notches = event.wheel.preciseY != 0.0f ? event.wheel.preciseY : event.wheel.preciseX;
      if (notches == 0.0) return false;
      message.kind = WindowMessage::Kind::Wheel;
      message.windowId = event.wheel.windowID;
      message.x = event.wheel.mouseX;
      message.y = event.wheel.mouseY;
      message.wheelNotches = sign * notches;
      message.button = middleOnlyButton(SDL_GetMouseState(nullptr, nullptr));
      return true;
    }
    default:
      if (event.type == userEventType()) {
        message.kind = static_cast<WindowMessage::Kind>(event.user.code);
        message.windowId = event.user.windowID;
        message.data = event.user.data1;
        return true;
      }
      return false;
  }
}

}  // namespace

namespace {

bool gHadComposeFile = false;
std::string gComposeFile;

}  // namespace

void prepareKeyboardInput() {
  keyText();
  // Xlib's local input method would compose dead keys itself and hide the
  // key presses from us; an empty compose file turns its composing off.
  const char* original = std::getenv("XCOMPOSEFILE");
  gHadComposeFile = original != nullptr;
  gComposeFile = original ? original : "";
  setenv("XCOMPOSEFILE", "/dev/null", 1);
}

void finishKeyboardInput() {
  if (gHadComposeFile) {
    setenv("XCOMPOSEFILE", gComposeFile.c_str(), 1);
  } else {
    unsetenv("XCOMPOSEFILE");
  }
}

bool pollWindowMessage(WindowMessage& message) {
  prepareEventStream();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (translate(event, message)) return true;
  }
  return false;
}

bool postWindowMessage(std::uint32_t windowId, WindowMessage::Kind kind, void* data) {
  SDL_Event event;
  SDL_zero(event);
  event.type = userEventType();
  event.user.windowID = windowId;
  event.user.code = static_cast<Sint32>(kind);
  event.user.data1 = data;
  return SDL_PushEvent(&event) == 1;
}

std::uint8_t currentModifiers(bool withSystemKeys) {
  const SDL_Keymod mod = SDL_GetModState();
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  bool shift = mod & KMOD_SHIFT;
  bool ctrl = mod & KMOD_CTRL;
  bool alt = mod & KMOD_ALT;
  if (mod & KMOD_MODE) ctrl = alt = true;
  if (withSystemKeys && ((mod & KMOD_GUI) || keys[SDL_SCANCODE_APPLICATION])) ctrl = true;
  if (keys[SDL_SCANCODE_CAPSLOCK] || keyText().capsHeld()) shift = !shift;
  return static_cast<std::uint8_t>((shift ? kModShift : 0) | (ctrl ? kModCtrl : 0) | (alt ? kModAlt : 0));
}

}  // namespace Platform
