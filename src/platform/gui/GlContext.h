#pragma once

#include <string>

#include "platform/gui/NativeHandles.h"

// OpenGL windows and contexts (SDL2 on X11 with GLX, compatibility profile).
namespace Platform {

// Starts the video subsystem once for the process (GLX, never EGL). False and
// the reason when no display can be opened.
bool initVideo(std::string& error);

// A hidden, resizable OpenGL window: RGBA 8 bits each, depth 16, double
// buffered, stereo when asked. Null and the reason on failure.
NativeWindow createHiddenGlWindow(const char* title, bool stereo, std::string& error);
void destroyWindow(NativeWindow window);

// A new context on the window. With shareWith set, the new context shares
// objects with it: a context of that share group must be current on the
// calling thread, or shareWith itself is made current for the creation. The
// calling thread's current context is restored before returning.
NativeGlContext createGlContext(NativeWindow window, NativeGlContext shareWith, std::string& error);
bool makeGlContextCurrent(NativeWindow window, NativeGlContext context, std::string& error);
// Makes no context current on the calling thread.
void releaseCurrentGlContext();
void deleteGlContext(NativeGlContext context);
NativeGlContext currentGlContext();
NativeWindow currentGlWindow();

void swapGlWindow(NativeWindow window);
// Whether the window's back buffer can be shown a rectangle at a time
// (GLX_MESA_copy_sub_buffer): the copy leaves the back buffer as it was, so
// the next frame need only draw what changed. No copy waits for the display.
bool canCopyGlBackRegions(NativeWindow window);
// Shows a rectangle of the back buffer (window pixels from the bottom left);
// false when the window cannot.
bool copyGlBackRegion(NativeWindow window, int x, int y, int width, int height);
// 0 for no synchronisation with the display; false when the driver refuses.
bool setSwapInterval(int interval);

}  // namespace Platform
