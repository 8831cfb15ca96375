#pragma once

#include <cstdint>
#include <string>

#include "platform/gui/GlContext.h"

// Placement, visibility, title and pointer of a native window.
namespace Platform {

std::uint32_t windowId(NativeWindow window);
void showWindow(NativeWindow window, bool maximized);
void hideWindow(NativeWindow window);
bool isWindowShown(NativeWindow window);
void setWindowTitle(NativeWindow window, const std::string& title);
std::string windowTitle(NativeWindow window);
void setWindowPosition(NativeWindow window, int x, int y);
void windowPosition(NativeWindow window, int& x, int& y);
// Sizes are client sizes.
void setWindowSize(NativeWindow window, int width, int height);
void windowSize(NativeWindow window, int& width, int& height);
void setWindowMinimumSize(NativeWindow window, int width, int height);
void raiseWindow(NativeWindow window);
// Gives the window the keyboard focus (works without a window manager).
void focusWindow(NativeWindow window);
// Shows a hidden or minimised window, raises it and gives it the focus.
void activateWindow(NativeWindow window);

// Keeps pointer events coming while the pointer is outside the window.
void captureMouse(bool capture);
// Moves the pointer to a client position of the window.
void warpMouse(NativeWindow window, int x, int y);

// Cursor shapes: 0 and 1 arrow, 2 I-beam, 3 west-east, 4 north-south, 5 cross.
bool setCursorShape(int shape);
// Counted like the Windows display count: the cursor shows while the count is
// zero or more.
void showCursor(bool show);

// Size of the primary screen.
void primaryScreenSize(int& width, int& height);
// Refresh rate of the primary screen in hertz; 0 when the screen does not say.
int primaryScreenRefreshRate();

// Text of the clipboard (UTF-8); the clipboard is answered for other clients
// only while messages are being pumped.
bool setClipboardText(const std::string& text, std::string& error);
bool clipboardText(std::string& text);

}  // namespace Platform
