/*
 * Asks a window to close by sending it the WM_DELETE_WINDOW protocol message over a separate,
 * short-lived X connection.
 */
#include "WindowClose.h"

#include <X11/Xlib.h>

namespace AppTest {

bool requestWindowClose(const std::string& windowId) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = std::stoul(windowId);
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(display, event.xclient.window, False, NoEventMask, &event) != 0;
  // Closing also flushes the connection, so the queued event is sent before the function returns.
  XCloseDisplay(display);
  return sent;
}

}  // namespace AppTest
