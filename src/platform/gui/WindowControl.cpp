/*
 * Passes window, pointer, cursor, screen and clipboard requests on to SDL2, casting the opaque
 * handle to an SDL window on each use. Two functions keep state between calls: setCursorShape()
 * its created cursors and showCursor() its count. Both are unlocked function statics that belong
 * to the whole process, not to a window.
 */
#include "platform/gui/WindowControl.h"

#include <SDL2/SDL.h>

#include <array>

#include "platform/gui/SdlWindowHandle.h"

namespace Platform {

std::uint32_t windowId(NativeWindow window) { return SDL_GetWindowID(asWindow(window)); }

void showWindow(NativeWindow window, bool maximized) {
  SDL_ShowWindow(asWindow(window));
  if (maximized) SDL_MaximizeWindow(asWindow(window));
}

void hideWindow(NativeWindow window) { SDL_HideWindow(asWindow(window)); }

bool isWindowShown(NativeWindow window) { return SDL_GetWindowFlags(asWindow(window)) & SDL_WINDOW_SHOWN; }

void setWindowTitle(NativeWindow window, const std::string& title) {
  SDL_SetWindowTitle(asWindow(window), title.c_str());
}

std::string windowTitle(NativeWindow window) { return SDL_GetWindowTitle(asWindow(window)); }

void setWindowPosition(NativeWindow window, int x, int y) { SDL_SetWindowPosition(asWindow(window), x, y); }

void windowPosition(NativeWindow window, int& x, int& y) { SDL_GetWindowPosition(asWindow(window), &x, &y); }

void setWindowSize(NativeWindow window, int width, int height) {
  SDL_SetWindowSize(asWindow(window), width, height);
}

void windowSize(NativeWindow window, int& width, int& height) {
  SDL_GetWindowSize(asWindow(window), &width, &height);
}

void setWindowMinimumSize(NativeWindow window, int width, int height) {
  SDL_SetWindowMinimumSize(asWindow(window), width, height);
}

void raiseWindow(NativeWindow window) { SDL_RaiseWindow(asWindow(window)); }

void focusWindow(NativeWindow window) { SDL_SetWindowInputFocus(asWindow(window)); }

void activateWindow(NativeWindow window) {
  SDL_Window* native = asWindow(window);
  // Only a minimised window is restored, because SDL_RestoreWindow would also take a maximised one
  // back to its normal size.
  if (SDL_GetWindowFlags(native) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(native);
  SDL_ShowWindow(native);
  SDL_RaiseWindow(native);
  SDL_SetWindowInputFocus(native);
}

void captureMouse(bool capture) { SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE); }

void warpMouse(NativeWindow window, int x, int y) { SDL_WarpMouseInWindow(asWindow(window), x, y); }

bool setCursorShape(int shape) {
  static const std::array<SDL_SystemCursor, 6> kShapes = {
      SDL_SYSTEM_CURSOR_ARROW,  SDL_SYSTEM_CURSOR_ARROW,  SDL_SYSTEM_CURSOR_IBEAM,
      SDL_SYSTEM_CURSOR_SIZEWE, SDL_SYSTEM_CURSOR_SIZENS, SDL_SYSTEM_CURSOR_CROSSHAIR};
  // Each cursor is created on first use and kept for later calls. A failed creation leaves its
  // slot null, so the next request for that shape tries again.
  static std::array<SDL_Cursor*, 6> cursors = {};
  // Must precede the indexing below; a shape outside 0 to 5 leaves the current cursor as it is.
  if (shape < 0 || shape >= static_cast<int>(kShapes.size())) return false;
  if (!cursors[shape]) cursors[shape] = SDL_CreateSystemCursor(kShapes[shape]);
  if (!cursors[shape]) return false;
  SDL_SetCursor(cursors[shape]);
  return true;
}

void showCursor(bool show) {
  static int displayCount = 0;
  // Calls must balance: after two hides the count is -2, one show makes it -1 and the cursor stays
  // hidden, and the second show brings it back to 0 and to view.
  displayCount += show ? 1 : -1;
  SDL_ShowCursor(displayCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

void primaryScreenSize(int& width, int& height) {
  // Starts at zero so that a failed query gives a size of 0 by 0.
  SDL_Rect bounds{0, 0, 0, 0};
  SDL_GetDisplayBounds(0, &bounds);
  width = bounds.w;
  height = bounds.h;
}

int primaryScreenRefreshRate() {
  SDL_DisplayMode mode;
  // A failed query and a rate SDL does not know both come out as 0, so callers have one case to
  // test before dividing by it.
  if (SDL_GetCurrentDisplayMode(0, &mode) != 0) return 0;
  return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

bool setClipboardText(const std::string& text, std::string& error) {
  // The error string is written only on failure; after success it still holds whatever the caller
  // had in it.
  if (SDL_SetClipboardText(text.c_str()) == 0) return true;
  error = SDL_GetError();
  return false;
}

bool clipboardText(std::string& text) {
  if (!SDL_HasClipboardText()) return false;
  char* data = SDL_GetClipboardText();
  if (!data) return false;
  // An empty string counts as no text and leaves the caller's string unchanged; SDL also returns
  // one when it fails to read the clipboard.
  if (*data) text = data;
  // Taken before SDL_free, after which data must not be read.
  const bool found = *data != 0;
  SDL_free(data);
  return found;
}

}  // namespace Platform
