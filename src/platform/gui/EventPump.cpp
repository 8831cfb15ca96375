#include "platform/gui/EventPump.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/gui/KeyText.h"

namespace Platform {

namespace {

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
    case SDL_WINDOWEVENT_MINIMIZED:
      message.kind = WindowMessage::Kind::Minimized;
      return true;
    case SDL_WINDOWEVENT_EXPOSED:
      message.kind = WindowMessage::Kind::Exposed;
      return true;
    case SDL_WINDOWEVENT_CLOSE:
      message.kind = WindowMessage::Kind::Close;
      return true;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      message.kind = WindowMessage::Kind::FocusLost;
      return true;
    default:
      return false;
  }
}

// X stamps each press and release with its server's milliseconds, a 32-bit
// count that wraps. SDL stamps the event when it reads it, which can be a
// slow frame later; the server's stamps keep the time between two presses.
// They are put on the steady clock by the smallest lag seen.
class ServerInputClock {
 public:
  void stamp(Time serverMilliseconds) {
    const auto stamp = static_cast<std::uint32_t>(serverMilliseconds);
    mServer = mLastServer ? mServer + static_cast<std::int32_t>(stamp - *mLastServer) : stamp;
    mLastServer = stamp;
    const auto server = std::chrono::steady_clock::time_point(std::chrono::milliseconds(mServer));
    const auto lag = std::chrono::steady_clock::now() - server;
    mLag = mLag ? std::min(*mLag, lag) : lag;
    mPending = server + *mLag;
  }
  // The stamp of the press or release SDL reports next, once.
  std::chrono::steady_clock::time_point take() { return std::exchange(mPending, {}); }

 private:
  std::optional<std::uint32_t> mLastServer;
  std::int64_t mServer = 0;
  std::optional<std::chrono::steady_clock::duration> mLag;
  std::chrono::steady_clock::time_point mPending{};
};

// Only the GUI thread pumps events.
ServerInputClock& serverInputClock() {
  static ServerInputClock clock;
  return clock;
}

bool translateSystemEvent(const SDL_SysWMEvent& event, WindowMessage& message) {
  if (!event.msg || event.msg->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& xevent = event.msg->msg.x11.event;
  if (xevent.type == ButtonPress || xevent.type == ButtonRelease) {
    serverInputClock().stamp(xevent.xbutton.time);
    return false;
  }
  if (xevent.type != KeyPress && xevent.type != KeyRelease) return false;
  SDL_Window* focus = SDL_GetKeyboardFocus();
  message.windowId = focus ? SDL_GetWindowID(focus) : 0;
  KeyText::instance().translate(xevent.xkey, xevent.type == KeyPress, message);
  return true;
}

// A move with another move of the same window and buttons right behind it:
// only the last of a run is worth handling, so that a drag whose every step
// costs more than the mouse's rate follows the pointer instead of falling behind.
// The system's own copy of each event, queued before it, is passed over.
bool supersededMove(const SDL_Event& event) {
  if (event.type != SDL_MOUSEMOTION) return false;
  constexpr int kLookAhead = 4;
  SDL_Event queued[kLookAhead];
  const int count = SDL_PeepEvents(queued, kLookAhead, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
  for (int i = 0; i < count; ++i) {
    if (queued[i].type == SDL_SYSWMEVENT) continue;
    return queued[i].type == SDL_MOUSEMOTION && queued[i].motion.windowID == event.motion.windowID &&
           queued[i].motion.state == event.motion.state;
  }
  return false;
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
      message.kind =
          event.type == SDL_MOUSEBUTTONDOWN ? WindowMessage::Kind::ButtonDown : WindowMessage::Kind::ButtonUp;
      message.windowId = event.button.windowID;
      message.x = event.button.x;
      message.y = event.button.y;
      message.button = event.button.button == SDL_BUTTON_LEFT ? 0 : 1;
      message.time = serverInputClock().take();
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
  KeyText::instance();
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
    if (supersededMove(event)) continue;
    if (translate(event, message)) return true;
  }
  return false;
}

bool waitForWindowMessage(int milliseconds) {
  prepareEventStream();
  return SDL_WaitEventTimeout(nullptr, milliseconds) == 1;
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

Modifiers currentModifiers(bool withSystemKeys) {
  const SDL_Keymod mod = SDL_GetModState();
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  bool shift = mod & KMOD_SHIFT;
  bool ctrl = mod & KMOD_CTRL;
  bool alt = mod & KMOD_ALT;
  if (mod & KMOD_MODE) ctrl = alt = true;
  if (withSystemKeys && ((mod & KMOD_GUI) || keys[SDL_SCANCODE_APPLICATION])) ctrl = true;
  if (keys[SDL_SCANCODE_CAPSLOCK] || KeyText::instance().capsHeld()) shift = !shift;
  return modifierBits(shift, ctrl, alt);
}

}  // namespace Platform
